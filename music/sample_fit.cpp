#include "music/sample_fit.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <queue>
#include <utility>

#include "music/mxm_format.h"

namespace music {
namespace {

// A pitch offset one octave down, for a sample played from half as many values.
constexpr int octave = 12 * 256;
constexpr std::uint64_t bank_values16 = (1u << 18) / 2;
// A sample played from fewer values than an eighth has lost too much: it is cut short instead.
constexpr int most_halvings = 3;
// Samples named in one line; more are counted.
constexpr std::size_t names_in_a_line = 8;

struct SampleId {
  std::size_t instrument;
  std::size_t sample;
  bool operator<(const SampleId& o) const { return std::pair(instrument, sample) < std::pair(o.instrument, o.sample); }
};

std::string name_of(SampleId id) {
  return "instrument " + std::to_string(id.instrument + 1) + " sample " + std::to_string(id.sample + 1);
}

std::uint64_t card_bytes(const MxmSampleData& sample) {
  return sample.values.size() * (sample.sixteen_bit ? 2 : 1);
}

// The values a 16-bit sample needs inside its bank (a loop's end is followed by one more value).
std::uint64_t bank_values(const MxmSampleData& sample) {
  std::uint64_t values = sample.values.size();
  if (sample.loop != MxmLoop::none && sample.loop_length > 0)
    values = std::max(values, std::uint64_t{sample.loop_start} + sample.loop_length + 1);
  return values;
}

void make_8bit(MxmSampleData& sample) {
  for (std::int16_t& v : sample.values) v = static_cast<std::int16_t>(std::min(127, (v + 128) >> 8));
  sample.sixteen_bit = false;
}

bool can_halve(const MxmSampleData& sample) {
  return sample.values.size() >= 2 && sample.pitch_offset >= std::numeric_limits<std::int16_t>::min() + octave;
}

// Every two values become their mean and the sample plays an octave lower, so it sounds at its
// pitch from half the values; the loop keeps its place in time.
void halve(MxmSampleData& sample) {
  const std::vector<std::int16_t>& in = sample.values;
  std::vector<std::int16_t> out((in.size() + 1) / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = 2 * i + 1 < in.size() ? static_cast<std::int16_t>((in[2 * i] + in[2 * i + 1]) / 2) : in[2 * i];
  if (sample.loop != MxmLoop::none) {
    const auto length = static_cast<std::uint32_t>(out.size());
    const std::uint32_t end = std::min(length, (sample.loop_start + sample.loop_length + 1) / 2);
    sample.loop_start = std::min(sample.loop_start / 2, end - 1);
    sample.loop_length = end - sample.loop_start;
  }
  sample.values = std::move(out);
  sample.pitch_offset = static_cast<std::int16_t>(sample.pitch_offset - octave);
}

std::string line(const std::string& what, const std::vector<std::string>& names) {
  std::string text = what + ": ";
  for (std::size_t i = 0; i < names.size() && i < names_in_a_line; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > names_in_a_line) text += " and " + std::to_string(names.size() - names_in_a_line) + " more";
  return text;
}

}  // namespace

void clamp_loop_to_values(MxmSampleData& sample) {
  const auto length = static_cast<std::uint32_t>(sample.values.size());
  if (sample.loop == MxmLoop::none) return;
  if (sample.loop_start >= length) {
    sample.loop = MxmLoop::none;
    sample.loop_start = sample.loop_length = 0;
    return;
  }
  sample.loop_length = std::min(sample.loop_length, length - sample.loop_start);
}

std::vector<std::string> fit_samples_to_card(MxmSong& song) {
  auto sample_at = [&](SampleId id) -> MxmSampleData& { return song.instruments[id.instrument].samples[id.sample]; };
  std::vector<std::string> too_long_for_a_bank;
  std::priority_queue<std::pair<std::uint64_t, SampleId>> largest;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < song.instruments.size(); ++i) {
    for (std::size_t s = 0; s < song.instruments[i].samples.size(); ++s) {
      MxmSampleData& sample = song.instruments[i].samples[s];
      if (sample.sixteen_bit && bank_values(sample) > bank_values16) {
        make_8bit(sample);
        too_long_for_a_bank.push_back(name_of({i, s}));
      }
      largest.push({card_bytes(sample), {i, s}});
      total += card_bytes(sample);
    }
  }

  // The largest sample gives way first, until the writer can place them all.
  std::vector<std::string> made_8bit;
  std::map<SampleId, int> halvings;
  std::vector<std::string> cut;
  std::uint64_t block = 0;
  while (!largest.empty() && (total > mxm::card_memory_bytes || !sample_fit_fault(song, block).empty())) {
    const SampleId id = largest.top().second;
    largest.pop();
    MxmSampleData& sample = sample_at(id);
    const std::uint64_t before = card_bytes(sample);
    if (sample.sixteen_bit) {
      make_8bit(sample);
      made_8bit.push_back(name_of(id));
    } else if (can_halve(sample) && halvings[id] < most_halvings) {
      halve(sample);
      ++halvings[id];
    } else if (sample.values.size() > 1) {
      const std::uint64_t excess = total > mxm::card_memory_bytes ? total - mxm::card_memory_bytes : 16;
      sample.values.resize(sample.values.size() - std::min<std::uint64_t>(sample.values.size() - 1, excess));
      clamp_loop_to_values(sample);
      cut.push_back(name_of(id));
    } else {
      continue;  // one value: nothing left to take from it
    }
    total = total - before + card_bytes(sample);
    largest.push({card_bytes(sample), id});
  }

  std::vector<std::string> notes;
  if (!too_long_for_a_bank.empty())
    notes.push_back(line("16-bit samples longer than a 256 KB bank of card memory are stored as 8-bit", too_long_for_a_bank));
  if (!made_8bit.empty()) notes.push_back(line("16-bit samples are stored as 8-bit to fit the card's 1 MB", made_8bit));
  if (!halvings.empty()) {
    std::vector<std::string> names;
    for (const auto& [id, times] : halvings) names.push_back(name_of(id) + " at 1/" + std::to_string(1 << times));
    notes.push_back(line("samples are down-sampled to fit the card's 1 MB", names));
  }
  if (!cut.empty()) notes.push_back(line("samples are cut short to fit the card's 1 MB", cut));
  return notes;
}

}  // namespace music
