// A small in-memory machine for unit tests: a DAC, video memory for each mode, a LIFO arena,
// files from a map and a retrace counter; fatal_error and dos_exit throw ProgramExit as in the
// hosts. Everything a test sets up or inspects is a public member; nothing here reads the outside
// world or a clock.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/arena.h"
#include "platform/machine.h"

namespace test_support {

class FakeMachine : public platform::Machine {
 public:
  static constexpr std::size_t vga_window_bytes = 65536;
  static constexpr std::size_t bank_bytes = 65536;

  explicit FakeMachine(std::uint32_t arena_bytes = 16u << 20) : arena(arena_bytes) {}

  // --- Memory and files ---
  platform::Arena arena;
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;  // load_file's names

  // --- Video ---
  std::uint16_t video_mode = platform::text_mode_3;  // BIOS mode, or the VESA number once set
  std::set<std::uint16_t> missing_vesa_modes;         // modes this adapter lacks
  std::uint16_t bank = 0;
  bool window_open = false;
  // "bios 0x13", "vesa 0x101", "open", "close", "bank 0", in the order the program made them.
  std::vector<std::string> video_calls;
  // Memory at 0xA0000: the screen of mode 0x13 (64000 bytes shown, the rest off screen).
  std::vector<std::uint8_t> vga_window = std::vector<std::uint8_t>(vga_window_bytes);
  // The frame memory of the current VESA mode: whole 64 KB banks, then one spare bank that a
  // correct program never writes, so that tests can see an overrun.
  std::vector<std::uint8_t> svga_frame;

  // --- DAC ---
  std::array<std::uint8_t, 768> dac{};
  std::uint32_t dac_write_calls = 0;

  // --- Retrace and waiting ---
  std::uint64_t retraces = 0;
  std::function<void()> on_retrace;  // runs at the start of every retrace the program waits for
  std::function<void()> on_idle;     // without one, idle() is a test fault: nothing would change
  std::uint64_t busy_wait_iterations = 0;

  // --- Console, ending, trace ---
  std::string console;     // dos_print and dos_print_char, "$" dropped
  std::string fatal_text;  // the last fatal_error text, "$" dropped
  std::vector<std::string> trace_lines;

  // --- Keyboard, mouse, interrupts, timer ---
  bool key_capture = false;
  std::uint8_t key = 0;            // last_key
  std::uint8_t keyboard_data = 0;  // port 0x60
  std::deque<std::uint16_t> bios_keys;
  bool can_answer = false;
  bool mouse_installed = true;
  bool pointer_shown = false;
  platform::MouseReading mouse;
  std::map<int, platform::IrqHandler> irq_handlers;
  bool interrupts_enabled = true;
  std::uint8_t timer_control = 0;
  std::uint16_t timer_divisor = 0;
  std::uint32_t end_of_interrupts = 0;

  // --- Machine facts and the sound card's ports ---
  std::uint16_t equipment_word = 0x0002;  // coprocessor installed
  std::uint32_t coprocessor_resets = 0;
  std::uint16_t memory_kb = 15360;        // a 16 MB machine
  std::vector<std::uint8_t> environment;
  struct PortWrite {
    std::uint16_t port;
    std::uint16_t value;
  };
  std::vector<PortWrite> port_writes;

  // The picture on the screen now: mode 0x13's 64000 bytes or the VESA frame, rows from the top.
  std::uint16_t screen_width() const { return mode_size(video_mode).first; }
  std::uint16_t screen_height() const { return mode_size(video_mode).second; }
  const std::uint8_t* screen() const { return is_vesa(video_mode) ? svga_frame.data() : vga_window.data(); }
  // Every byte behind the screen, the bytes past the picture included.
  std::vector<std::uint8_t>& screen_memory() { return is_vesa(video_mode) ? svga_frame : vga_window; }

  void add_file(std::string name, std::vector<std::uint8_t> bytes) { files[std::move(name)] = std::move(bytes); }

  // --- platform::Machine ---
  void dos_print(std::string_view dollar_text) override { console += until_dollar(dollar_text); }
  void dos_print_char(std::uint8_t c) override { console += static_cast<char>(c); }

  platform::Allocation alloc_block(std::uint32_t bytes, std::string_view label) override {
    return arena.allocate(bytes, label);
  }
  std::uint8_t* alloc_required(std::uint32_t bytes, std::string_view label) override {
    const platform::Allocation block = arena.allocate(bytes, label);
    if (!block)
      fatal_error("Not enough memory for " + std::string(label) + ": " + std::to_string(bytes) +
                  " bytes asked, largest free block " + std::to_string(block.largest_free) + "$");
    return block.data;
  }
  void free_last_block() override {
    if (!arena.release_last()) fatal_error("free_last_block with no block held$");
  }

  platform::LoadedFile load_file(std::string_view name) override {
    const auto found = files.find(name);
    if (found == files.end()) fatal_error("    \xFE File Not Found : " + upper(name) + "\n\r$");
    const std::vector<std::uint8_t>& bytes = found->second;
    const platform::Allocation block = arena.allocate(static_cast<std::uint32_t>(bytes.size()), name);
    if (!block) fatal_error("    \xFE File Not Found : " + upper(name) + "\n\r$");
    if (!bytes.empty()) std::memcpy(block.data, bytes.data(), bytes.size());
    trace("load file=" + std::string(name) + " bytes=" + std::to_string(bytes.size()));
    return platform::LoadedFile{block.data, static_cast<std::uint32_t>(bytes.size())};
  }

  platform::IrqHandler get_irq_handler(int irq) override { return irq_handlers[irq]; }
  void set_irq_handler(int irq, platform::IrqHandler handler) override { irq_handlers[irq] = handler; }
  void disable_interrupts() override { interrupts_enabled = false; }
  void enable_interrupts() override { interrupts_enabled = true; }
  void program_timer(std::uint8_t control_word, std::uint16_t divisor) override {
    timer_control = control_word;
    timer_divisor = divisor;
  }
  void end_of_interrupt() override { ++end_of_interrupts; }

  void enable_key_capture() override { key_capture = true; }
  std::uint8_t last_key() const override { return key; }
  void set_last_key(std::uint8_t code) override { key = code; }
  std::uint8_t keyboard_port() override { return keyboard_data; }
  std::uint16_t bios_read_key() override {
    if (bios_keys.empty()) throw std::logic_error("bios_read_key with no key queued: the program would wait for ever");
    const std::uint16_t k = bios_keys.front();
    bios_keys.pop_front();
    return k;
  }
  bool keyboard_can_answer() override { return can_answer; }

  void bios_set_mode(std::uint8_t mode) override {
    video_calls.push_back("bios " + hex(mode));
    video_mode = mode;
    std::fill(vga_window.begin(), vga_window.end(), 0);
  }
  void bios_set_cursor(std::uint8_t, std::uint8_t) override {}
  bool vesa_set_mode(std::uint16_t mode) override {
    video_calls.push_back("vesa " + hex(mode));
    if (!is_vesa(mode) || missing_vesa_modes.count(mode) != 0) return false;
    video_mode = mode;
    bank = 0;
    const std::size_t frame = std::size_t{mode_size(mode).first} * mode_size(mode).second;
    svga_frame.assign((frame + bank_bytes - 1) / bank_bytes * bank_bytes + bank_bytes, 0);
    return true;
  }
  void vesa_set_bank(std::uint16_t new_bank) override {
    video_calls.push_back("bank " + std::to_string(new_bank));
    bank = new_bank;
  }
  std::uint8_t* open_video_window() override {
    video_calls.push_back("open");
    if (!is_vesa(video_mode)) return nullptr;
    window_open = true;
    return svga_frame.data();
  }
  void close_video_window() override {
    video_calls.push_back("close");
    window_open = false;
  }
  std::uint8_t* vga_memory() override {
    return is_vesa(video_mode) ? svga_frame.data() + std::size_t{bank} * bank_bytes : vga_window.data();
  }
  // Alternates in and out of the retrace on every read, so that a polling loop ends.
  std::uint8_t input_status() override {
    status_in_retrace_ = !status_in_retrace_;
    return status_in_retrace_ ? platform::input_status_retrace : 0;
  }
  void wait_retrace_start() override {
    ++retraces;
    if (on_retrace) on_retrace();
  }

  void dac_write(std::uint8_t first_entry, const std::uint8_t* rgb, std::size_t entries) override {
    ++dac_write_calls;
    // As in the hardware, the index wraps from entry 255 to 0 and each component keeps 6 bits.
    for (std::size_t i = 0; i < entries * 3; ++i) dac[(first_entry * 3u + i) % dac.size()] = rgb[i] & 63;
  }
  void dac_read(std::uint8_t first_entry, std::uint8_t* rgb, std::size_t entries) override {
    for (std::size_t i = 0; i < entries * 3; ++i) rgb[i] = dac[(first_entry * 3u + i) % dac.size()];
  }

  std::uint16_t mouse_reset() override { return mouse_installed ? 0xFFFF : 0; }
  void mouse_show() override { pointer_shown = true; }
  void mouse_hide() override { pointer_shown = false; }
  platform::MouseReading mouse_read() override { return mouse; }

  std::uint16_t bios_equipment_word() override { return equipment_word; }
  void coprocessor_reset() override { ++coprocessor_resets; }
  std::uint16_t setup_memory_kb() override { return memory_kb; }
  std::uint32_t probe_flags(std::uint32_t bits) override { return bits; }
  const std::vector<std::uint8_t>& environment_block() override { return environment; }

  void port_out8(std::uint16_t port, std::uint8_t value) override { port_writes.push_back({port, value}); }
  void port_out16(std::uint16_t port, std::uint16_t value) override { port_writes.push_back({port, value}); }
  std::uint8_t port_in8(std::uint16_t) override { return 0xFF; }
  std::uint16_t port_in16(std::uint16_t) override { return 0xFFFF; }

  void idle() override {
    if (!on_idle) throw std::logic_error("idle() with nothing set to change: the program would wait for ever");
    on_idle();
  }
  void busy_wait(std::uint32_t iterations) override { busy_wait_iterations += iterations; }

  void trace(std::string_view event_and_fields) override { trace_lines.emplace_back(event_and_fields); }
  void trace_blocks() override { trace("blocks list=" + arena.describe()); }
  platform::MachineTime now() const override { return platform::retrace_edge(retraces); }

 protected:
  // fatal_error ends the program after this, with exit code 1, as in the hosts.
  void show_fatal_error(std::string_view dollar_text) override {
    fatal_text = until_dollar(dollar_text);
    video_mode = platform::text_mode_3;
  }

 private:
  static bool is_vesa(std::uint16_t mode) { return mode == 0x101 || mode == 0x103 || mode == 0x105 || mode == 0x107; }
  static std::pair<std::uint16_t, std::uint16_t> mode_size(std::uint16_t mode) {
    switch (mode) {
      case platform::vga_mode_13: return {320, 200};
      case 0x101: return {640, 480};
      case 0x103: return {800, 600};
      case 0x105: return {1024, 768};
      case 0x107: return {1280, 1024};
      default: return {0, 0};  // text mode
    }
  }
  static std::string until_dollar(std::string_view text) { return std::string(text.substr(0, text.find('$'))); }
  static std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
  }
  static std::string hex(unsigned value) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    do {
      out.insert(out.begin(), digits[value % 16]);
      value /= 16;
    } while (value != 0);
    return "0x" + out;
  }

  bool status_in_retrace_ = false;
};

}  // namespace test_support
