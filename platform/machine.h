// The machine the demo runs on: the DOS extender's operations and the devices the demo touches,
// as one interface. Everything outside platform/ reaches the outside world only through it, so the
// headless host can run the same demo to the same bytes every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/part_runner.h"

namespace platform {

// Machine time counts the interval timer's input clocks since the program started.
using MachineTime = std::uint64_t;
inline constexpr std::uint32_t pit_clock_hz = 1193181;
inline constexpr std::uint32_t retrace_hz = 70;

// The k-th vertical retrace starts at floor(pit_clock_hz * k / 70).
constexpr MachineTime retrace_edge(std::uint64_t k) { return pit_clock_hz * k / retrace_hz; }

// An interrupt handler: a plain entry point and the data it works on.
struct IrqHandler {
  void (*entry)(void* context) = nullptr;
  void* context = nullptr;
  friend bool operator==(const IrqHandler&, const IrqHandler&) = default;
};

// Mouse driver function 3: buttons (bit 0 left, bit 1 right) and the pointer in the mode's pixels.
struct MouseReading {
  std::uint16_t buttons = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
};

// The answer of alloc_block: a block, or a refusal with the largest free block in bytes.
struct Allocation {
  std::uint8_t* data = nullptr;
  std::uint32_t largest_free = 0;
  explicit operator bool() const { return data != nullptr; }
};

// A loaded file: one new block holding the whole (unpacked) file.
struct LoadedFile {
  std::uint8_t* data = nullptr;
  std::uint32_t bytes = 0;
};

// Thrown by dos_exit and fatal_error; the host catches it at the top of the demo's flow, tears
// down and returns the code from main. Demo code never catches it.
struct ProgramExit {
  int code;
};

// Thrown by the waiting calls (idle, retrace, busy-wait, key waits) when the host wants the
// program to end through its normal shutdown: --until reached, the window closed, SIGINT or
// SIGTERM. The demo's runner catches it and shuts down; it is thrown once.
struct StopRequest {};

// Video BIOS modes the demo sets through interrupt 0x10.
inline constexpr std::uint8_t text_mode_3 = 0x03;
inline constexpr std::uint8_t vga_mode_13 = 0x13;

// Input status register 1 (port 0x3DA): bit 3 is set during the vertical retrace.
inline constexpr std::uint8_t input_status_retrace = 0x08;

class Machine {
 public:
  virtual ~Machine() = default;

  // --- Console (DOS functions 9, 2 and 0x4C). Texts end with "$", which is not printed. ---
  virtual void dos_print(std::string_view dollar_text) = 0;
  virtual void dos_print_char(std::uint8_t c) = 0;
  [[noreturn]] void dos_exit(int code) { throw ProgramExit{code}; }
  // Back to text mode, print the text, end with exit code 1.
  [[noreturn]] void fatal_error(std::string_view dollar_text) {
    show_fatal_error(dollar_text);
    throw ProgramExit{1};
  }

  // --- Memory: one last-in, first-out arena; sizes round up to 4096 bytes. ---
  // The label names the block in the trace (a file name or a buffer's name).
  virtual Allocation alloc_block(std::uint32_t bytes, std::string_view label) = 0;
  // For blocks the program goes on to use: a refusal ends the program through fatal_error with a
  // message naming the buffer, the size asked for and the largest free block.
  virtual std::uint8_t* alloc_required(std::uint32_t bytes, std::string_view label) = 0;
  // Releases the most recent block still held; with none held it is a program fault that stops.
  virtual void free_last_block() = 0;

  // --- Files: by name from the appended archive (or the data folder). Never returns on failure. ---
  virtual LoadedFile load_file(std::string_view name) = 0;

  // --- Interrupts. IRQ 0 is the timer; disable/enable are the processor's interrupt flag. ---
  virtual IrqHandler get_irq_handler(int irq) = 0;
  virtual void set_irq_handler(int irq, IrqHandler handler) = 0;
  virtual void disable_interrupts() = 0;
  virtual void enable_interrupts() = 0;
  // Interval timer channel 0: control word (port 0x43) and divisor (port 0x40; 0 means 65536).
  virtual void program_timer(std::uint8_t control_word, std::uint16_t divisor) = 0;
  // The system's end-of-interrupt (port 0x20, value 0x20).
  virtual void end_of_interrupt() = 0;

  // --- Keyboard. ---
  virtual void enable_key_capture() = 0;
  virtual std::uint8_t last_key() const = 0;
  virtual void set_last_key(std::uint8_t code) = 0;
  // The keyboard controller's data port 0x60: the last set-1 code, releases with bit 7 set.
  virtual std::uint8_t keyboard_port() = 0;
  // BIOS keyboard service 0: takes the next keystroke out of the BIOS buffer (waits for one).
  virtual std::uint16_t bios_read_key() = 0;
  // Whether anyone can press a key: false when nothing (window, terminal or script) can answer,
  // so that prompts assume their default instead of waiting for ever.
  virtual bool keyboard_can_answer() = 0;

  // --- Video. ---
  virtual void bios_set_mode(std::uint8_t mode) = 0;
  virtual void bios_set_cursor(std::uint8_t row, std::uint8_t column) = 0;
  // A VESA 256-colour mode (0x101, 0x103, 0x105, 0x107); bank 0 is selected. False if unknown.
  virtual bool vesa_set_mode(std::uint16_t mode) = 0;
  virtual void vesa_set_bank(std::uint16_t bank) = 0;
  // Linear access to the whole SVGA frame of the current mode; nullptr when no SVGA mode is set.
  virtual std::uint8_t* open_video_window() = 0;
  virtual void close_video_window() = 0;
  // VGA graphics memory at 0xA0000: the 64 KB window (bank 0 of an SVGA mode).
  virtual std::uint8_t* vga_memory() = 0;
  // Input status register 1 (port 0x3DA).
  virtual std::uint8_t input_status() = 0;
  // Returns at the start of the next vertical retrace (as polling bit 3 off, then on, would).
  virtual void wait_retrace_start() = 0;

  // --- DAC: 256 entries of 6-bit red, green, blue, read and written from an index. ---
  virtual void dac_write(std::uint8_t first_entry, const std::uint8_t* rgb, std::size_t entries) = 0;
  virtual void dac_read(std::uint8_t first_entry, std::uint8_t* rgb, std::size_t entries) = 0;

  // --- Mouse driver (interrupt 0x33, functions 0 to 3). ---
  virtual std::uint16_t mouse_reset() = 0;  // 0xFFFF when a mouse is installed
  virtual void mouse_show() = 0;
  virtual void mouse_hide() = 0;
  virtual MouseReading mouse_read() = 0;

  // --- Machine facts. ---
  // BIOS equipment word (interrupt 0x11); bit 1: coprocessor installed.
  virtual std::uint16_t bios_equipment_word() = 0;
  // Writes to the coprocessor ports 0xF0 and 0xF1.
  virtual void coprocessor_reset() = 0;
  // KB of memory above 1 MB from the setup memory (CMOS registers 0x30, 0x31).
  virtual std::uint16_t setup_memory_kb() = 0;
  // Toggles the given bits of the processor's flags, reads them back, restores them, and returns
  // the bits that changed (a processor that cannot change a bit returns it as 0).
  virtual std::uint32_t probe_flags(std::uint32_t bits) = 0;
  // The DOS environment block: zero-terminated strings, an empty one, the word 1, the program path.
  virtual const std::vector<std::uint8_t>& environment_block() = 0;

  // --- Sound card ports (absolute port numbers; ports outside the card read 0xFF). ---
  virtual void port_out8(std::uint16_t port, std::uint8_t value) = 0;
  virtual void port_out16(std::uint16_t port, std::uint16_t value) = 0;
  virtual std::uint8_t port_in8(std::uint16_t port) = 0;
  virtual std::uint16_t port_in16(std::uint16_t port) = 0;

  // --- Waiting. Demo code never spins: a polling loop calls idle() between its polls. ---
  // Nothing to do until something changes: the next tick, retrace edge or input.
  virtual void idle() = 0;
  // idle() in a wait that only input can end (the start menu, the free-memory pause);
  // waiting_for says what for, in a few words. A host that knows no input can come any more
  // ends the run instead of waiting for ever.
  virtual void idle_for_input(std::string_view waiting_for) {
    static_cast<void>(waiting_for);
    idle();
  }
  // A counted busy-wait of the original program, given a duration by the host.
  virtual void busy_wait(std::uint32_t iterations) = 0;

  // --- Drawing on several cores. ---
  // Runs the parts of a frame's work (rows to draw, bytes to copy) on the host's worker threads.
  // A host without workers keeps this one, which runs them in turn on the calling thread.
  virtual PartRunner& part_runner() {
    static SerialRunner one_thread;  // holds no state
    return one_thread;
  }

  // --- Trace: one line per event, "<event> key=value ..."; the host adds the machine time. ---
  virtual void trace(std::string_view event_and_fields) = 0;
  // A "blocks list=label:bytes,..." line with the blocks held, oldest first.
  virtual void trace_blocks() = 0;
  // Machine time now, for the trace and the hosts' own bookkeeping only: demo code paces itself
  // on interrupts and retraces, never on this.
  virtual MachineTime now() const = 0;

 protected:
  // Text mode, then the message of a fatal error.
  virtual void show_fatal_error(std::string_view dollar_text) = 0;
};

// Interrupts off for a scope: they come back on however the scope is left.
class InterruptsOff {
 public:
  explicit InterruptsOff(Machine& machine) : machine_(machine) { machine_.disable_interrupts(); }
  ~InterruptsOff() { machine_.enable_interrupts(); }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  Machine& machine_;
};

}  // namespace platform
