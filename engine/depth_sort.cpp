#include "engine/depth_sort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// A face record as one 64-bit word and back, so that a select moves it in a register (std::memcpy
// rather than std::bit_cast, which not every standard library we build with has).
std::uint64_t face_word(const FaceRecord& face) {
  static_assert(sizeof(FaceRecord) == sizeof(std::uint64_t));
  std::uint64_t word;
  std::memcpy(&word, &face, sizeof word);
  return word;
}
FaceRecord face_of_word(std::uint64_t word) {
  FaceRecord face;
  std::memcpy(static_cast<void*>(&face), &word, sizeof face);
  return face;
}

// A part of two positions, settled at once: the partition takes the first key as the pivot and
// exchanges the two unless the first is the smaller, equal keys included. Done without a branch,
// since which way it goes is as good as random.
void settle_pair(std::vector<std::int16_t>& keys, std::vector<FaceRecord>& faces, int l) {
  const std::int16_t first_key = keys[l], second_key = keys[l + 1];
  const std::uint64_t first_face = face_word(faces[l]), second_face = face_word(faces[l + 1]);
  const bool exchange = !(first_key < second_key);
  keys[l] = exchange ? second_key : first_key;
  keys[l + 1] = exchange ? first_key : second_key;
  faces[l] = face_of_word(exchange ? second_face : first_face);
  faces[l + 1] = face_of_word(exchange ? first_face : second_face);
}

}  // namespace

void sort_faces_plain(Engine& engine, int lo, int hi) {
  auto& keys = engine.depth_keys;
  auto& faces = engine.mesh.faces;
  // The parts of a partition are disjoint, so taking them from a stack instead of recursing, and
  // settling the two-position ones as soon as they appear, gives the same permutation without
  // depending on the call stack's depth.
  auto& pending = engine.sort_stack;
  pending.clear();
  auto add_part = [&](int l, int h) {
    if (h - l == 1)
      settle_pair(keys, faces, l);
    else
      pending.emplace_back(l, h);
  };
  add_part(lo, hi);
  while (!pending.empty()) {
    const auto [l, h] = pending.back();
    pending.pop_back();
    const std::int16_t pivot = keys[(l + h) / 2];
    int i = l, j = h;
    do {
      while (keys[i] < pivot) ++i;
      while (pivot < keys[j]) --j;
      if (i <= j) {
        std::swap(faces[i], faces[j]);
        std::swap(keys[i], keys[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (i < h) add_part(i, h);
    if (l < j) add_part(l, j);
  }
}


namespace {

// Parts of three and four positions are settled from a table. The plain form's permutation of a
// part depends only on how its keys compare with one another, so the table holds, for every
// outcome of comparing each pair of keys (less, equal, greater), where the plain form takes each
// key; the plain form fills it at compile time. Settling by table spares the small parts the
// partition's branches, whose way is as good as random there.
constexpr int small_part_limit = 4;
constexpr int small_outcomes = 729;  // 3 to the power of the 6 pairs of four keys

// A part of three reads its last key in the missing place, so that the index is taken
// over all six pairs alike; each part length has a table of its own.
constexpr int outcome(int first, int second) { return (first > second) + (first >= second); }
template <typename Key>
constexpr int outcome_index(const Key (&key)[small_part_limit]) {
  return outcome(key[0], key[1]) + 3 * outcome(key[0], key[2]) + 9 * outcome(key[0], key[3]) +
         27 * outcome(key[1], key[2]) + 81 * outcome(key[1], key[3]) + 243 * outcome(key[2], key[3]);
}

struct SmallPart {
  int key[small_part_limit], source[small_part_limit];
};

// The plain form of the partition on a part's own keys, moving each position's source with it:
// what fills the tables below at compile time, on a SmallPart or a PlainPart.
template <typename Part>
constexpr void sort_small_part_plainly(Part& part, int lo, int hi) {
  const int pivot = part.key[(lo + hi) / 2];
  int i = lo, j = hi;
  do {
    while (part.key[i] < pivot) ++i;
    while (pivot < part.key[j]) --j;
    if (i <= j) {
      std::swap(part.key[i], part.key[j]);
      std::swap(part.source[i], part.source[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) sort_small_part_plainly(part, lo, j);
  if (i < hi) sort_small_part_plainly(part, i, hi);
}

// Entries by part length (3 or 4) and outcome index: two bits a position, the position whose key
// and record end up there; positions past the part repeat the last one's, so that a settle can
// write all four without a branch.
using SmallPartTable = std::array<std::array<std::uint8_t, small_outcomes>, 2>;

constexpr SmallPartTable build_small_part_table() {
  SmallPartTable table{};
  for (int n = 3; n <= small_part_limit; ++n) {
    int combinations = 1;
    for (int k = 0; k < n; ++k) combinations *= n;
    for (int code = 0; code < combinations; ++code) {
      SmallPart part{};
      for (int k = 0, rest = code; k < n; ++k, rest /= n) part.key[k] = rest % n, part.source[k] = k;
      int padded[small_part_limit];
      for (int k = 0; k < small_part_limit; ++k) padded[k] = part.key[std::min(k, n - 1)];
      sort_small_part_plainly(part, 0, n - 1);
      int entry = 0;
      for (int k = 0; k < small_part_limit; ++k) entry |= part.source[std::min(k, n - 1)] << (2 * k);
      table[n - 3][outcome_index(padded)] = static_cast<std::uint8_t>(entry);
    }
  }
  return table;
}

constexpr SmallPartTable small_part_table = build_small_part_table();

// Positions l..l+n-1, n 3 or 4.
void settle_small_part(std::vector<std::int16_t>& keys, std::vector<FaceRecord>& faces, int l, int n) {
  std::int16_t key[small_part_limit];
  std::uint64_t face[small_part_limit];
  for (int k = 0; k < small_part_limit; ++k) {
    const int from = l + std::min(k, n - 1);
    key[k] = keys[from];
    face[k] = face_word(faces[from]);
  }
  const int entry = small_part_table[static_cast<std::size_t>(n - 3)][outcome_index(key)];
  for (int k = small_part_limit - 1; k >= 0; --k) {
    const int to = l + std::min(k, n - 1), from = (entry >> (2 * k)) & 3;
    keys[to] = key[from];
    faces[to] = face_of_word(face[from]);
  }
}

// A part whose keys are all equal is settled at once: every position stops both scans, so each
// partition reverses the part and splits it at its middle, and the whole sort of it comes to one
// permutation for each length. The plain form works those out at compile time for the lengths
// up to a word of marks; a pose's parts are mostly runs of equal keys by the time they are that
// short (a third of the unsorted parts of the surface set turning, and most of a still pose's).
constexpr int equal_part_limit = 64;

// The n records from faces[l] as words, for a part settled from a table. Copied one word a record,
// the loop is compiled to a string move (rep movsq), slow to start on a part this short: a sixth
// of the sort's time went there. Where the records after the part may be read, whole blocks of
// eight go across instead.
template <std::size_t Capacity>
void copy_part_words(const std::vector<FaceRecord>& faces, int l, int n, std::uint64_t (&words)[Capacity]) {
  static_assert(Capacity % 8 == 0);
  const auto first = static_cast<std::size_t>(l);
  const std::size_t blocks = std::min(Capacity / 8, static_cast<std::size_t>(n + 7) / 8);
  if (first + 8 * blocks <= faces.size()) {
    for (std::size_t b = 0; b < blocks; ++b) std::memcpy(words + 8 * b, faces.data() + first + 8 * b, 64);
    return;
  }
  for (int k = 0; k < n; ++k) words[k] = face_word(faces[first + static_cast<std::size_t>(k)]);
}

struct PlainPart {
  int key[equal_part_limit], source[equal_part_limit];
};

// Length n's entries start at n(n-1)/2: for each position, the position whose record ends up there.
using EqualPartTable = std::array<std::uint8_t, equal_part_limit * (equal_part_limit + 1) / 2>;

constexpr std::size_t equal_part_start(int n) { return static_cast<std::size_t>(n * (n - 1) / 2); }

constexpr EqualPartTable build_equal_part_table() {
  EqualPartTable table{};
  for (int n = 1; n <= equal_part_limit; ++n) {
    PlainPart part{};
    for (int k = 0; k < n; ++k) part.source[k] = k;
    sort_small_part_plainly(part, 0, n - 1);
    for (int k = 0; k < n; ++k)
      table[equal_part_start(n) + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(part.source[k]);
  }
  return table;
}

constexpr EqualPartTable equal_part_table = build_equal_part_table();

// Positions l..l+n-1, n at most equal_part_limit, all of one key (which therefore stays put).
void settle_equal_part(std::vector<FaceRecord>& faces, int l, int n) {
  std::uint64_t face[equal_part_limit];
  copy_part_words(faces, l, n, face);
  const std::uint8_t* source = equal_part_table.data() + equal_part_start(n);
  for (int k = 0; k < n; ++k) faces[l + k] = face_of_word(face[source[k]]);
}

// Parts of up to eight positions whose keys are in order (most short parts, turning or not) are
// settled from a third table: the plain form's permutation of them depends only on where a key is
// less than the next, and their keys stay where they are.
constexpr int ordered_part_limit = 8;

// Length n's entries start at 2^(n-1) - 2, one for each n - 1 bits of where the keys rise: three
// bits a position, the position whose record ends up there.
using OrderedPartTable = std::array<std::uint32_t, (1 << ordered_part_limit) - 2>;

constexpr std::size_t ordered_part_start(int n) { return (std::size_t{1} << (n - 1)) - 2; }

constexpr OrderedPartTable build_ordered_part_table() {
  OrderedPartTable table{};
  for (int n = 2; n <= ordered_part_limit; ++n) {
    for (unsigned rises = 0; rises < 1u << (n - 1); ++rises) {
      PlainPart part{};
      for (int k = 0; k < n; ++k) {
        part.key[k] = k == 0 ? 0 : part.key[k - 1] + static_cast<int>(rises >> (k - 1) & 1);
        part.source[k] = k;
      }
      sort_small_part_plainly(part, 0, n - 1);
      std::uint32_t entry = 0;
      for (int k = 0; k < n; ++k) entry |= static_cast<std::uint32_t>(part.source[k]) << (3 * k);
      table[ordered_part_start(n) + rises] = entry;
    }
  }
  return table;
}

constexpr OrderedPartTable ordered_part_table = build_ordered_part_table();

// Where the n keys from keys[0] (n 2..8) rise and fall: bit r for keys[r] against keys[r + 1].
// readable says how many keys from keys[0] may be read (the part's own and any after it).
struct Steps {
  unsigned rises, falls;
};

Steps steps_of(const std::int16_t* keys, int n, int readable) {
#if defined(__SSE2__)
  if (readable > ordered_part_limit) {
    const unsigned within = (1u << (n - 1)) - 1;
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + 1));
    const auto bits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_packs_epi16(_mm_cmplt_epi16(here, next), _mm_cmpgt_epi16(here, next))));
    return {bits & within, bits >> 8 & within};
  }
#else
  static_cast<void>(readable);
#endif
  Steps steps{0, 0};
  for (int r = 0; r + 1 < n; ++r) {
    steps.rises |= static_cast<unsigned>(keys[r] < keys[r + 1]) << r;
    steps.falls |= static_cast<unsigned>(keys[r] > keys[r + 1]) << r;
  }
  return steps;
}

// Whether the n keys from keys[0] are in order: eight neighbours at a time where SSE2 has them.
bool keys_in_order(const std::int16_t* keys, int n) {
  int r = 0;
#if defined(__SSE2__)
  for (; r + 8 < n; r += 8) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + r));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + r + 1));
    if (_mm_movemask_epi8(_mm_cmpgt_epi16(here, next)) != 0) return false;
  }
#endif
  for (; r + 1 < n; ++r)
    if (keys[r] > keys[r + 1]) return false;
  return true;
}

// Positions l..l+n-1, n 2..8, keys in order and rising where rises says.
void settle_ordered_part(std::vector<FaceRecord>& faces, int l, int n, unsigned rises) {
  std::uint64_t face[ordered_part_limit];
  copy_part_words(faces, l, n, face);
  const std::uint32_t entry = ordered_part_table[ordered_part_start(n) + rises];
  for (int k = 0; k < n; ++k) faces[l + k] = face_of_word(face[entry >> (3 * k) & 7]);
}

// One partition of positions l..h about the key at their middle, with the plain form's exact
// result, but without its hard-to-predict scan branches. The plain form's left scan stops at the
// positions whose key is at least the pivot, in increasing order, and its right scan at those
// whose key is at most the pivot, in decreasing order; the k-th stops of the two are exchanged as
// long as they have not crossed. Both lists can be read off the keys as they are before any
// exchange (no position is exchanged twice before the scans cross), so they are marked first,
// one bit a position, and the exchanges then follow from the marks alone. Where the scans cross,
// the plain form's last scans run into positions already exchanged, which stop them at once: the
// first position past the last exchange on either side (a position exchanged with itself is
// stepped over by both).
struct Marks {
  std::uint64_t* at_least;  // bit r of word r / 64: key at l + r >= pivot; bit n set as well
  std::uint64_t* at_most;   // bit r of word r / 64 + 1: key at l + r <= pivot; word 0 marks r = -1
};

// Bits b of the two marks for the count (1..64) keys from keys[0]; keys past the count are left
// unmarked.
struct WordMarks {
  std::uint64_t at_least, at_most;
};

WordMarks mark_word_plainly(const std::int16_t* keys, int count, std::int16_t pivot) {
  WordMarks m{0, 0};
  for (int b = 0; b < count; ++b) {
    m.at_least |= static_cast<std::uint64_t>(keys[b] >= pivot) << b;
    m.at_most |= static_cast<std::uint64_t>(keys[b] <= pivot) << b;
  }
  return m;
}

#if defined(__SSE2__)
// Sixteen keys at a time; readable says how many keys from keys[0] may be read (the part's own
// and any after it), so a word near the end of the array is marked plainly. Each key less the
// pivot, saturated to 16 and then to 8 bits, keeps its sign and whether it is zero, so the sign
// bits of sixteen of them are the one mark and one compare gives the other.
WordMarks mark_word(const std::int16_t* keys, int count, int readable, std::int16_t pivot) {
  if (readable < 64) return mark_word_plainly(keys, count, pivot);
  // Most parts that fit in a word fit in sixteen positions.
  const int groups = count <= 16 ? 1 : 4;
  const __m128i pivots = _mm_set1_epi16(pivot);
  std::uint64_t below = 0, above = 0;
  for (int g = 0; g < groups; ++g) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + g * 16));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + g * 16 + 8));
    const __m128i sides = _mm_packs_epi16(_mm_subs_epi16(first, pivots), _mm_subs_epi16(second, pivots));
    const auto lt = static_cast<std::uint32_t>(_mm_movemask_epi8(sides));
    const auto gt = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(sides, _mm_setzero_si128())));
    below |= static_cast<std::uint64_t>(lt) << (g * 16);
    above |= static_cast<std::uint64_t>(gt) << (g * 16);
  }
  const std::uint64_t counted = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
  return {~below & counted, ~above & counted};
}
#else
WordMarks mark_word(const std::int16_t* keys, int count, int, std::int16_t pivot) {
  return mark_word_plainly(keys, count, pivot);
}
#endif

// The marks of keys[0..n-1] (readable from keys[0]: see mark_word).
void mark_keys(const std::int16_t* keys, int n, int readable, std::int16_t pivot, Marks marks) {
  for (int w = 0; w * 64 < n; ++w) {
    const WordMarks m = mark_word(keys + w * 64, std::min(64, n - w * 64), readable - w * 64, pivot);
    marks.at_least[w] = m.at_least;
    marks.at_most[w + 1] = m.at_most;
  }
  if (n % 64 == 0) marks.at_least[n / 64] = 0;
  marks.at_least[n / 64] |= std::uint64_t{1} << (n % 64);
  marks.at_most[0] = std::uint64_t{1} << 63;
}

// The partition's two parts: l..j and i..h.
struct Split {
  int i, j;
};

// What a part settled whole leaves to sort: nothing on either side.
Split settled(int l, int h) { return {h + 1, l - 1}; }

// The walks below count bits with the compilers' builtins rather than std::countr_zero and
// std::countl_zero: the words they are given are never zero, and the standard forms pay for
// that case on every call.

// The exchange of the keys and records at positions a and b from key and face.
void exchange(std::int16_t* key, FaceRecord* face, long a, long b) {
  const std::uint64_t face_a = face_word(face[a]), face_b = face_word(face[b]);
  face[a] = face_of_word(face_b), face[b] = face_of_word(face_a);
  const std::int16_t key_a = key[a], key_b = key[b];
  key[a] = key_b, key[b] = key_a;
}

// Where the scans of a part that fits in one word stop: the same walk as below, in two words.
Split partition_in_word(std::vector<std::int16_t>& keys, std::vector<FaceRecord>& faces, int l, int h) {
  const int n = h - l + 1;
  const WordMarks m = mark_word(keys.data() + l, n, static_cast<int>(keys.size()) - l, keys[(l + h) / 2]);
  if ((m.at_least & m.at_most) == (std::uint64_t{1} << n) - 1) {  // every key is the pivot
    settle_equal_part(faces, l, n);
    return settled(l, h);
  }
  std::uint64_t left = m.at_least | std::uint64_t{1} << n;  // bit r: position r, and n past the end
  std::uint64_t right = m.at_most << 1 | 1;                 // bit r + 1: position r, and -1 before
  // Most of a frame's exchanges are made here, so the loop works on the part's own pointers and
  // clears the right scan's stop by the bit it already has.
  std::int16_t* const key = keys.data() + l;
  FaceRecord* const face = faces.data() + l;
  long last_left = -1, last_right = n;
  for (;;) {
    const unsigned long a = static_cast<unsigned>(__builtin_ctzll(left));
    const unsigned top = 63 ^ static_cast<unsigned>(__builtin_clzll(right));  // the stop's bit
    const long b = static_cast<long>(top) - 1;
    if (static_cast<long>(a) > b) {
      const long stepped_over = last_left == last_right;
      return {l + static_cast<int>(std::min(static_cast<long>(a), last_right + stepped_over)),
              l + static_cast<int>(std::max(b, last_left - stepped_over))};
    }
    exchange(key, face, static_cast<long>(a), b);
    last_left = static_cast<long>(a), last_right = b;
    left &= left - 1;
    right ^= std::uint64_t{1} << top;
  }
}

Split partition(std::vector<std::int16_t>& keys, std::vector<FaceRecord>& faces, int l, int h, Marks marks) {
  const int n = h - l + 1;
  if (n < 64) return partition_in_word(keys, faces, l, h);
  mark_keys(keys.data() + l, n, static_cast<int>(keys.size()) - l, keys[(l + h) / 2], marks);
  int left_word = 0, right_word = (n - 1) / 64 + 1;
  std::uint64_t left = marks.at_least[left_word], right = marks.at_most[right_word];
  // The next stop of each scan, relative to l; the marks past both ends make them stop at n and -1.
  auto next_left = [&] {
    while (left == 0) left = marks.at_least[++left_word];
    const int r = left_word * 64 + __builtin_ctzll(left);
    left &= left - 1;
    return r;
  };
  auto next_right = [&] {
    while (right == 0) right = marks.at_most[--right_word];
    const int bit = 63 - __builtin_clzll(right);
    right &= ~(std::uint64_t{1} << bit);
    return (right_word - 1) * 64 + bit;
  };
  int last_left = -1, last_right = n;  // the last exchange, at first one past both ends
  int a = next_left(), b = next_right();
  std::int16_t* const key = keys.data() + l;
  FaceRecord* const face = faces.data() + l;
  while (a <= b) {
    exchange(key, face, a, b);
    last_left = a, last_right = b;
    a = next_left(), b = next_right();
  }
  const int stepped_over = last_left == last_right;
  return {l + std::min(a, last_right + stepped_over), l + std::max(b, last_left - stepped_over)};
}

// Where the run of keys equal to the key starts and ends among the n keys in order from
// keys[0], both found in one halving without a branch on the keys.
struct Run {
  int first, last;
};

Run equal_run(const std::int16_t* keys, int n, std::int16_t key) {
  // below ends on the last key under the key, up_to on the last key not over it (or on keys[0]).
  const std::int16_t *below = keys, *up_to = keys;
  while (n > 1) {
    const int half = n / 2;
    below = below[half] < key ? below + half : below;
    up_to = up_to[half] <= key ? up_to + half : up_to;
    n -= half;
  }
  return {static_cast<int>(below - keys) + (*below < key), static_cast<int>(up_to - keys) + (*up_to <= key) - 1};
}

// A partition of positions l..h whose keys are already in order. Every key at least the pivot
// then lies from the first of the pivot's equal keys on, and every key at most the pivot up to
// the last of them, so the scans' stops pair off that run of equal keys from both ends: the run's
// records are reversed, its keys stay as they are, and the parts that follow are in order too.
Split partition_in_order(const std::vector<std::int16_t>& keys, std::vector<FaceRecord>& faces, int l, int h) {
  if (keys[l] == keys[h] && h - l < equal_part_limit) {
    settle_equal_part(faces, l, h - l + 1);
    return settled(l, h);
  }
  const Run run = equal_run(keys.data() + l, h - l + 1, keys[(l + h) / 2]);
  const int s = l + run.first, e = l + run.last;
  std::reverse(faces.begin() + s, faces.begin() + e + 1);
  // An odd run exchanges its middle with itself, and both scans step over it.
  const int length = e - s + 1;
  return {s + (length + 1) / 2, s + length / 2 - 1};
}

}  // namespace

void sort_faces(Engine& engine, int lo, int hi) {
  if (hi <= lo) return;  // the plain form leaves one position, or none, as it is
  auto& keys = engine.depth_keys;
  auto& faces = engine.mesh.faces;
  auto& marks = engine.sort_marks;
  const std::size_t words = static_cast<std::size_t>(hi - lo + 1) / 64 + 2;
  if (marks.size() < 2 * words) marks.resize(2 * words);
  const Marks part_marks{marks.data(), marks.data() + words};
  // As in the plain form, parts come from a stack; each knows whether its keys are in order,
  // which a part in order passes on to its own parts (its keys do not move). The parts are
  // disjoint, so the order they are taken in does not matter: a partition goes on with its lower
  // part at once and leaves only the upper one on the stack.
  auto& pending = engine.sort_parts;
  pending.clear();
  // Settles a short part at once; false for a part still to be partitioned.
  auto settle = [&](int l, int h, bool in_order) {
    const int n = h - l + 1;
    if (n == 2) {
      settle_pair(keys, faces, l);
      return true;
    }
    // A short part not known to be in order is looked at only where the table of all outcomes
    // does not reach: there, whether it is in order is as good as random.
    if (n <= small_part_limit && !in_order) {
      settle_small_part(keys, faces, l, n);
      return true;
    }
    if (n <= ordered_part_limit) {
      const Steps steps = steps_of(keys.data() + l, n, static_cast<int>(keys.size()) - l);
      if (steps.falls == 0) {
        settle_ordered_part(faces, l, n, steps.rises);
        return true;
      }
    }
    return false;
  };
  SortPart part{lo, hi, keys_in_order(keys.data() + lo, hi - lo + 1)};
  if (settle(part.lo, part.hi, part.in_order)) return;
  for (;;) {
    const int l = part.lo, h = part.hi;
    const Split split =
        part.in_order ? partition_in_order(keys, faces, l, h) : partition(keys, faces, l, h, part_marks);
    if (split.i < h && !settle(split.i, h, part.in_order)) pending.push_back({split.i, h, part.in_order});
    if (l < split.j && !settle(l, split.j, part.in_order)) {
      part.hi = split.j;
      continue;
    }
    if (pending.empty()) return;
    part = pending.back();
    pending.pop_back();
  }
}

}  // namespace engine
