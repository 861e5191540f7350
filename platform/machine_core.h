// What both hosts share: the arena, the files, the console and text screen, the video memory and
// the DAC, the keyboard and mouse state, the interrupt table, the environment and the trace. A host
// adds time: how waiting passes, when the timer interrupt runs, and what the user sees and hears.
#pragma once

#include <array>
#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/arena.h"
#include "platform/archive/file_source.h"
#include "platform/emulated_sound_card.h"
#include "platform/host_facts.h"
#include "platform/input_script.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "platform/sound_card.h"
#include "platform/text_screen.h"

namespace platform {

// What the screen shows at one instant: the mode's picture as palette indices and the DAC.
struct ScreenSnapshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height DAC entries
  std::array<std::uint8_t, 768> dac{};
  bool pointer_shown = false;
  int pointer_x = 0, pointer_y = 0;  // in the picture's pixels
  bool text_mode = false;            // the 80x25 text screen, drawn into 640x400
};

// The picture of a snapshot through its DAC, 0x00RRGGBB per pixel, with the mouse pointer drawn.
void compose_screen(const ScreenSnapshot& snapshot, std::vector<std::uint32_t>& out);
// The same into rows `pitch` pixels apart (a texture's memory, say).
void compose_screen(const ScreenSnapshot& snapshot, std::uint32_t* out, std::size_t pitch);

// Runs the demo's flow on the machine and gives the code it ended with: a ProgramExit's, or 0 for
// a return or a StopRequest that no runner caught (the flow ended before its runner began).
int run_to_exit_code(const std::function<void(Machine&)>& program, Machine& machine);

// Video memory sizes and the modes a host offers.
struct ModeSize {
  int width;
  int height;
};
bool vesa_mode_size(std::uint16_t mode, ModeSize& size);

// A counted busy-wait loop runs at about four million iterations a second, as on a fast 486.
inline constexpr std::uint64_t busy_wait_iterations_per_second = 4194304;
constexpr MachineTime busy_wait_duration(std::uint32_t iterations) {
  return iterations * std::uint64_t{pit_clock_hz} / busy_wait_iterations_per_second;
}

// A vertical retrace lasts two scan lines of the 449 of a 70 Hz frame.
inline constexpr MachineTime retrace_length = 76;

// The BIOS tick counter's handler, the one the program finds on IRQ 0 at start.
inline constexpr std::uint32_t dos_timer_divisor = 65536;

class MachineCore : public Machine {
 public:
  MachineCore(const Options& options, const HostFacts& facts);
  ~MachineCore() override;

  // Console.
  void dos_print(std::string_view dollar_text) override;
  void dos_print_char(std::uint8_t c) override;

  // Memory and files.
  Allocation alloc_block(std::uint32_t bytes, std::string_view label) override;
  std::uint8_t* alloc_required(std::uint32_t bytes, std::string_view label) override;
  void free_last_block() override;
  LoadedFile load_file(std::string_view name) override;

  // Interrupt table and timer settings (the host decides when interrupts run).
  IrqHandler get_irq_handler(int irq) override;
  void set_irq_handler(int irq, IrqHandler handler) override;
  void program_timer(std::uint8_t control_word, std::uint16_t divisor) override;
  void end_of_interrupt() override {}

  // Keyboard.
  void enable_key_capture() override;
  std::uint8_t last_key() const override { return last_key_.load(); }
  void set_last_key(std::uint8_t code) override { last_key_.store(code); }
  std::uint8_t keyboard_port() override { return keyboard_port_.load(); }
  std::uint16_t bios_read_key() override;

  // Video.
  void bios_set_mode(std::uint8_t mode) override;
  void bios_set_cursor(std::uint8_t row, std::uint8_t column) override;
  bool vesa_set_mode(std::uint16_t mode) override;
  void vesa_set_bank(std::uint16_t bank) override;
  std::uint8_t* open_video_window() override;
  void close_video_window() override;
  std::uint8_t* vga_memory() override;
  std::uint8_t input_status() override;
  void dac_write(std::uint8_t first_entry, const std::uint8_t* rgb, std::size_t entries) override;
  void dac_read(std::uint8_t first_entry, std::uint8_t* rgb, std::size_t entries) override;

  // Mouse.
  std::uint16_t mouse_reset() override;
  void mouse_show() override;
  void mouse_hide() override;
  MouseReading mouse_read() override;

  // Machine facts.
  std::uint16_t bios_equipment_word() override;
  void coprocessor_reset() override {}
  std::uint16_t setup_memory_kb() override { return setup_memory_kb_; }
  std::uint32_t probe_flags(std::uint32_t bits) override;
  const std::vector<std::uint8_t>& environment_block() override { return environment_; }

  // Sound card ports.
  void port_out8(std::uint16_t port, std::uint8_t value) override;
  void port_out16(std::uint16_t port, std::uint16_t value) override;
  std::uint8_t port_in8(std::uint16_t port) override;
  std::uint16_t port_in16(std::uint16_t port) override;

  // Trace.
  void trace(std::string_view event_and_fields) override;
  void trace_blocks() override;

  // For the hosts and for tests.
  const Arena& arena() const { return arena_; }
  const Options& options() const { return options_; }
  const std::string& console_output() const { return console_; }
  ScreenSnapshot snapshot() const;
  std::uint64_t bios_ticks() const { return bios_ticks_; }
  std::uint16_t current_mode() const { return mode_; }
  // Machine time of the retrace window that contains t, if any.
  static bool in_retrace(MachineTime t);
  // The outputs asked for that could not be written, one line each ("--wav FILE: reason"); a
  // run with any ends with exit status 1 once the demo has played to its end.
  std::vector<std::string> output_faults() const;

 protected:
  void show_fatal_error(std::string_view dollar_text) override;

  // Input, from whatever thread the host receives it on.
  void press_key(std::uint8_t scan_code, std::uint8_t ascii);
  void release_key(std::uint8_t scan_code);
  void move_pointer(int x, int y);
  // The host's own mouse buttons (bit 0 left, bit 1 right). A press stays latched until the
  // program has read it once, so a click shorter than the program's polling still counts; a
  // scripted click holds the left button on top of them.
  void press_mouse_button(std::uint16_t bit);
  void release_mouse_button(std::uint16_t bit);

  // Ends the terminal's line after text that a graphics mode drew, and flushes it: the hosts
  // call it whenever the program waits, so the text shows at once on a line of its own.
  void end_console_line();

  // Scripted input (--keys), the same in both hosts: every press, click, move and release due
  // at machine time t is applied, in order.
  void play_script_until(MachineTime t);
  // When the next scripted event or release falls due; the largest time when none is left.
  MachineTime next_script_time() const;
  // Whether a scripted key press is still to come.
  bool script_key_ahead() const;
  // Whether the script answers the start menu itself (a click or Escape).
  bool script_answers_menu() const;
  bool bios_key_waiting();
  // Answers the start menu with line n (1..5) as a click would, once the pointer shows.
  void answer_menu_with(int line);
  // A keystroke that no key press made: the answer assumed when nobody can press one.
  void inject_bios_key(std::uint16_t key);

  // The interval timer's period in machine clocks, and when it was last programmed.
  MachineTime timer_period() const { return timer_period_; }
  MachineTime timer_programmed_at() const { return timer_programmed_at_; }
  // Runs the IRQ 0 handler once (the host holds whatever makes it exclusive).
  void raise_timer_interrupt();
  // Once the program has ended, however it ended, its handlers are gone with it: IRQ 0 goes back
  // to the system's own handler.
  void restore_system_timer() { irq0_ = IrqHandler{&MachineCore::system_timer_handler, this}; }
  // Called when the program reprograms the timer, so the host can reschedule its ticks.
  virtual void timer_reprogrammed() {}
  // Called by bios_read_key while the BIOS buffer is empty (host waits for input).
  virtual void wait_for_key() = 0;

  // The card behind the ports, or nullptr when the environment announces none (--no-sound).
  EmulatedSoundCard* sound_card() { return sound_card_.get(); }
  // Notes that an output could not be written: the first fault of each option is kept, with a
  // count of the ones after it (a screenshot folder that takes none).
  void output_fault(const std::string& option, const std::string& line);
  // A --shots screenshot of the snapshot into --shot-dir; a failure is an output fault.
  void save_shot_of(const ScreenSnapshot& snapshot, MachineTime at);
  // Ends the trace with the exit code the run ends with and closes it; returns that code: 1 in
  // place of 0 when any output, the trace included, could not be written.
  int finish_trace(int exit_code);
  void set_program_path(const std::string& path);

  Options options_;

 private:
  static void system_timer_handler(void* self);
  void teletype(std::uint8_t c);
  void build_environment(const HostFacts& facts);
  bool is_card_port(std::uint16_t port) const;

  Arena arena_;
  archive::FileSource files_;
  HostFacts facts_;
  std::vector<std::uint8_t> environment_;
  std::uint16_t setup_memory_kb_ = 0;

  // Console and screen. The demo's thread writes them; snapshot() copies them for the host.
  mutable std::mutex screen_mutex_;
  std::string console_;  // everything printed, as UTF-8, for tests
  bool console_line_open_ = false;  // demo thread only: graphics-mode text left the line open
  TextScreen text_;
  std::uint16_t mode_ = text_mode_3;  // BIOS mode, or the VESA number (0x103 is not text mode 3)
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> video_;
  std::uint16_t bank_ = 0;
  bool window_open_ = false;
  std::array<std::uint8_t, 768> dac_{};

  // Keyboard and mouse.
  std::atomic<std::uint8_t> last_key_{0};
  std::atomic<std::uint8_t> keyboard_port_{0};
  std::atomic<bool> key_capture_{false};
  mutable std::mutex input_mutex_;
  std::deque<std::uint16_t> bios_keys_;
  int pointer_x_ = 0, pointer_y_ = 0;
  std::uint16_t buttons_ = 0;
  std::uint16_t host_buttons_ = 0;     // held now
  std::uint16_t latched_buttons_ = 0;  // pressed since the program last read the buttons
  bool scripted_button_ = false;

  struct ScriptRelease {
    MachineTime at;
    bool button;  // a click's button, else a key
    std::uint8_t scan_code;
  };
  std::vector<ScriptEvent> script_;
  std::size_t next_script_ = 0;
  std::vector<ScriptRelease> script_releases_;
  bool pointer_shown_ = false;
  bool resolution_click_pending_ = false;

  // Interrupts.
  IrqHandler irq0_{};
  MachineTime timer_period_ = dos_timer_divisor;
  MachineTime timer_programmed_at_ = 0;
  std::uint64_t bios_ticks_ = 0;

  std::unique_ptr<EmulatedSoundCard> sound_card_;
  SoundCardPorts* card_ = nullptr;
  std::uint16_t card_base_ = 0;

  std::mutex trace_mutex_;
  std::FILE* trace_ = nullptr;
  int trace_errno_ = 0;  // the first failed write's

  struct OutputFault {
    std::string option;
    std::string line;
    int more = 0;  // faults of the same option after the first
  };
  std::vector<OutputFault> output_faults_;
};

}  // namespace platform
