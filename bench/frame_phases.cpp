// Where a 3D frame drawn in parts spends its time, run by run: for every run of the part runner in
// a frame (vertices, front-face lists, plans, and the bands, which copy the background, draw and
// present their rows), the time the calling thread spent before it, its length, how late its last
// lane started, and its busiest lane's time beside the lanes' mean. The same parts run one after
// another on the calling thread show each run's work without the pool; the two sides alternate,
// twenty frames at a time. Frames follow each other at once, or --gap-us apart: after a retrace
// wait the workers sleep.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/copy_frame_end.h"
#include "bench/engine_sets.h"
#include "bench/frame_buffers.h"
#include "bench/table_figures.h"
#include "engine/render.h"
#include "platform/part_runner.h"
#include "platform/worker_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

double now_us() { return std::chrono::duration<double, std::micro>(Clock::now().time_since_epoch()).count(); }

// Which thread runs a part, numbered as each first runs one.
std::atomic<int> threads_seen{0};
thread_local int this_thread_number = -1;

// A runner around another that notes when each run and each of its parts began and ended.
class NotingRunner final : public platform::PartRunner {
 public:
  struct Part {
    double start, end;
    int thread;
  };
  struct Run {
    double start, end;
    std::vector<Part> parts;
  };

  explicit NotingRunner(platform::PartRunner& inner) : inner_(inner) {}
  int lanes() const override { return inner_.lanes(); }
  void run(int parts, Task task, void* context) override {
    Run& r = runs.emplace_back();
    r.parts.resize(static_cast<std::size_t>(parts));
    task_ = task, context_ = context, current_ = &r;
    r.start = now_us();
    inner_.run(parts, noted_part, this);
    r.end = now_us();
  }

  std::vector<Run> runs;  // this frame's

 private:
  static void noted_part(void* self_pointer, int part) {
    auto* self = static_cast<NotingRunner*>(self_pointer);
    if (this_thread_number < 0) this_thread_number = threads_seen.fetch_add(1);
    Part& p = self->current_->parts[static_cast<std::size_t>(part)];
    p.thread = this_thread_number;
    p.start = now_us();
    self->task_(self->context_, part);
    p.end = now_us();
  }

  platform::PartRunner& inner_;
  Task task_ = nullptr;
  void* context_ = nullptr;
  Run* current_ = nullptr;
};

// Runs every part in turn on the calling thread while offering `lanes` lanes, so that a frame is
// cut as on the pool.
class PartsInTurn final : public platform::PartRunner {
 public:
  explicit PartsInTurn(int lanes) : lanes_(lanes) {}
  int lanes() const override { return lanes_; }
  void run(int parts, Task task, void* context) override {
    for (int part = 0; part < parts; ++part) task(context, part);
  }

 private:
  int lanes_;
};

// Per run of a frame, the samples of each figure; and the frames' lengths.
struct Figures {
  std::vector<double> frames;
  std::vector<std::vector<double>> before, length, last_start, busiest, mean;

  void add(const std::vector<NotingRunner::Run>& runs, double frame_start, double frame_end, int lanes) {
    frames.push_back(frame_end - frame_start);
    const std::size_t n = runs.size();
    for (auto* v : {&before, &length, &last_start, &busiest, &mean})
      if (v->size() < n) v->resize(n);
    double previous_end = frame_start;
    for (std::size_t k = 0; k < n; ++k) {
      const NotingRunner::Run& r = runs[k];
      before[k].push_back(r.start - previous_end);
      length[k].push_back(r.end - r.start);
      previous_end = r.end;
      std::vector<double> first_start(64, 1e300), busy(64, 0);
      for (const NotingRunner::Part& p : r.parts) {
        const std::size_t t = static_cast<std::size_t>(p.thread % 64);
        first_start[t] = std::min(first_start[t], p.start);
        busy[t] += p.end - p.start;
      }
      double latest = 0, most = 0, total = 0;
      for (std::size_t t = 0; t < 64; ++t) {
        if (first_start[t] < 1e299) latest = std::max(latest, first_start[t] - r.start);
        most = std::max(most, busy[t]);
        total += busy[t];
      }
      last_start[k].push_back(latest);
      busiest[k].push_back(most);
      mean[k].push_back(total / lanes);
    }
  }

  void print(const char* side) const {
    auto median = [](const std::vector<double>& v) { return v.empty() ? 0.0 : table_figures::quartiles(v).median; };
    const auto frame = table_figures::quartiles(frames);
    std::printf("%s: %.1f us a frame (quartiles %.1f-%.1f)\n", side, frame.median, frame.low, frame.high);
    std::printf("  %-4s %10s %9s %11s %9s %10s\n", "run", "before us", "length", "last start", "busiest", "lane mean");
    for (std::size_t k = 0; k < length.size(); ++k)
      std::printf("  %-4zu %10.1f %9.1f %11.1f %9.1f %10.1f\n", k + 1, median(before[k]), median(length[k]),
                  median(last_start[k]), median(busiest[k]), median(mean[k]));
  }
};

}  // namespace

// frame_phases THREADS SET [SIZE] [--gap-us N]: SET as the frame table takes it (the start of a
// set's name), SIZE 1280x1024 unless given.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: frame_phases THREADS SET [SIZE] [--gap-us N]\n");
    return 2;
  }
  const int threads = std::atoi(argv[1]);
  const std::string set_name = argv[2];
  std::string size = "1280x1024";
  int gap_us = 0;
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "--gap-us" && i + 1 < argc)
      gap_us = std::atoi(argv[++i]);
    else
      size = argv[i];
  }
  if (threads < 2 || threads > 64) {
    std::fprintf(stderr, "frame phases: the thread count must be 2 to 64, not '%s'\n", argv[1]);
    return 2;
  }
  int choice = 0;
  for (int c = 1; c <= 5; ++c) {
    if (engine_sets::size_name(engine::geometry_for_choice(c)) == size) choice = c;
  }
  const engine_sets::SetCase* set = nullptr;
  for (const engine_sets::SetCase& c : engine_sets::demo_sets)
    if (set == nullptr && std::string(c.name).rfind(set_name, 0) == 0) set = &c;
  if (choice == 0 || set == nullptr || engine::geometry_for_choice(choice).width < platform::parts_from_width) {
    std::fprintf(stderr, "frame phases: no set '%s' drawn in parts at '%s'\n", set_name.c_str(), size.c_str());
    return 2;
  }
  try {
    engine_sets::SceneMaps maps(table_figures::build_data_dir());
    engine::Engine e;
    engine_sets::set_up(e, maps, *set, choice);
    const std::vector<std::uint8_t> tiles = engine_sets::tiled_background(maps, e.geometry);
    engine_sets::FrameBuffers buffers(tiles.size());
    std::memcpy(buffers.background(), tiles.data(), tiles.size());
    e.frame_buffer = buffers.frame();
    platform::WorkerPool pool(threads);
    PartsInTurn in_turn(threads);
    NotingRunner noted_pool(pool), noted_in_turn(in_turn);
    engine_sets::CopyFrameEnd end;
    end.frame = buffers.frame(), end.screen = buffers.screen(), end.bytes = tiles.size(), end.in_parts = true;
    end.width = static_cast<std::size_t>(e.geometry.width);
    Figures pool_figures, in_turn_figures;
    auto draw = [&](NotingRunner& runner, Figures* figures) {
      e.part_runner = &runner;
      end.runner = &runner;
      runner.runs.clear();
      const double start = now_us();
      engine::render_frame(e, end, buffers.background());
      const double finish = now_us();
      if (figures) figures->add(runner.runs, start, finish, threads);
      if (gap_us > 0) std::this_thread::sleep_for(std::chrono::microseconds(gap_us));
    };
    constexpr int rounds = 20, frames_a_side = 20;
    for (int round = 0; round < rounds; ++round) {
      for (auto [runner, figures] : {std::pair{&noted_in_turn, &in_turn_figures}, std::pair{&noted_pool, &pool_figures}}) {
        draw(*runner, nullptr);  // untimed: the side's buffers and workers made ready
        for (int f = 0; f < frames_a_side; ++f) draw(*runner, round > 0 ? figures : nullptr);
      }
    }
    std::printf("%s at %s, %d threads, frames %d us apart; load average %s\n", set->name, size.c_str(), threads, gap_us,
                table_figures::load_average().c_str());
    in_turn_figures.print("the same parts in turn on one thread");
    pool_figures.print("the worker pool");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "frame phases: %s\n", error.what());
    return 1;
  }
  return 0;
}
