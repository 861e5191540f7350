// The page in a real Chromium: the text screen and the start menu on the canvas, a real click
// through the letterbox of a window taller than 4:3 choosing its line, the sound running after
// it, a real Escape in the first 3D scene ending the demo with the closing message, a tap on a
// touch screen taken as a click, and the whole demo in virtual time (?headless) to its end. No
// error may reach the browser's console. A page that cannot play (a wrong parameter, missing or
// damaged data) says why in one line.
// Usage: node browser_page.js SITE_DIR   (CHROMIUM names the browser; else chromium on PATH)
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {chromium} = require('playwright-core');
const {serve} = require('./static_server');

const closing = '"Zephyra" a demo made by Cold Harbor for the Q7 party (1996)';
const site = process.argv[2];

function browserPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
  } catch (e) {
    throw new Error('no chromium on the PATH (set CHROMIUM to the browser to use)');
  }
}

function check(condition, what) {
  if (!condition) throw new Error(what);
}

// Pixels of the canvas that are not black.
function inkOnCanvas(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    const bytes = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let ink = 0;
    for (let i = 0; i < bytes.length; i += 4) if (bytes[i] | bytes[i + 1] | bytes[i + 2]) ++ink;
    return ink;
  });
}

async function openPage(browser, url, viewport, errors) {
  const page = await browser.newPage({viewport});
  page.on('console', (m) => { if (m.type() === 'error') errors.push(url + ': console: ' + m.text()); });
  page.on('pageerror', (e) => errors.push(url + ': ' + e.message));
  await page.goto(url);
  return page;
}

async function realTimeRun(browser, base, errors) {
  // 640x900: the picture's box sits in the middle with black bands above and below it.
  const page = await openPage(browser, base, {width: 640, height: 900}, errors);
  await page.waitForFunction(() => zephyra.mode === '320x200' || zephyra.fault, null, {timeout: 20000});
  check(!(await page.evaluate(() => zephyra.fault)), 'the page shows a fault: ' + (await page.evaluate(() => zephyra.fault)));
  check((await page.evaluate(() => zephyra.modes[0])) === '640x400', 'the page did not start on the text screen');
  await page.waitForFunction(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) return true;
    return false;
  }, null, {timeout: 20000});

  // Line 4 (1024x768) covers rows 140 to 159 of the menu's 200. A pointer mapped without the
  // band above the picture would land on line 3.
  const box = await page.locator('#screen').boundingBox();
  check(box.y > 100, 'the window is not letterboxed: the picture starts at ' + box.y);
  const x = box.x + box.width / 2, y = box.y + box.height * 149.5 / 200;
  await page.mouse.move(x, y);
  await page.waitForTimeout(500);
  await page.mouse.down();
  await page.mouse.up();

  await page.waitForFunction(() => zephyra.soundState && zephyra.soundState().state === 'running' &&
                                   zephyra.soundState().peak > 0.001, null, {timeout: 20000})
      .catch(async () => { throw new Error('no sound after the click: ' + JSON.stringify(await page.evaluate(() => zephyra.soundState && zephyra.soundState()))); });

  // The first 3D scene runs from about 16 s to 62 s of the demo.
  await page.waitForFunction(() => performance.now() - zephyra.startMs > 22000, null, {timeout: 40000, polling: 500});
  const mode = await page.evaluate(() => zephyra.mode);
  check(mode === '1024x768', 'the click on line 4 gave the mode ' + mode);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => zephyra.ended, null, {timeout: 10000});
  const end = await page.evaluate(() => ({code: zephyra.exitCode, mode: zephyra.mode, text: document.getElementById('console').textContent}));
  check(end.code === 0, 'Escape ended the demo with exit code ' + end.code);
  check(end.text.includes(closing), 'no closing message on the page after Escape');
  check(end.mode === '640x400' && (await inkOnCanvas(page)) > 0, 'the closing text screen is not on the canvas');
  const firstFrame = await page.evaluate(() => zephyra.firstFrameMs);
  console.log('browser_page: first frame ' + Math.round(firstFrame) + ' ms after the page started loading');
  await page.close();
}

// A tap on a touch screen is a click: the menu, which leaves only on a click, gives way to the
// title's pages.
async function touchRun(browser, base, errors) {
  const context = await browser.newContext({viewport: {width: 400, height: 800}, hasTouch: true, isMobile: true});
  const page = await context.newPage();
  page.on('console', (m) => { if (m.type() === 'error') errors.push('touch: console: ' + m.text()); });
  page.on('pageerror', (e) => errors.push('touch: ' + e.message));
  await page.goto(base);
  await page.waitForFunction(() => zephyra.mode === '320x200', null, {timeout: 20000});
  await page.waitForTimeout(500);
  const box = await page.locator('#screen').boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height * 89 / 200);
  await page.waitForFunction(() => zephyra.mode === '640x480', null, {timeout: 20000})
      .catch(() => { throw new Error('a tap on the menu was not taken as a click'); });
  await context.close();
}

async function headlessRun(browser, base, errors) {
  // The whole demo, every scene's waits returning to the browser, to its own end.
  const page = await openPage(browser, base + '?headless&resolution=1', {width: 1000, height: 500}, errors);
  await page.waitForFunction(() => zephyra.ended || zephyra.fault, null, {timeout: 240000, polling: 500});
  const end = await page.evaluate(() => ({code: zephyra.exitCode, fault: zephyra.fault, text: document.getElementById('console').textContent}));
  check(end.code === 0 && !end.fault, '?headless ended with ' + JSON.stringify(end));
  check(end.text.includes(closing), '?headless: no closing message on the page');
  const runMs = await page.evaluate(() => zephyra.runMs);
  console.log('browser_page: the whole demo at 320x200 played in virtual time in ' + (runMs / 1000).toFixed(1) + ' s');
  await page.close();
}

// The archive with the byte at offset (from its header) inverted.
function archiveFlipped(offset) {
  const bytes = Buffer.from(fs.readFileSync(path.join(site, 'zephyra.dat')));
  bytes[bytes.readUInt32LE(bytes.length - 4) + offset] ^= 0xFF;
  return bytes;
}

async function faultPages(browser) {
  const cases = [
    {query: '?bogus=1', replaced: {}, says: 'the page has no option "bogus"', code: null},
    {query: '?resolution=9', replaced: {}, says: 'resolution', code: 2},
    {query: '', replaced: {'/zephyra.dat': null}, says: 'zephyra.dat: the server answered 404', code: null},
    // A wrong entry count is a damaged archive; a wrong signature is no archive at all, so the
    // first data file is not found, and the program says so on its text screen.
    {query: '', replaced: {'/zephyra.dat': archiveFlipped(4)}, says: 'Archive Damaged', code: 1},
    {query: '', replaced: {'/zephyra.dat': archiveFlipped(0)}, says: 'File Not Found : MENU3.SCI', code: 1},
  ];
  for (const c of cases) {
    const {server, url} = await serve(site, c.replaced);
    const page = await browser.newPage();
    try {
      await page.goto(url + c.query);
      // A fault of the page stops it before the program starts; the program's own end with a code.
      await page.waitForFunction(() => zephyra.fault && (zephyra.ended || !zephyra.startMs), null, {timeout: 20000});
      const shown = await page.evaluate(() => ({code: zephyra.exitCode, fault: zephyra.fault, message: document.getElementById('message').textContent,
                                                 visible: !document.getElementById('message').hidden}));
      check(shown.visible && shown.message === shown.fault && shown.fault.includes(c.says) && !shown.fault.includes('\n'),
            (c.query || 'data ' + Object.keys(c.replaced)) + ': the page says ' + JSON.stringify(shown.message) + ', not one line with "' + c.says + '"');
      check(shown.code === c.code, c.says + ': exit code ' + shown.code + ', not ' + c.code);
    } finally {
      await page.close();
      server.close();
    }
  }
}

async function main() {
  const {server, url} = await serve(site);
  const browser = await chromium.launch({
    executablePath: browserPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required'],
  });
  const errors = [];
  try {
    await realTimeRun(browser, url, errors);
    await touchRun(browser, url, errors);
    await headlessRun(browser, url, errors);
    await faultPages(browser);
    check(errors.length === 0, 'errors in the browser:\n  ' + errors.join('\n  '));
  } finally {
    await browser.close();
    server.close();
  }
  console.log('browser_page: passed');
}

main().catch((e) => {
  console.error('browser_page: ' + e.message);
  process.exit(1);
});
