// A machine that passes every call on to another and writes down the calls that change state,
// so that a test can check their order.
#pragma once

#include <string>
#include <vector>

#include "platform/machine.h"

namespace test_support {

// Where a call is noted, the note comes before the inner call, so an allocation or mode change
// that fails, or a call that does not come back, is still in the list. The list is not a full log:
// port writes, bank switches, set_last_key, single characters and cursor moves, among others, are
// passed on without a note. A missing entry for one of those proves nothing.
class RecordingMachine : public platform::Machine {
 public:
  // The inner machine is not owned and has to outlive this object, which holds only a reference to
  // it.
  explicit RecordingMachine(platform::Machine& inner) : inner_(inner) {}
  // Oldest call first. Nothing here empties it, so a test interested in one stretch has to clear
  // it or remember where the stretch began. Tests can match these strings, so their wording is
  // part of the interface.
  std::vector<std::string> calls;

  // The note stops before the "$" that ends a DOS string; without one, find gives npos and substr
  // keeps the whole text. The inner machine gets the text uncut.
  void dos_print(std::string_view t) override { note("dos_print " + std::string(t.substr(0, t.find('$')))); inner_.dos_print(t); }
  void dos_print_char(std::uint8_t c) override { inner_.dos_print_char(c); }
  // The label is noted but not the size, so a block that changes size leaves the recorded order as
  // it was.
  platform::Allocation alloc_block(std::uint32_t b, std::string_view l) override { note("alloc_block " + std::string(l)); return inner_.alloc_block(b, l); }
  std::uint8_t* alloc_required(std::uint32_t b, std::string_view l) override { note("alloc_required " + std::string(l)); return inner_.alloc_required(b, l); }
  void free_last_block() override { note("free_last_block"); inner_.free_last_block(); }
  platform::LoadedFile load_file(std::string_view n) override { note("load_file " + std::string(n)); return inner_.load_file(n); }
  platform::IrqHandler get_irq_handler(int irq) override { return inner_.get_irq_handler(irq); }
  void set_irq_handler(int irq, platform::IrqHandler h) override { note("set_irq_handler"); inner_.set_irq_handler(irq, h); }
  void disable_interrupts() override { note("disable_interrupts"); inner_.disable_interrupts(); }
  void enable_interrupts() override { note("enable_interrupts"); inner_.enable_interrupts(); }
  // to_string turns the 8-bit value into a number, where appending it directly would add a
  // character: 0 and 1000 give "program_timer 0 1000".
  void program_timer(std::uint8_t c, std::uint16_t d) override { note("program_timer " + std::to_string(c) + " " + std::to_string(d)); inner_.program_timer(c, d); }
  void end_of_interrupt() override { inner_.end_of_interrupt(); }
  void enable_key_capture() override { note("enable_key_capture"); inner_.enable_key_capture(); }
  std::uint8_t last_key() const override { return inner_.last_key(); }
  void set_last_key(std::uint8_t c) override { inner_.set_last_key(c); }
  std::uint8_t keyboard_port() override { return inner_.keyboard_port(); }
  std::uint16_t bios_read_key() override { note("bios_read_key"); return inner_.bios_read_key(); }
  bool keyboard_can_answer() override { return inner_.keyboard_can_answer(); }
  // Modes are written in decimal, here and for VESA: 0x13 appears as "bios_set_mode 19".
  void bios_set_mode(std::uint8_t m) override { note("bios_set_mode " + std::to_string(m)); inner_.bios_set_mode(m); }
  void bios_set_cursor(std::uint8_t r, std::uint8_t c) override { inner_.bios_set_cursor(r, c); }
  bool vesa_set_mode(std::uint16_t m) override { note("vesa_set_mode " + std::to_string(m)); return inner_.vesa_set_mode(m); }
  void vesa_set_bank(std::uint16_t b) override { inner_.vesa_set_bank(b); }
  std::uint8_t* open_video_window() override { note("open_video_window"); return inner_.open_video_window(); }
  void close_video_window() override { note("close_video_window"); inner_.close_video_window(); }
  std::uint8_t* vga_memory() override { return inner_.vga_memory(); }
  std::uint8_t input_status() override { return inner_.input_status(); }
  void wait_retrace_start() override { inner_.wait_retrace_start(); }
  // Only the first entry and the count are noted, not the colours: a write of 256 entries from 0
  // gives "dac_write 0 256".
  void dac_write(std::uint8_t f, const std::uint8_t* rgb, std::size_t n) override {
    note("dac_write " + std::to_string(f) + " " + std::to_string(n));
    inner_.dac_write(f, rgb, n);
  }
  void dac_read(std::uint8_t f, std::uint8_t* rgb, std::size_t n) override { inner_.dac_read(f, rgb, n); }
  std::uint16_t mouse_reset() override { return inner_.mouse_reset(); }
  void mouse_show() override { inner_.mouse_show(); }
  void mouse_hide() override { inner_.mouse_hide(); }
  platform::MouseReading mouse_read() override { return inner_.mouse_read(); }
  std::uint16_t bios_equipment_word() override { return inner_.bios_equipment_word(); }
  void coprocessor_reset() override { inner_.coprocessor_reset(); }
  std::uint16_t setup_memory_kb() override { return inner_.setup_memory_kb(); }
  std::uint32_t probe_flags(std::uint32_t bits) override { return inner_.probe_flags(bits); }
  // Hands out the inner machine's own vector, so the reference is good only as long as that
  // machine keeps it.
  const std::vector<std::uint8_t>& environment_block() override { return inner_.environment_block(); }
  void port_out8(std::uint16_t p, std::uint8_t v) override { inner_.port_out8(p, v); }
  void port_out16(std::uint16_t p, std::uint16_t v) override { inner_.port_out16(p, v); }
  std::uint8_t port_in8(std::uint16_t p) override { return inner_.port_in8(p); }
  std::uint16_t port_in16(std::uint16_t p) override { return inner_.port_in16(p); }
  void idle() override { inner_.idle(); }
  void idle_for_input(std::string_view waiting_for) override { inner_.idle_for_input(waiting_for); }
  void busy_wait(std::uint32_t n) override { inner_.busy_wait(n); }
  void trace(std::string_view e) override { inner_.trace(e); }
  void trace_blocks() override { inner_.trace_blocks(); }
  // There is no clock here: time is the inner machine's, and recording adds nothing to it.
  platform::MachineTime now() const override { return inner_.now(); }

 protected:
  // Passes the error to the inner machine's fatal_error, not to this same hook, so that machine
  // handles it by its own full path. The text is not kept in the list.
  void show_fatal_error(std::string_view t) override {
    note("fatal_error");
    inner_.fatal_error(t);
  }

 private:
  void note(std::string call) { calls.push_back(std::move(call)); }
  platform::Machine& inner_;
};

}  // namespace test_support
