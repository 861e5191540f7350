// The frame: transform the selection, order its faces back to front by mean depth (painter's
// algorithm, no depth buffer), fill every front face with the filler its render mode and style call
// for, then hand the frame to the display.
#pragma once

#include "engine/depth_sort.h"
#include "engine/engine.h"

namespace engine {

// The display's end of a frame: copy it to the screen, wait for the retrace, react to the hot keys
// (which may change the resolution for the next frame).
class FrameEnd {
 public:
  virtual ~FrameEnd() = default;
  virtual void present() = 0;
  virtual void wait_retrace() = 0;
  virtual void check_keys() = 0;

  // A frame drawn in bands of rows may be presented band by band instead, each band as soon as
  // it is drawn, by whichever lane drew it. Where presents_in_rows(), present_rows copies rows
  // first_row..end_row-1 as present() would (called from several threads at once, for rows apart)
  // and finish_present then does whatever else present() does.
  virtual bool presents_in_rows() const { return false; }
  virtual void present_rows(int first_row, int end_row) {
    static_cast<void>(first_row), static_cast<void>(end_row);
  }
  virtual void finish_present() {}
};

// depth_keys[i] = (sum of the three corners' depths) >> 2 for every selected face position.
void compute_depth_keys(Engine& engine);
// Farthest first; faces whose corners run counter-clockwise on screen are skipped.
void draw_faces(Engine& engine);
// Render modes 1..5; any other mode does nothing at all, not even present the frame. Given a
// background (geometry.width x geometry.height bytes), the frame starts as a copy of it, whatever
// the mode; a frame drawn in parts copies it band by band as it draws the bands, and presents
// each band as soon as it is drawn where the frame end presents in rows.
void render_frame(Engine& engine, FrameEnd& frame_end, const std::uint8_t* background = nullptr);

}  // namespace engine
