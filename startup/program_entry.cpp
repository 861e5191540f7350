#include "startup/program_entry.h"

#include <cstring>
#include <limits>

#include "startup/scene_runner.h"

namespace startup {

namespace {

constexpr std::uint8_t make_code_y = 0x15;
constexpr std::uint8_t make_code_n = 0x31;
constexpr std::uint32_t flags_iopl_nt = 0x7000;
constexpr std::uint32_t flags_alignment_check = 1u << 18;
constexpr std::uint16_t equipment_coprocessor = 0x0002;

struct MemoryTier {
  std::uint32_t frame_bytes;
  const char* warning;
};

constexpr MemoryTier svga_tiers[] = {
    {307200, "    \xFE Not Enough Memory For SVGA.\n\r$"},
    {480000, "    \xFE Not Enough Memory For SVGA 800x600x256c.\n\r$"},
    {786432, "    \xFE Not Enough Memory For SVGA 1024x768x256c.\n\r$"},
    {1310720, "    \xFE Not Enough Memory For SVGA 1024x1280x256c.\n\r$"},
};

[[noreturn]] void refuse(platform::Machine& m, const char* message) {
  m.dos_print(production_line);
  m.dos_print(message);
  m.dos_exit(0);
}

// Step 2: wait for Y or N on the keyboard port; N takes the keystroke and ends the program.
void ask_about_windows(platform::Machine& m) {
  m.dos_print(windows_prompt);
  if (!m.keyboard_can_answer()) {
    m.dos_print("Y (no keyboard to answer)\n\r$");
    return;
  }
  for (;;) {
    const std::uint8_t code = m.keyboard_port();
    if (code == make_code_y) return;
    if (code == make_code_n) {
      m.bios_read_key();
      m.dos_exit(0);
    }
    m.idle();
  }
}

std::uint32_t measure_available_memory(platform::Machine& m) {
  const platform::Allocation probe = m.alloc_block(memory_probe_bytes, "memory probe");
  if (!probe) return probe.largest_free;
  m.free_last_block();
  return memory_probe_bytes;
}

// Step 7: the fatal minimum, then at most one warning for the first SVGA frame that does not fit.
void check_memory_tiers(platform::Machine& m, std::uint32_t available) {
  if (available < base_memory_need + 64000) {
    m.dos_print("    \xFE Not Enough Memory.\n\r$");
    m.dos_exit(0);
  }
  const std::uint32_t spare = available - base_memory_need;
  for (const MemoryTier& tier : svga_tiers) {
    if (tier.frame_bytes <= spare) continue;
    m.dos_print(tier.warning);
    m.dos_print("    \xFE Press a Key To continue ...$");
    if (m.keyboard_can_answer()) {
      m.bios_read_key();
      m.dos_print("\n\r$");
    } else {
      m.dos_print(" (no keyboard to answer: going on)\n\r$");
    }
    return;
  }
}

}  // namespace

bool scan_for_windows(const std::vector<std::uint8_t>& block) {
  // The strings run up to the empty one; the program's path after it is not part of the search.
  std::size_t end = 0;
  while (end < block.size() && block[end] != 0) {
    while (end < block.size() && block[end] != 0) ++end;
    ++end;
  }
  static constexpr char needle[] = "windir=";
  const std::size_t n = sizeof needle - 1;
  for (std::size_t i = 0; i + n <= end && i + n <= block.size(); ++i)
    if (std::memcmp(block.data() + i, needle, n) == 0) return true;
  return false;
}

bool processor_is_486(platform::Machine& m) {
  // A 386 or earlier cannot set the I/O privilege and nested-task bits from here, nor the
  // alignment-check flag, which came with the 486.
  return m.probe_flags(flags_iopl_nt) != 0 && m.probe_flags(flags_alignment_check) != 0;
}

bool coprocessor_is_387(platform::Machine& m) {
  m.coprocessor_reset();
  if ((m.bios_equipment_word() & equipment_coprocessor) == 0) return false;
  // A working coprocessor compares a value equal to itself and tells -infinity from +infinity.
  volatile float value = 2.0546875f;
  if (!(value == value)) return false;
  volatile float infinity = std::numeric_limits<float>::infinity();
  volatile float negated = -infinity;
  return negated != infinity;
}

void program_entry(Demo& demo) {
  platform::Machine& m = demo.machine;
  try {
    if (scan_for_windows(m.environment_block())) ask_about_windows(m);
    if (!processor_is_486(m)) refuse(m, "    \xFE This Demo require a 80486.\n\r$");
    if (!coprocessor_is_387(m)) refuse(m, "    \xFE This Demo require a 80387 or emulator.\n\r$");
    if (m.setup_memory_kb() < minimum_extended_kb) refuse(m, "    \xFE This Demo require 4 Mbytes of memory.\n\r$");
    check_memory_tiers(m, measure_available_memory(m));
  } catch (const platform::StopRequest&) {
    // Closed or stopped at a prompt: the same way out as from anywhere later.
    shutdown(demo);
  }
  m.dos_print(production_line);
  run_scenes(demo);
}

}  // namespace startup
