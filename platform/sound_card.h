// The sound card behind its I/O ports, as the machine core reaches it: offsets from the card's
// base port, each access stamped with the machine time at which it happens.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace platform {

class SoundCardPorts {
 public:
  virtual ~SoundCardPorts() = default;
  virtual void write8(std::uint16_t offset, std::uint8_t value, MachineTime t) = 0;
  virtual void write16(std::uint16_t offset, std::uint16_t value, MachineTime t) = 0;
  virtual std::uint8_t read8(std::uint16_t offset, MachineTime t) = 0;
  virtual std::uint16_t read16(std::uint16_t offset, MachineTime t) = 0;
};

// The span of ports a card answers, from its base.
inline constexpr std::uint16_t sound_card_port_span = 0x110;

// "ULTRASND=2d0,..." (the digit d then "0,") gives the base port 0x200 + 16 d; 0 when the
// block has no such setting.
std::uint16_t sound_card_base_port(const std::vector<std::uint8_t>& environment_block);

}  // namespace platform
