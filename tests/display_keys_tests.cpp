// Backgrounds, the resolution keys and the free-memory pause, on the deterministic host.
#include "display/display_keys.h"

#include <gtest/gtest.h>

#include <functional>

#include "display/backgrounds.h"
#include "display/colorix.h"
#include "display/palette_ops.h"
#include "display/video.h"
#include "platform/headless/headless_host.h"
#include "startup/tick_scheduler.h"
#include "test_support.h"

namespace {

using display::Display;

// A 512x512 background of 16 colours in diagonal stripes, with its own 16 palette entries.
std::string write_background(const std::string& name) {
  const std::string dir = test_support::scratch_dir(name);
  std::vector<std::uint8_t> palette(768, 0), pixels(512 * 512);
  // 48 bytes are 16 entries of three components, with the values 10..57; the other 240 entries
  // stay black.
  for (int i = 0; i < 48; ++i) palette[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 10);
  // The colour is (x + y) / 32, wrapped at 16: the top left pixel has colour 0, the diagonal x + y
  // = 32 starts colour 1, and x + y = 512 starts again at 0.
  for (int i = 0; i < 512 * 512; ++i) pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i % 512 + i / 512) / 32 % 16);
  test_support::write_file(dir + "/fond1.scf", display::write_colorix(512, 512, palette, pixels));
  return dir;
}

// Runs the body as the program of a fresh headless host and expects it to end with status 0. A
// test that expects another status has to build its own host. Keys are scripted as second and
// name, as in "3:enter"; an empty data_dir serves bodies that load no file.
void run_on_host(const std::string& data_dir, const std::string& keys,
                 const std::function<void(platform::HeadlessHost&, platform::Machine&)>& body) {
  platform::Options options;
  options.echo_console = false;
  options.data_dir = data_dir;
  options.keys = keys;
  platform::HeadlessHost host(options, platform::HostFacts{});
  EXPECT_EQ(host.run([&](platform::Machine& m) { body(host, m); }), 0);
}

TEST(Backgrounds, AResolutionKeyRebuildsTheBackgroundInTheSameBlockOrderAndKeepsThePalette) {
  const std::string dir = write_background("keys-background");
  run_on_host(dir, "", [&](platform::HeadlessHost& host, platform::Machine& m) {
    Display d;
    d.resolution_choice = 2;
    display::set_video_mode(d, m);
    display::load_background(d, m, "fond1.scf");
    display::insert_background_colours(d, m);
    // Taken as a copy before the key is handled, to compare with the DAC after the mode switch.
    const display::Palette before = d.target_palette;
    // The sizes are whole multiples of 4096. The file has 778 + 512 * 512 = 262922 bytes and takes
    // 65 * 4096 = 266240; a 640x480 frame is 307200, exactly 75 * 4096.
    EXPECT_EQ(host.arena().describe(), "fond1.scf:266240,frame_buffer:307200,background_buffer:307200");
    m.set_last_key(0x3D);  // F3
    startup::TickScheduler clock(m);
    EXPECT_EQ(display::check_display_keys(d, m, clock), display::DisplayKey::resolution_changed);
    EXPECT_EQ(d.geometry.width, 800);
    // An 800x600 frame has 480000 bytes and takes 118 * 4096 = 483328. The picture file keeps its
    // place as the first block, and both buffers follow in their old order.
    EXPECT_EQ(host.arena().describe(), "fond1.scf:266240,frame_buffer:483328,background_buffer:483328");
    // The key is used up, so a second poll would not find F3 again.
    EXPECT_EQ(m.last_key(), 0);
    display::Palette after{};
    display::read_palette(m, after);
    EXPECT_EQ(after, before);
    // The stretched picture covers the whole new screen with the picture's colours 240..255.
    for (std::uint32_t i = 0; i < d.geometry.frame_bytes(); ++i) ASSERT_GE(d.background_buffer[i], 240) << i;
    // The top left source pixel has colour 0, which becomes entry 240 + 0.
    EXPECT_EQ(d.background_buffer[0], 240);
  });
}

TEST(Backgrounds, TheColoursGoIntoEntries240To255AndNothingElseChanges) {
  const std::string dir = write_background("keys-colours");
  run_on_host(dir, "", [&](platform::HeadlessHost&, platform::Machine& m) {
    Display d;
    d.resolution_choice = 1;
    display::set_video_mode(d, m);
    display::Palette dac{};
    // Gives the DAC known contents before the background arrives, so that a change to the first
    // 240 entries shows.
    for (std::size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<std::uint8_t>(i % 61);
    display::write_palette(m, dac);
    display::load_background(d, m, "fond1.scf");
    display::insert_background_colours(d, m);
    display::Palette now{};
    display::read_palette(m, now);
    EXPECT_TRUE(std::equal(now.begin(), now.begin() + 240 * 3, dac.begin()));
    // Entry 240 starts at byte 720. Its red is 10, and the blue of entry 255, the last byte, is
    // 57.
    for (int i = 0; i < 48; ++i) EXPECT_EQ(now[static_cast<std::size_t>(240 * 3 + i)], i + 10);
    // The target palette has to hold the first 240 entries as well, although the test wrote those
    // to the DAC alone; a fade works from the whole target.
    EXPECT_EQ(d.target_palette, now);
  });
}

TEST(DisplayKeys, WithoutABackgroundOnlyTheFrameBufferIsRemade) {
  for (int key : {0x3B, 0x3C}) {  // F1, then the resolution already in use: rebuilt all the same
    // A new host for each key starts with an empty arena, so the description lists just what this
    // turn allocated.
    run_on_host("", "", [&](platform::HeadlessHost& host, platform::Machine& m) {
      Display d;
      d.resolution_choice = 2;
      display::set_video_mode(d, m);
      display::allocate_frame_buffer(d, m);
      m.set_last_key(static_cast<std::uint8_t>(key));
      startup::TickScheduler clock(m);
      display::check_display_keys(d, m, clock);
      EXPECT_FALSE(d.background_present);
      // The 64000 bytes of a 320x200 frame take 16 * 4096 = 65536; the 307200 of 640x480 need no
      // rounding.
      EXPECT_EQ(host.arena().describe(), key == 0x3B ? "frame_buffer:65536" : "frame_buffer:307200");
    });
  }
}

// A 3D scene's state where Enter pauses: key capture on, the scheduler running, 320x200 set.
struct SceneUnderWay {
  explicit SceneUnderWay(platform::Machine& m) : scheduler(m) {
    m.enable_key_capture();
    scheduler.prepare_scheduler();
    scheduler.install_scheduler();
    // Choice 1 is mode 0x13, where a pixel lies at y * 320 + x in VGA memory; the test of the
    // pause text counts on that.
    d.resolution_choice = 1;
    display::set_video_mode(d, m);
  }
  startup::TickScheduler scheduler;
  Display d;
};

TEST(DisplayKeys, EnterFreezesMusicAndClockUntilEnterAgainAndShowsTheFreeMemory) {
  // Enter at 1 s pauses; the second Enter at 3 s goes on.
  run_on_host("", "3:enter", [&](platform::HeadlessHost& host, platform::Machine& m) {
    SceneUnderWay scene(m);
    startup::TickScheduler& scheduler = scene.scheduler;
    Display& d = scene.d;
    while (host.now() < platform::pit_clock_hz) m.idle();
    const std::uint32_t clock = scheduler.scene_clock();
    // The first Enter is set by hand; the second comes from the key script and ends the pause
    // inside the call below.
    m.set_last_key(display::key_enter);
    EXPECT_EQ(display::check_display_keys(d, m, scheduler), display::DisplayKey::paused);
    EXPECT_GE(host.now(), 3u * platform::pit_clock_hz);
    // The clock must match exactly, although about two seconds have passed. At its 70 counts a
    // second a running clock would be some 140 ahead.
    EXPECT_EQ(scheduler.scene_clock(), clock);
    // 67108864 bytes are 64 MiB; the scene has set a mode but allocated no frame buffer.
    EXPECT_NE(host.console_output().find(" Mem Libre :67108864"), std::string::npos) << host.console_output();
    // The text went to the top left of the screen in colour 7, which was white meanwhile.
    int ink = 0;
    // Looks at the first 8 rows and 96 columns, room for twelve characters 8 pixels wide. The low
    // threshold proves that text is there without depending on the shape of its letters.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8 * 12; ++x) ink += m.vga_memory()[y * 320 + x] == 7;
    EXPECT_GT(ink, 20);
    // The clock counts on from where it stood.
    const platform::MachineTime resumed = host.now();
    while (host.now() < resumed + platform::pit_clock_hz) m.idle();
    EXPECT_NEAR(static_cast<double>(scheduler.scene_clock()), clock + 70.0, 1.0);
  });
}

TEST(DisplayKeys, APauseThatNoScriptedKeyCanEndStopsTheRunAtOnceWithStatus1) {
  // The host is built here because run_on_host would demand status 0, and this run has to end with
  // 1.
  platform::Options options;
  options.echo_console = false;
  platform::HeadlessHost host(options, platform::HostFacts{});
  const int code = host.run([&](platform::Machine& m) {
    SceneUnderWay scene(m);
    m.set_last_key(display::key_enter);
    // With no key scripted the pause cannot end, so the run stops inside this call and the line
    // after it is not reached.
    display::check_display_keys(scene.d, m, scene.scheduler);
    ADD_FAILURE() << "the pause went on without Enter";
  });
  EXPECT_EQ(code, 1);
  // Less than a tenth of a second of host time may pass: the run must not sit waiting for a key.
  EXPECT_LT(host.now(), platform::pit_clock_hz / 10);
}

TEST(DisplayKeys, PrintDecimalWritesSignAndDigitsWithoutLeadingZeros) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int. It is
  // an edge case for the printing too, as its positive counterpart does not exist in 32 bits. 100
  // and 1000000000 show that zeros after the first digit are kept.
  for (Case c : {Case{0, "0"}, Case{7, "7"}, Case{1000000000, "1000000000"}, Case{-5, "-5"}, Case{2147483647, "2147483647"},
                 Case{-2147483647 - 1, "-2147483648"}, Case{100, "100"}}) {
    platform::Options options;
    options.echo_console = false;
    platform::HeadlessHost host(options, platform::HostFacts{});
    display::print_decimal(host, c.value);
    EXPECT_EQ(host.console_output(), c.text);
  }
}

}  // namespace
