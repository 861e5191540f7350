/*
 * Replays short scripts of adds and takes against a fresh picture queue, checking the picture
 * shown at each take and, at the end of a script, the counts the queue kept.
 */
#include "platform/picture_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::shared_ptr<const platform::ScreenSnapshot> picture(int tag) {
  auto s = std::make_shared<platform::ScreenSnapshot>();
  s->width = tag;  // tells the pictures apart
  return s;
}

TEST(PictureQueue, EachRetraceShowsTheNewestPictureDueAndAPictureForALaterRetraceWaits) {
  struct Step {
    char what;           // 'a': add a picture for `edge`; 't': take at retrace `edge`
    std::uint64_t edge;
    int shown;           // for 't': the picture taken (its tag), or 0 for none
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // For example, with pictures for retraces 1, 2 and 3 waiting, a take at 2 returns the second:
    // the first counts here and the third stays for its own retrace.
    std::uint64_t never_shown;
  };
  const Case cases[] = {
      {"one picture a retrace, each shown once", {{'a', 1, 1}, {'t', 1, 1}, {'a', 2, 2}, {'t', 2, 2}, {'t', 3, 0}}, 0},
      {"made early for the next retrace: waits for it", {{'a', 1, 1}, {'a', 2, 2}, {'t', 1, 1}, {'t', 2, 2}}, 0},
      {"the display was late: the newest due shows, the older is passed over",
       {{'a', 1, 1}, {'a', 2, 2}, {'a', 3, 3}, {'t', 2, 2}, {'t', 3, 3}}, 1},
      {"two pictures for one retrace: the second replaces the first", {{'a', 4, 1}, {'a', 4, 2}, {'t', 4, 2}}, 1},
      {"nothing due yet", {{'a', 5, 1}, {'t', 4, 0}, {'t', 5, 1}}, 0},
  };
  for (const Case& c : cases) {
    platform::PictureQueue queue;
    int tag = 0;
    for (const Step& s : c.steps) {
      if (s.what == 'a') {
        // Tags start at 1 so that 0 can stand for no picture, and the final tag equals the number
        // of adds, which made() must match.
        queue.add(s.edge, picture(++tag));
        continue;
      }
      const auto taken = queue.take_due(s.edge);
      EXPECT_EQ(taken ? taken->screen->width : 0, s.shown) << c.name << ", retrace " << s.edge;
    }
    EXPECT_EQ(queue.never_shown(), c.never_shown) << c.name;
    EXPECT_EQ(queue.made(), static_cast<std::uint64_t>(tag)) << c.name;
  }
}

}  // namespace
