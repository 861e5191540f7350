/*
 * Checks video export, from whole headless renders down to the canvas, the search along the PATH
 * and the way an export ends. render() runs grey_steps in a headless host that writes a video, and
 * the real ffprobe and ffmpeg read the file back; those tests are skipped where the tools are not
 * found. StandInFfmpeg puts a script in ffmpeg's place to play out slow, stuck and failing
 * endings. The canvas and PATH tests start no process.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/video_canvas.h"
#include "platform/video_export.h"
#include "test_support.h"

namespace {

// Both programs are needed, one to make and decode the video and one to measure it. An unset PATH
// is searched as an empty one, because a string cannot be built from a null pointer.
bool have_ffmpeg() {
  const char* path = std::getenv("PATH");
  return !platform::find_on_path("ffmpeg", path ? path : "").empty() &&
         !platform::find_on_path("ffprobe", path ? path : "").empty();
}

// Standard output of a command line made only of our own scratch paths.
std::string output_of(const std::string& command) {
  std::string out;
  // A command that cannot be started gives an empty string, and its exit status is not looked at.
  // Appending by length keeps the zero bytes of raw pictures.
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The option -count_frames makes ffprobe decode the stream and count, which nb_read_frames depends
// on. The file name stands in single quotes in the shell command, so it must not contain one
// itself.
std::string probe(const std::string& file, const std::string& stream, const std::string& entry) {
  std::string value = output_of("ffprobe -v error -count_frames -select_streams " + stream + " -show_entries stream=" +
                                entry + " -of csv=p=0 '" + file + "'");
  while (!value.empty() && (value.back() == '\n' || value.back() == ',')) value.pop_back();
  // With the line end and any trailing comma gone, the value can be compared as it is or given to
  // stod, which throws on an empty string.
  return value;
}

// The grey that the program shows after drawing for retrace j, 0..60 of the DAC's 63.
std::uint8_t grey_of(std::uint64_t j) { return static_cast<std::uint8_t>(j % 16 * 4); }

// Fills the 320x200 screen with colour 0 and makes that colour a new grey before every retrace.
void grey_steps(platform::Machine& m) {
  m.bios_set_mode(platform::vga_mode_13);
  std::fill_n(m.vga_memory(), 320 * 200, 0);
  // The loop has no end of its own: the host stops the program when the run reaches options.until.
  for (std::uint64_t j = 0;; ++j) {
    const std::uint8_t g = grey_of(j);
    const std::uint8_t rgb[3] = {g, g, g};
    // The grey is set before the wait, so it is already in the DAC when the next retrace edge
    // comes. The other way round, each frame would show a different grey from the one expected
    // below.
    m.dac_write(0, rgb, 1);
    m.wait_retrace_start();
  }
}

std::string render(const std::string& file, double seconds) {
  platform::Options options;
  options.echo_console = false;
  options.video = file;
  // emplace() creates the optional's value and hands parse_seconds a reference to fill. to_string
  // writes six decimals, so 0.51 is passed as 0.510000.
  platform::parse_seconds(std::to_string(seconds), options.until.emplace());
  platform::HeadlessHost host(options, platform::HostFacts{});
  // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions that
  // return void.
  EXPECT_EQ(host.run(grey_steps), 0);
  return file;
}

TEST(SharingVideo, AHeadlessRunGivesOneFrameForEveryRetraceEdgeBeforeItsEndAndTheSoundBesideIt) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string dir = test_support::scratch_dir("sharing-video");
  struct Case {
    double until;
    int frames;  // edges before the end: one ending on an edge does not show it
  };
  // At 70 edges a second, 0.51 s is 35.7 periods and takes in edges 0 to 35, so 36 frames. A run
  // of 2.0 s ends on edge 140 itself and keeps edges 0 to 139.
  for (const Case c : {Case{2.0, 140}, Case{1.0, 70}, Case{0.51, 36}}) {
    const std::string file = render(dir + "/run-" + std::to_string(c.frames) + ".mp4", c.until);
    EXPECT_EQ(probe(file, "v:0", "nb_read_frames"), std::to_string(c.frames)) << c.until;
    EXPECT_EQ(probe(file, "v:0", "r_frame_rate"), "70/1") << c.until;
    EXPECT_NEAR(std::stod(probe(file, "v:0", "duration")), c.frames / 70.0, 0.001) << c.until;
    EXPECT_EQ(probe(file, "a:0", "sample_rate,channels"), "44100,2") << c.until;
    EXPECT_NEAR(std::stod(probe(file, "a:0", "duration")), c.frames / 70.0, 0.03) << c.until;
  }
}

TEST(SharingVideo, FrameKShowsTheScreenAsItStoodAtRetraceEdgeK) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string file = render(test_support::scratch_dir("sharing-video-frames") + "/greys.mp4", 1.0);
  // Each frame shrunk to one pixel.
  const std::string pixels =
      output_of("ffmpeg -v error -i '" + file + "' -vf scale=1:1:flags=area -f rawvideo -pix_fmt rgb24 -");
  // Three bytes for each of 70 frames. Checked with ASSERT because the loop indexes up to the last
  // frame.
  ASSERT_EQ(pixels.size(), 70u * 3);
  for (std::uint64_t k = 0; k < 70; ++k) {
    // Until edge k the program had drawn for the edges before it (and frame 0 shows its first
    // drawing); the codec may move a grey by a few levels, a neighbour is 16 away.
    const int dac = grey_of(k == 0 ? 0 : k - 1);
    // Widens the 6-bit DAC value to 8 bits by repeating its top bits at the bottom: 60 becomes 240
    // | 3 = 243, and 4 becomes 16.
    const int expected = dac << 2 | dac >> 4;
    // The green byte stands for the whole pixel, as the picture is grey.
    EXPECT_NEAR(static_cast<std::uint8_t>(pixels[k * 3 + 1]), expected, 5) << "frame " << k;
  }
}

TEST(SharingVideo, ARunEndingBeforeItsFirstRetraceStillGivesAOneFrameVideo) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  // With an end at 0 s no edge lies before it, so counting edges alone would give a video without
  // a picture.
  const std::string file = render(test_support::scratch_dir("sharing-video-empty") + "/empty.mp4", 0);
  EXPECT_EQ(probe(file, "v:0", "nb_read_frames"), "1");
  EXPECT_EQ(probe(file, "a:0", "channels"), "2");
}

TEST(SharingVideo, EveryModeFitsTheCanvasAtItsMonitorShapeWithBlackBars) {
  struct Case {
    int width, height;
    bool aspect;
    int left, top;  // the first picture pixel in the 640x480 canvas
  };
  // 320x200 with square pixels doubles to 640x400 and leaves 80 rows, 40 above and 40 below.
  // 1280x1024 with square pixels is scaled to 600x480, which leaves 20 columns on each side. With
  // the aspect flag the picture always covers the whole canvas.
  for (const Case c : {Case{320, 200, true, 0, 0}, Case{640, 400, true, 0, 0}, Case{320, 200, false, 0, 40},
                       Case{640, 480, true, 0, 0}, Case{800, 600, true, 0, 0}, Case{1280, 1024, true, 0, 0},
                       Case{1280, 1024, false, 20, 0}}) {
    platform::ScreenSnapshot screen;
    screen.width = c.width;
    screen.height = c.height;
    screen.pixels.assign(static_cast<std::size_t>(c.width) * c.height, 1);
    screen.dac[3] = screen.dac[4] = screen.dac[5] = 63;  // colour 1 is white
    // The canvas stays 640x480 in every case, whatever the screen's size; only the shaping of the
    // picture follows the case.
    platform::VideoCanvas canvas(platform::video_canvas_size(1, true), c.aspect);
    const std::vector<std::uint8_t>& rgb = canvas.draw(screen);
    ASSERT_EQ(rgb.size(), 640u * 480 * 3);
    // Reads the red byte alone, which is enough to tell white from black.
    auto at = [&](int x, int y) { return rgb[(static_cast<std::size_t>(y) * 640 + x) * 3]; };
    const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(at(c.left, c.top), 255) << label;
    // The opposite corner, found by mirroring the first one, shows that the bars are equal on both
    // sides.
    EXPECT_EQ(at(639 - c.left, 479 - c.top), 255) << label;
    if (c.left > 0) {
      EXPECT_EQ(at(c.left - 1, 240), 0) << label;
    }
    if (c.top > 0) {
      EXPECT_EQ(at(320, c.top - 1), 0) << label;
    }
  }
}

// A shell script found as "ffmpeg" first on the PATH while it lives: it gets the pictures on
// descriptor 3 and the sound on 4, as ffmpeg does, and writes its process id to "pid".
class StandInFfmpeg {
 public:
  StandInFfmpeg(const std::string& dir, const std::string& body) : dir_(dir) {
    std::filesystem::create_directories(dir + "/bin");
    // $$ is the shell's own process id. A body that ends in "exec sleep" replaces the shell but
    // keeps that id, so the file still names the process to watch.
    std::ofstream(dir + "/bin/ffmpeg") << "#!/bin/sh\necho $$ > '" << dir << "/pid'\n" << body << "\n";
    // The script needs the right to execute, or the search along the PATH passes it over.
    std::filesystem::permissions(dir + "/bin/ffmpeg", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    // Copied into a string before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable is changed.
    old_path_ = path ? path : "/usr/bin:/bin";
    setenv("PATH", (dir + "/bin:" + old_path_).c_str(), 1);
  }
  // Puts the saved path back, so that later tests no longer find the script.
  ~StandInFfmpeg() { setenv("PATH", old_path_.c_str(), 1); }
  // A copy would put the old path back when it died, while the first object was still in use.
  StandInFfmpeg(const StandInFfmpeg&) = delete;
  StandInFfmpeg& operator=(const StandInFfmpeg&) = delete;

  // Signal 0 sends nothing and only asks whether the process exists. An ended child that nobody
  // has waited for still exists, so false also means that the export has collected it. The test
  // for pid > 0 matters because kill takes 0 as the whole process group; a missing pid file leaves
  // 0 here.
  bool still_running() const {
    int pid = 0;
    std::ifstream(dir_ + "/pid") >> pid;
    return pid > 0 && kill(pid, 0) == 0;
  }

 private:
  std::string dir_;
  std::string old_path_;
};

TEST(SharingVideo, FinishingEndsInTimeWhateverFfmpegDoes) {
  struct Case {
    const char* what;
    const char* script;
    bool made;
    const char* says;  // part of the message when the video is not made
  };
  const Case cases[] = {
      // The order ffmpeg itself may read in: the pictures must close once sent, or it waits on them.
      {"reads the sound to its end, then the pictures", "cat <&4 > /dev/null; cat <&3 > /dev/null", true, ""},
      {"reads the pictures to their end, then the sound", "cat <&3 > /dev/null; cat <&4 > /dev/null", true, ""},
      {"reads nothing and never ends", "exec sleep 600", false, "took nothing more of the video"},
      {"takes everything and never ends", "cat <&3 > /dev/null; cat <&4 > /dev/null; exec sleep 600", false,
       "did not end within"},
      {"ends at once without reading", "exit 0", false, "stopped taking the video"},
      {"takes everything and fails", "cat <&3 > /dev/null; cat <&4 > /dev/null; exit 3", false, "exit status 3"},
  };
  const std::string dir = test_support::scratch_dir("sharing-video-finish");
  int n = 0;
  for (const Case& c : cases) {
    // A folder for each case, so that one script's pid file is never read for another.
    const std::string run = dir + "/" + std::to_string(n++);
    // Declared before the export, so the changed PATH is in place when start() runs and outlives
    // the export.
    StandInFfmpeg stand_in(run, c.script);
    // Patience of 300 ms on both counts keeps the stuck cases short, while the scripts that hang
    // would sleep for 600 s.
    platform::VideoExport video(platform::VideoPatience{std::chrono::milliseconds(300), std::chrono::milliseconds(300)});
    std::string error;
    ASSERT_TRUE(video.start(run + "/out.mp4", platform::ModeSize{640, 480}, error)) << c.what << ": " << error;
    // One frame is 921600 bytes, far more than a pipe holds by default, so a script that reads
    // nothing really does block the sending of pictures.
    const std::vector<std::uint8_t> frame(640 * 480 * 3, 7);
    for (int i = 0; i < 3; ++i) video.add_frame(frame);
    video.add_silence(44100);
    EXPECT_EQ(video.finish(error), c.made) << c.what << ": " << error;
    if (!c.made) {
      EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    // The message must fit on one line; on success the string must not hold a line break either.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": " << error;
    // Whether the script ended by itself or hung, no process may be left once finish() has
    // returned.
    EXPECT_FALSE(stand_in.still_running()) << c.what;
  }
}

TEST(SharingVideo, TheCanvasOfA1280x1024RunIs4By3UnlessPixelsAreSquare) {
  struct Case {
    int resolution;
    bool aspect;
    int width, height;
  };
  // Resolution 5 keeps its 1280 columns and gets 1280 * 3 / 4 = 960 rows at 4:3; with square
  // pixels it keeps all 1024.
  for (const Case c : {Case{0, true, 640, 480}, Case{1, true, 640, 480}, Case{4, true, 1024, 768}, Case{5, true, 1280, 960},
                       Case{5, false, 1280, 1024}, Case{1, false, 640, 480}}) {
    const platform::ModeSize size = platform::video_canvas_size(c.resolution, c.aspect);
    EXPECT_EQ(size.width, c.width) << c.resolution;
    EXPECT_EQ(size.height, c.height) << c.resolution;
  }
}

TEST(SharingVideo, FfmpegIsLookedForOnEachFolderOfThePath) {
  const std::string dir = test_support::scratch_dir("sharing-path");
  const std::string tool = dir + "/bin/tool";
  std::filesystem::create_directories(dir + "/bin");
  std::filesystem::create_directories(dir + "/empty");
  { std::FILE* f = std::fopen(tool.c_str(), "w"); std::fclose(f); }
  EXPECT_EQ(platform::find_on_path("tool", dir + "/empty:" + dir + "/bin"), "");  // not executable
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  // With the execute right granted, the search goes past the first folder, which lacks the file,
  // and returns the full path from the second.
  EXPECT_EQ(platform::find_on_path("tool", dir + "/empty:" + dir + "/bin"), tool);
  EXPECT_EQ(platform::find_on_path("tool", dir + "/empty"), "");
  EXPECT_EQ(platform::find_on_path("bin", dir), "");  // a folder is not a program
}

}  // namespace
