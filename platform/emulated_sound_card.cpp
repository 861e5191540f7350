/*
 * Port accesses get a time that never runs backwards before they reach the card; collecting sound
 * uses the caller's time as it is and leaves last_access_ alone.
 */
#include "platform/emulated_sound_card.h"

namespace platform {

MachineTime EmulatedSoundCard::read_time(MachineTime t) {
  // With last_access_ at 100, reads at 100 and then 40 reach the card as 101 and 102.
  last_access_ = t > last_access_ ? t : last_access_ + 1;
  return last_access_;
}

MachineTime EmulatedSoundCard::write_time(MachineTime t) {
  last_access_ = t > last_access_ ? t : last_access_;
  return last_access_;
}

void EmulatedSoundCard::write8(std::uint16_t offset, std::uint8_t value, MachineTime t) {
  std::lock_guard lock(mutex_);
  card_.write8(offset, value, write_time(t));
}

void EmulatedSoundCard::write16(std::uint16_t offset, std::uint16_t value, MachineTime t) {
  std::lock_guard lock(mutex_);
  card_.write16(offset, value, write_time(t));
}

std::uint8_t EmulatedSoundCard::read8(std::uint16_t offset, MachineTime t) {
  std::lock_guard lock(mutex_);
  return card_.read8(offset, read_time(t));
}

std::uint16_t EmulatedSoundCard::read16(std::uint16_t offset, MachineTime t) {
  std::lock_guard lock(mutex_);
  // Both bytes share one read_time step, so a 16-bit read costs one clock.
  return card_.read16(offset, read_time(t));
}

std::size_t EmulatedSoundCard::take_output_until(MachineTime t, std::vector<std::int16_t>& pcm) {
  std::lock_guard lock(mutex_);
  // Polling reads can push the card past t; then nothing runs, but output already made is still
  // taken.
  card_.advance_to(t);
  return card_.take_output(pcm);
}

}  // namespace platform
