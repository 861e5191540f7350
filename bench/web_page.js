// The web page's figures: the site's size, how soon the first frame shows after the page starts
// loading, and the time of the skull scene's 3D frames at 1280x1024 in Chromium beside the native
// program's. The scene's frames are timed as the difference of two virtual-time runs, one that
// stops where the scene starts (166 s) and one 46 s of machine time later; native and browser
// runs alternate, and each figure is the median of the rounds with its spread.
// Usage: node bench/web_page.js SITE_DIR NATIVE_ZEPHYRA [ROUNDS]   (make bench-web)
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {chromium} = require(path.join(__dirname, '..', 'tests', 'web', 'node_modules', 'playwright-core'));
const {serve} = require(path.join(__dirname, '..', 'tests', 'web', 'static_server'));

const [site, native, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText || 3);
const scene = {from: 166, to: 212};

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function spread(values) {
  return (Math.min(...values)).toFixed(2) + '..' + (Math.max(...values)).toFixed(2);
}

function nativeSeconds(until) {
  const start = process.hrtime.bigint();
  execFileSync(native, ['--headless', '--resolution', '5', '--no-sound', '--until', String(until)], {env: {}, stdio: 'ignore'});
  return Number(process.hrtime.bigint() - start) / 1e9;
}

async function pageSeconds(browser, url, until) {
  const page = await browser.newPage();
  await page.goto(url + '?headless&resolution=5&no-sound&until=' + until);
  await page.waitForFunction(() => zephyra.ended || zephyra.fault, null, {timeout: 600000, polling: 200});
  const runMs = await page.evaluate(() => zephyra.runMs);
  await page.close();
  return runMs / 1000;
}

async function firstFrameMs(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => zephyra.firstFrameMs !== null, null, {timeout: 20000});
  const ms = await page.evaluate(() => zephyra.firstFrameMs);
  await page.close();
  return ms;
}

async function main() {
  let bytes = 0;
  for (const name of fs.readdirSync(site)) bytes += fs.statSync(path.join(site, name)).size;
  console.log('site: ' + (bytes / 1e6).toFixed(2) + ' MB in ' + fs.readdirSync(site).length + ' files');
  const {server, url} = await serve(site);
  const browser = await chromium.launch({executablePath: execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim(),
                                         args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update']});
  try {
    const first = [];
    for (let i = 0; i < rounds; ++i) first.push(await firstFrameMs(browser, url));
    console.log('first frame: ' + median(first).toFixed(0) + ' ms after the page starts loading (' + spread(first) + ')');
    const nativeScene = [], pageScene = [], ratio = [];
    for (let i = 0; i < rounds; ++i) {
      const n = nativeSeconds(scene.to) - nativeSeconds(scene.from);
      const p = (await pageSeconds(browser, url, scene.to)) - (await pageSeconds(browser, url, scene.from));
      nativeScene.push(n);
      pageScene.push(p);
      ratio.push(p / n);
      console.log('round ' + (i + 1) + ': skull scene at 1280x1024, native ' + n.toFixed(2) + ' s, Chromium ' + p.toFixed(2) + ' s');
    }
    console.log('skull scene at 1280x1024 (' + (scene.to - scene.from) + ' s of the demo): native ' + median(nativeScene).toFixed(2) +
                ' s (' + spread(nativeScene) + '), Chromium ' + median(pageScene).toFixed(2) + ' s (' + spread(pageScene) +
                '), Chromium/native ' + median(ratio).toFixed(2) + ' (' + spread(ratio) + ')');
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error('web_page: ' + e.message);
  process.exit(1);
});
