/*
 * Joins the engine's renderer to the display. The engine is given its own geometry, frame buffer
 * and part runner, and a short-lived DisplayFrameEnd lets it call back into the display to
 * present, wait and test keys.
 */
#include "scenes/render_link.h"

#include "display/display_keys.h"
#include "display/video.h"

namespace scenes {

namespace {

class DisplayFrameEnd final : public engine::FrameEnd {
 public:
  explicit DisplayFrameEnd(startup::Demo& demo) : demo_(demo) {}
  void present() override { display::present_frame(demo_.display, demo_.machine); }
  bool presents_in_rows() const override { return display::presents_in_rows(demo_.display); }
  void present_rows(int first_row, int end_row) override {
    display::present_frame_rows(demo_.display, first_row, end_row);
  }
  void finish_present() override { display::finish_presenting(demo_.machine); }
  void wait_retrace() override { display::wait_vertical_retrace(demo_.machine); }
  // A resolution change leaves the engine holding the old mode's geometry and buffer, so both are
  // handed over again at once.
  void check_keys() override {
    if (display::check_display_keys(demo_.display, demo_.machine, demo_.scheduler) ==
        display::DisplayKey::resolution_changed)
      link_engine_to_display(demo_);
  }

 private:
  startup::Demo& demo_;
};

}  // namespace

// Run this after the display has published its geometry and allocated its buffer, since it takes
// both as they stand.
void link_engine_to_display(startup::Demo& demo) {
  demo.engine.geometry = demo.display.published;
  demo.engine.frame_buffer = demo.display.frame_buffer;
  demo.engine.part_runner = &demo.machine.part_runner();
}

void render_3d_frame(startup::Demo& demo) {
  DisplayFrameEnd frame_end(demo);
  engine::render_frame(demo.engine, frame_end);
}

void render_3d_frame_on_background(startup::Demo& demo) {
  DisplayFrameEnd frame_end(demo);
  engine::render_frame(demo.engine, frame_end, demo.display.background_buffer);
}

}  // namespace scenes
