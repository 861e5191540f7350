#include "platform/gf1/voice.h"

#include <algorithm>

namespace platform::gf1 {

std::int32_t sample_at(const std::uint8_t* memory, std::uint8_t control, std::uint32_t address) {
  if ((control & voice_16bit) == 0) return static_cast<std::int8_t>(memory[address & address_mask]) * 256;
  const std::uint32_t byte = (((address & 0x1FFFF) << 1) | (address & 0xC0000)) & address_mask;
  return static_cast<std::int16_t>(memory[byte] | (memory[(byte + 1) & address_mask] << 8));
}

std::int32_t interpolated_sample(const Voice& v, const std::uint8_t* memory) {
  const std::uint32_t address = v.position >> fraction_bits;
  const std::int32_t fraction = static_cast<std::int32_t>(v.position & ((1u << fraction_bits) - 1));
  const std::int32_t here = sample_at(memory, v.control, address);
  std::int32_t next = 0;
  if (address + 1 != v.end >> fraction_bits) {
    next = sample_at(memory, v.control, address + 1);
  } else if (v.control & voice_loop) {
    next = sample_at(memory, v.control, v.loop_start >> fraction_bits);
  }
  return (here * 512 + (next - here) * fraction) >> 8;
}

namespace {

// Where a forward move that went to `p`, at or past the end, comes to rest.
std::int64_t past_end(Voice& v, std::int64_t p) {
  const std::int64_t start = v.loop_start;
  const std::int64_t end = v.end;
  if ((v.control & voice_loop) == 0) {
    v.control |= voice_stopped;
    return end;
  }
  if (v.control & voice_ping_pong) {
    v.control |= voice_backward;
    // The end itself is outside the loop: a move that lands on it turns just short of it.
    const std::int64_t back = std::min(end - (p - end), end - 1);
    return back < start ? start : back;  // a loop shorter than one step rests at its start
  }
  const std::int64_t length = end - start;
  return length <= 0 ? start : start + (p - end) % length;
}

// Where a backward move that went to `p`, below the loop start, comes to rest.
std::int64_t before_start(Voice& v, std::int64_t p) {
  const std::int64_t start = v.loop_start;
  const std::int64_t end = v.end;
  if ((v.control & voice_loop) == 0) {
    v.control |= voice_stopped;
    return start;
  }
  if (v.control & voice_ping_pong) {
    v.control &= static_cast<std::uint8_t>(~voice_backward);
    const std::int64_t forward = start + (start - p);
    return forward >= end ? start : forward;
  }
  const std::int64_t length = end - start;
  return length <= 0 ? start : end - (start - p) % length;
}

}  // namespace

void advance_position(Voice& v) {
  const std::int64_t step = step_of(v);
  std::int64_t p = v.position;
  if (v.control & voice_backward) {
    p -= step;
    if (p < static_cast<std::int64_t>(v.loop_start)) p = before_start(v, p);
  } else {
    p += step;
    if (p >= static_cast<std::int64_t>(v.end)) p = past_end(v, p);
  }
  v.position = static_cast<std::uint32_t>(p) & position_mask;
}

namespace {

std::int32_t lower_bound_of(const Voice& v) { return v.ramp_start << 8; }
std::int32_t upper_bound_of(const Voice& v) { return v.ramp_end << 8; }

bool beyond_bound(const Voice& v) {
  return (v.ramp_control & ramp_down) ? v.volume <= lower_bound_of(v) : v.volume >= upper_bound_of(v);
}

void bound_reached(Voice& v) {
  if ((v.ramp_control & ramp_loop) == 0) {
    v.ramp_control |= ramp_stopped;
  } else if (v.ramp_control & ramp_bounce) {
    v.ramp_control ^= ramp_down;
  } else {
    const bool down = v.ramp_control & ramp_down;
    v.volume = static_cast<std::uint16_t>(down ? upper_bound_of(v) : lower_bound_of(v));
  }
}

}  // namespace

void advance_ramp(Voice& v) {
  if (++v.ramp_count < ramp_period(v.ramp_rate)) return;
  v.ramp_count = 0;
  if (beyond_bound(v)) {
    bound_reached(v);
    return;
  }
  const std::int32_t step = (v.ramp_rate & 0x3F) << 4;  // 12-bit volume units, above the fraction
  std::int32_t volume = v.volume;
  bool reached = false;
  if (v.ramp_control & ramp_down) {
    volume -= step;
    if (volume <= lower_bound_of(v)) volume = lower_bound_of(v), reached = true;
  } else {
    volume += step;
    if (volume >= upper_bound_of(v)) volume = upper_bound_of(v), reached = true;
  }
  v.volume = static_cast<std::uint16_t>(volume);
  if (reached) bound_reached(v);
}

void write_ramp_control(Voice& v, std::uint8_t value) {
  const bool was_ramping = is_ramping(v);
  v.ramp_control = value;
  if (!is_ramping(v)) return;
  if (!was_ramping) v.ramp_count = 0;
  // Without this a fast ramp down of a silent voice would run until the volume wrapped round,
  // and a driver waiting for it would wait for ever.
  if ((value & ramp_loop) == 0 && beyond_bound(v)) v.ramp_control |= ramp_stopped;
}

}  // namespace platform::gf1
