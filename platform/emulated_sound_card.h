// The software card behind the machine's sound ports, shared between the thread that plays the
// music (the timer's) and the one that collects its sound: one lock around every call.
#pragma once

#include <mutex>
#include <vector>

#include "platform/gf1/card.h"
#include "platform/sound_card.h"

namespace platform {

class EmulatedSoundCard final : public SoundCardPorts {
 public:
  explicit EmulatedSoundCard(gf1::CardOptions options = {}) : card_(options) {}

  void write8(std::uint16_t offset, std::uint8_t value, MachineTime t) override;
  void write16(std::uint16_t offset, std::uint16_t value, MachineTime t) override;
  std::uint8_t read8(std::uint16_t offset, MachineTime t) override;
  std::uint16_t read16(std::uint16_t offset, MachineTime t) override;

  // Runs the card up to t and appends the 44100 Hz stereo frames made so far; returns how many.
  std::size_t take_output_until(MachineTime t, std::vector<std::int16_t>& pcm);

 private:
  // A read takes one clock of the bus: a driver that polls the card in a loop (waiting for a
  // ramp) sees the card's time move on, as on a real bus, even where the host's clock stands
  // still. Writes cost nothing, so a sample upload does not push the card ahead of the music.
  MachineTime read_time(MachineTime t);
  MachineTime write_time(MachineTime t);

  std::mutex mutex_;
  gf1::Card card_;
  MachineTime last_access_ = 0;
};

}  // namespace platform
