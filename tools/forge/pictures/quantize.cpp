/*
 * Reduces a painted canvas to palette indices. Median cut counts the pixels per 6-bit colour,
 * keeps splitting the box with the highest priority, and averages each final box into one entry.
 * The mapping then shifts each pixel by its dither offset and looks up the nearest entry. Pictures
 * are assembled either from a palette found this way or from one supplied by the caller, and in
 * both cases palette bytes and pixels must be built with the same first index.
 */
#include "tools/forge/pictures/quantize.h"

#include <algorithm>
#include <array>
#include <utility>

#include "tools/forge/pictures/dither.h"

namespace forge::pictures {

namespace {

// Histogram bins are 6-bit colours, 18 bits of index.
constexpr int bin_of(const Dac& d) { return (d.r << 12) | (d.g << 6) | d.b; }

// A group of colours that will become one palette entry. The weight and bounds describe the bins
// only after fit has run, so each change to bins needs a new fit.
struct Box {
  std::vector<int> bins;  // occupied bins inside the box
  std::uint64_t weight = 0;
  int lo[3] = {63, 63, 63}, hi[3] = {0, 0, 0};

  int longest_axis() const {
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
    return axis;
  }
  // Roughly the squared error the box leaves: long, heavy boxes are split first.
  std::uint64_t priority() const {
    // A box with a single colour has side 0 and so priority 0; it is picked only when no box can
    // be split any more.
    const std::uint64_t side = static_cast<std::uint64_t>(hi[longest_axis()] - lo[longest_axis()]);
    return side * side * weight;
  }
};

// Undoes bin_of for one axis, 0 to 2 for r, g, b: colour (10, 20, 30) is bin 42270, and axis 1
// gives 42270 >> 6 = 660, & 63 = 20.
int component(int bin, int axis) { return (bin >> (12 - 6 * axis)) & 63; }

void fit(Box& box, const std::vector<std::uint32_t>& histogram) {
  box.weight = 0;
  // The bounds start inside out so that the first bin sets both.
  for (int a = 0; a < 3; ++a) box.lo[a] = 63, box.hi[a] = 0;
  for (int bin : box.bins) {
    box.weight += histogram[static_cast<std::size_t>(bin)];
    for (int a = 0; a < 3; ++a) {
      box.lo[a] = std::min(box.lo[a], component(bin, a));
      box.hi[a] = std::max(box.hi[a], component(bin, a));
    }
  }
}

Dac mean_of(const Box& box, const std::vector<std::uint32_t>& histogram) {
  std::uint64_t sum[3] = {0, 0, 0};
  for (int bin : box.bins)
    for (int a = 0; a < 3; ++a)
      sum[a] += static_cast<std::uint64_t>(component(bin, a)) * histogram[static_cast<std::size_t>(bin)];
  // Adding half the weight rounds to nearest: three pixels of 10 and one of 13 give (43 + 2) / 4 =
  // 11. The weight must not be zero, so the canvas needs at least one pixel.
  auto avg = [&](int a) { return static_cast<std::uint8_t>((sum[a] + box.weight / 2) / box.weight); };
  return {avg(0), avg(1), avg(2)};
}

int dac_luma(const Dac& d) { return d.r * 77 + d.g * 150 + d.b * 29; }

}  // namespace

std::vector<Dac> median_cut(const Canvas& canvas, int count) {
  std::vector<std::uint32_t> histogram(1 << 18, 0);
  for (const Rgb& c : canvas.pixels) ++histogram[static_cast<std::size_t>(bin_of(to_dac(c)))];

  std::vector<Box> boxes(1);
  for (int bin = 0; bin < (1 << 18); ++bin)
    if (histogram[static_cast<std::size_t>(bin)] != 0) boxes[0].bins.push_back(bin);
  fit(boxes[0], histogram);

  while (static_cast<int>(boxes.size()) < count) {
    std::size_t pick = 0;
    for (std::size_t i = 1; i < boxes.size(); ++i)
      if (boxes[i].priority() > boxes[pick].priority()) pick = i;
    // This reference is valid only until the push_back below, which may move the boxes.
    Box& box = boxes[pick];
    if (box.bins.size() < 2) break;  // every box is a single colour: nothing left to split
    const int axis = box.longest_axis();
    // A stable sort fixes the order of equal components, so the cut does not depend on the
    // library's sort.
    std::stable_sort(box.bins.begin(), box.bins.end(),
                     [axis](int a, int b) { return component(a, axis) < component(b, axis); });
    // Split at the weighted median, keeping at least one bin on each side.
    std::uint64_t running = 0;
    std::size_t cut = 1;
    // Stopping one short of the end leaves the last bin for the upper box. With weights 1, 1 and 6
    // half is never reached, and cut ends at 2.
    for (std::size_t i = 0; i + 1 < box.bins.size(); ++i) {
      running += histogram[static_cast<std::size_t>(box.bins[i])];
      cut = i + 1;
      if (running * 2 >= box.weight) break;
    }
    Box upper;
    // The upper bins must be copied before resize drops them.
    upper.bins.assign(box.bins.begin() + static_cast<std::ptrdiff_t>(cut), box.bins.end());
    box.bins.resize(cut);
    fit(box, histogram);
    fit(upper, histogram);
    boxes.push_back(std::move(upper));
  }

  std::vector<Dac> palette;
  for (const Box& box : boxes) palette.push_back(mean_of(box, histogram));
  std::stable_sort(palette.begin(), palette.end(),
                   [](const Dac& a, const Dac& b) { return dac_luma(a) < dac_luma(b); });
  return palette;
}

std::vector<std::uint8_t> map_to_palette(const Canvas& canvas, const std::vector<Dac>& entries, int first,
                                         std::int32_t dither) {
  // Nearest entries are remembered per 6-bit colour: pictures reuse few of the 262144.
  std::vector<std::int16_t> nearest(1 << 18, -1);
  auto lookup = [&](const Dac& d) {
    std::int16_t& slot = nearest[static_cast<std::size_t>(bin_of(d))];
    if (slot < 0) {
      int best = 0;
      std::int64_t best_error = INT64_MAX;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const int dr = entries[i].r - d.r, dg = entries[i].g - d.g, db = entries[i].b - d.b;
        // Green differences weigh most and blue least; on a tie the lower index wins.
        const std::int64_t error = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (error < best_error) best_error = error, best = static_cast<int>(i);
      }
      slot = static_cast<std::int16_t>(best);
    }
    return slot;
  };

  std::vector<std::uint8_t> out(canvas.pixels.size());
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const Rgb& c = canvas.at(x, y);
      // One 6-bit level is 65535 / 63 in painting units; the offset moves all three components
      // together so the dither never shifts the hue.
      const std::int32_t offset = static_cast<std::int32_t>(
          static_cast<std::int64_t>(bayer8_offset_q16(x, y)) * dither / one * 1040 / one);
      // Components may leave the valid range here; to_dac clamps them.
      const Rgb moved{c.r + offset, c.g + offset, c.b + offset};
      out[static_cast<std::size_t>(y) * canvas.width + x] =
          static_cast<std::uint8_t>(first + lookup(to_dac(moved)));
    }
  return out;
}

std::vector<std::uint8_t> palette_bytes(const std::vector<Dac>& entries, int first) {
  std::vector<std::uint8_t> bytes(768, 0);
  // Entries that would fall beyond index 255 are dropped.
  for (std::size_t i = 0; i < entries.size() && first + i < 256; ++i) {
    bytes[(first + i) * 3 + 0] = entries[i].r;
    bytes[(first + i) * 3 + 1] = entries[i].g;
    bytes[(first + i) * 3 + 2] = entries[i].b;
  }
  return bytes;
}

std::vector<Dac> sample_ramp(const Ramp& ramp, int count) {
  std::vector<Dac> entries;
  // Dividing by count - 1 puts the last sample exactly at one; a single colour is taken at 0,
  // which avoids dividing by zero.
  for (int i = 0; i < count; ++i) entries.push_back(to_dac(ramp.at(count > 1 ? i * one / (count - 1) : 0)));
  return entries;
}

Picture with_palette(const std::string& name, const Canvas& canvas, const std::vector<Dac>& entries,
                     std::int32_t dither) {
  return {name, canvas.width, canvas.height, palette_bytes(entries, 0), map_to_palette(canvas, entries, 0, dither)};
}

void swap_entries(Picture& picture, std::uint8_t a, std::uint8_t b) {
  for (int k = 0; k < 3; ++k) std::swap(picture.palette[a * 3 + k], picture.palette[b * 3 + k]);
  // Both cases test the old value in one pass, so a pixel just changed to b is not changed back.
  for (std::uint8_t& p : picture.pixels) p = p == a ? b : p == b ? a : p;
}

Picture quantize(const std::string& name, const Canvas& canvas, int count, int first, std::int32_t dither) {
  const std::vector<Dac> entries = median_cut(canvas, count);
  return {name, canvas.width, canvas.height, palette_bytes(entries, first),
          map_to_palette(canvas, entries, first, dither)};
}

}  // namespace forge::pictures
