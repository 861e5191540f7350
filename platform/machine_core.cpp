/*
 * Emulates in ordinary memory the devices the demo talks to: console, screen, palette, timer,
 * keyboard, mouse and sound card ports. Input enters through press_key, move_pointer, the mouse
 * button calls or play_script_until, and the demo picks it up by polling or through the BIOS key
 * buffer. Pictures leave through snapshot, a copy that compose_screen turns into 32-bit pixels
 * without touching the machine again. Changes to the video memory's layout and the palette are
 * made under screen_mutex_, the BIOS keys and the mouse are kept under input_mutex_, and trace
 * lines are written under trace_mutex_.
 */
#include "platform/machine_core.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/cpu_probe.h"
#include "platform/default_palettes.h"
#include "platform/screen_shot.h"

namespace platform {

namespace {

constexpr std::uint16_t mouse_installed = 0xFFFF;
constexpr std::uint16_t equipment_base = 0x0021;  // a floppy and colour 80x25 video
constexpr std::uint16_t equipment_coprocessor = 0x0002;

// Where the mouse stands to answer the start menu with line n, as a click would.
constexpr int menu_line_rows[6] = {0, 88, 107, 128, 149, 170};

// Whole milliseconds, cut off and not rounded: 1193181 clocks give "1.000", while 596590 clocks,
// just short of half a second, give "0.499".
std::string seconds_text(MachineTime t) {
  const std::uint64_t ms = t * 1000 / pit_clock_hz;
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%03llu", static_cast<unsigned long long>(ms / 1000),
                static_cast<unsigned long long>(ms % 1000));
  return text;
}

// A text without a "$" is taken whole. The result points into the caller's text.
std::string_view until_dollar(std::string_view text) {
  const std::size_t dollar = text.find('$');
  return dollar == std::string_view::npos ? text : text.substr(0, dollar);
}

}  // namespace

// size is written only for a known mode, so a caller may use it only after true.
bool vesa_mode_size(std::uint16_t mode, ModeSize& size) {
  switch (mode) {
    case 0x101: size = {640, 480}; return true;
    case 0x103: size = {800, 600}; return true;
    case 0x105: size = {1024, 768}; return true;
    case 0x107: size = {1280, 1024}; return true;
    default: return false;
  }
}

// The arena takes its size from the memory option, else from a nonzero host value, else from the
// default. Start-up trouble leaves through ProgramExit, with code 2 for a malformed key script and
// code 1 for a trace file that cannot be opened or an archive error.
MachineCore::MachineCore(const Options& options, const HostFacts& facts)
    : options_(options),
      arena_(options.memory_bytes            ? *options.memory_bytes
             : facts.extender_memory_bytes ? facts.extender_memory_bytes
                                           : default_arena_bytes),
      facts_(facts) {
  // This comes before the sound card and the file source are set up, because both are looked up in
  // environment_.
  build_environment(facts);
  const std::uint64_t memory = options.memory_bytes ? *options.memory_bytes : facts.physical_memory_bytes;
  // With 16 MB this is 16384 - 1024 = 15360 KB. The comparison keeps the unsigned subtraction from
  // wrapping at 1 MB or less, and the result is capped below because it must fit 16 bits.
  const std::uint64_t kb_above_1mb = memory / 1024 > 1024 ? memory / 1024 - 1024 : 0;
  setup_memory_kb_ = static_cast<std::uint16_t>(std::min<std::uint64_t>(kb_above_1mb, 0xFFFF));
  std::string script_error;
  if (!parse_input_script(options.keys, script_, script_error)) {
    std::fprintf(stderr, "zephyra: %s\n", script_error.c_str());
    throw ProgramExit{2};
  }
  card_base_ = sound_card_base_port(environment_);
  // Base port 0 means the environment names no card. card_ is then not set here, and is_card_port
  // turns every access away while it stays null.
  if (card_base_ != 0) {
    gf1::CardOptions card;
    card.gain = options.sound_gain;
    sound_card_ = std::make_unique<EmulatedSoundCard>(card);
    card_ = sound_card_.get();
  }
  // The timer has a working handler from the start, so a program that saves the old handler and
  // puts it back later gets a callable one.
  irq0_ = IrqHandler{&MachineCore::system_timer_handler, this};
  width_ = 640;
  height_ = 400;
  video_.assign(65536, 0);
  default_text_palette(dac_.data());
  // Only 1 to 5 arm the click, which also keeps the later index into menu_line_rows inside the
  // table.
  resolution_click_pending_ = options.resolution >= 1 && options.resolution <= 5;
  if (!options.trace.empty() && (trace_ = std::fopen(options.trace.c_str(), "w")) == nullptr) {
    std::fprintf(stderr, "zephyra: cannot write --trace %s: %s\n", options.trace.c_str(), std::strerror(errno));
    throw ProgramExit{1};
  }
  // One line at a time, so that the trace can be followed while the demo runs and keeps every
  // line up to an abrupt end.
  if (trace_) std::setvbuf(trace_, nullptr, _IOLBF, 4096);
  std::string error;
  files_ = archive::FileSource::open(environment_, options.data_dir, error);
  if (!error.empty()) {
    // A damaged executable cannot run at all: say so before anything else happens.
    std::string text;
    // The message is in code page 437, ready for the emulated screen, so it is converted before it
    // goes to the terminal.
    for (char c : error) text += cp437_to_utf8(static_cast<std::uint8_t>(c));
    std::fprintf(stderr, "zephyra: %s\n", text.c_str());
    throw ProgramExit{1};
  }
}

// finish_trace sets trace_ to null after closing it, so the file is not closed a second time here.
MachineCore::~MachineCore() {
  if (trace_) std::fclose(trace_);
}

// Packs the host's strings into one DOS-style block. A host setting for the card wins over the
// default, and with sound off every such setting is removed. The single string "A=1" with sound
// off and the program path "P" becomes A=1, 0, 0, 1, 0, P, 0.
void MachineCore::build_environment(const HostFacts& facts) {
  std::vector<std::string> strings = facts.environment;
  const bool has_card = std::any_of(strings.begin(), strings.end(),
                                    [](const std::string& s) { return s.rfind("ULTRASND=", 0) == 0; });
  if (options_.sound && !has_card) strings.emplace_back(default_sound_card_setting);
  if (!options_.sound)
    strings.erase(std::remove_if(strings.begin(), strings.end(),
                                 [](const std::string& s) { return s.rfind("ULTRASND=", 0) == 0; }),
                  strings.end());
  environment_.clear();
  for (const std::string& s : strings) {
    if (s.empty()) continue;  // an empty string would end the block early
    environment_.insert(environment_.end(), s.begin(), s.end());
    environment_.push_back(0);
  }
  environment_.push_back(0);
  // DOS follows the strings with a count word (1) and the program's own path.
  environment_.push_back(1);
  environment_.push_back(0);
  environment_.insert(environment_.end(), facts.program_path.begin(), facts.program_path.end());
  environment_.push_back(0);
}

// --- Console ---

void MachineCore::dos_print(std::string_view dollar_text) {
  for (char c : until_dollar(dollar_text)) dos_print_char(static_cast<std::uint8_t>(c));
  std::fflush(stdout);
}

void MachineCore::dos_print_char(std::uint8_t c) {
  // The program ends lines with "\n\r"; the console gets plain "\n".
  if (c != '\r') {
    const char* utf8 = c == '\n' ? "\n" : cp437_to_utf8(c);
    if (options_.echo_console) std::fputs(utf8, stdout);
    // Text drawn in a graphics mode gets no line end from the program: the terminal's copy is
    // ended for it once the program waits (end_console_line).
    console_line_open_ = mode_ != text_mode_3 && c != '\n';
    // The lock ends with this block, before teletype runs, because teletype takes screen_mutex_
    // itself. A "\r" skips the block but still reaches teletype, since the emulated cursor needs
    // it.
    std::lock_guard lock(screen_mutex_);
    console_ += utf8;
  }
  teletype(c);
}

// Clearing the flag first means repeated calls add at most one line end. With the echo off, the
// flag is cleared and nothing is printed.
void MachineCore::end_console_line() {
  if (!console_line_open_) return;
  console_line_open_ = false;
  if (!options_.echo_console) return;
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

void MachineCore::teletype(std::uint8_t c) {
  std::lock_guard lock(screen_mutex_);
  if (mode_ == text_mode_3) {
    text_.put(c);
    return;
  }
  // In a graphics mode the BIOS draws 8x8 characters in colour 7 at its cursor.
  text_.put_graphics(c, GraphicsFrame{video_.data(), width_, height_}, 7);
}

void MachineCore::show_fatal_error(std::string_view dollar_text) {
  // The mode changes first; otherwise the message would be drawn into whatever graphics frame is
  // showing.
  bios_set_mode(text_mode_3);
  dos_print(dollar_text);
}

// --- Memory and files ---

Allocation MachineCore::alloc_block(std::uint32_t bytes, std::string_view label) {
  return arena_.allocate(bytes, label);
}

std::uint8_t* MachineCore::alloc_required(std::uint32_t bytes, std::string_view label) {
  const Allocation block = arena_.allocate(bytes, label);
  if (block) return block.data;
  const std::string message = "    \xFE Out of memory: " + std::string(label) + " needs " + std::to_string(bytes) +
                              " bytes, the largest free block is " + std::to_string(block.largest_free) +
                              " bytes.\n\r";
  // The label may hold a "$"; print it character by character so it cannot end the text early.
  bios_set_mode(text_mode_3);
  for (char c : message) dos_print_char(static_cast<std::uint8_t>(c));
  std::fflush(stdout);
  throw ProgramExit{1};
}

void MachineCore::free_last_block() {
  if (arena_.release_last()) return;
  // Releasing with nothing held would free another owner's memory: stop before anything is lost.
  std::fputs("zephyra: program fault: a block was released with none held\n", stderr);
  std::fflush(stderr);
  throw ProgramExit{1};
}

LoadedFile MachineCore::load_file(std::string_view name) {
  std::string error;
  const LoadedFile file = files_.load(name, arena_, error);
  // Success is judged by the error text staying empty, not by the returned pointer.
  if (!error.empty()) {
    bios_set_mode(text_mode_3);
    for (char c : error) dos_print_char(static_cast<std::uint8_t>(c));
    dos_print("\n\r$");
    throw ProgramExit{1};
  }
  trace("load file=" + std::string(name) + " bytes=" + std::to_string(file.bytes));
  return file;
}

// --- Interrupts ---

IrqHandler MachineCore::get_irq_handler(int irq) { return irq == 0 ? irq0_ : IrqHandler{}; }

// Only IRQ 0 is kept. A handler for another line is dropped, and get_irq_handler answers for those
// lines with an empty one.
void MachineCore::set_irq_handler(int irq, IrqHandler handler) {
  if (irq == 0) irq0_ = handler;
}

// The control word is ignored. The divisor becomes the period in timer clocks, so 11932 gives
// about 100 ticks a second. Period and start time are both stored before timer_reprogrammed is
// called, so that it finds the new values.
void MachineCore::program_timer(std::uint8_t, std::uint16_t divisor) {
  timer_period_ = divisor == 0 ? dos_timer_divisor : divisor;
  timer_programmed_at_ = now();
  timer_reprogrammed();
}

void MachineCore::raise_timer_interrupt() {
  // The copy keeps entry and context together as a pair, even if the handler installs another one
  // while it runs.
  const IrqHandler handler = irq0_;
  if (handler.entry) handler.entry(handler.context);
}

// IrqHandler holds a plain function pointer, so the object arrives as the context that the
// constructor stored beside it.
void MachineCore::system_timer_handler(void* self) { ++static_cast<MachineCore*>(self)->bios_ticks_; }

// --- Keyboard ---

void MachineCore::enable_key_capture() { key_capture_ = true; }

// One key press shows up in three places: the data port, last_key_ once capture is on, and the
// BIOS buffer. The buffer takes the scan code in the high byte and the character in the low one,
// so Enter is 0x1C0D. With 16 keys waiting, a further one is left out of the buffer but still
// reaches the other two.
void MachineCore::press_key(std::uint8_t scan_code, std::uint8_t ascii) {
  keyboard_port_ = scan_code;
  if (key_capture_) last_key_ = scan_code;
  {
    std::lock_guard lock(input_mutex_);
    if (bios_keys_.size() < 16) bios_keys_.push_back(static_cast<std::uint16_t>(scan_code << 8 | ascii));
  }
  trace("key code=" + std::to_string(scan_code));
}

// Enter's 0x1C becomes 0x9C on the port. last_key_ and the BIOS buffer keep the press.
void MachineCore::release_key(std::uint8_t scan_code) { keyboard_port_ = static_cast<std::uint8_t>(scan_code | 0x80); }

// Goes straight into the BIOS buffer: the port and last_key_ do not change, and the limit of 16
// keys does not apply.
void MachineCore::inject_bios_key(std::uint16_t key) {
  std::lock_guard lock(input_mutex_);
  bios_keys_.push_back(key);
}

bool MachineCore::bios_key_waiting() {
  std::lock_guard lock(input_mutex_);
  return !bios_keys_.empty();
}

std::uint16_t MachineCore::bios_read_key() {
  while (!bios_key_waiting()) wait_for_key();
  // The wait above runs without this lock, so that another thread can add a key meanwhile. Looking
  // and taking happen under separate locks, so only one thread may read keys this way.
  std::lock_guard lock(input_mutex_);
  const std::uint16_t key = bios_keys_.front();
  bios_keys_.pop_front();
  return key;
}

// --- Video ---

void MachineCore::bios_set_mode(std::uint8_t mode) {
  end_console_line();
  std::lock_guard lock(screen_mutex_);
  window_open_ = false;
  bank_ = 0;
  text_.clear();
  if (mode == vga_mode_13) {
    mode_ = vga_mode_13;
    width_ = 320;
    height_ = 200;
    video_.assign(65536, 0);
    dac_ = vga_mode_13_palette();
    return;
  }
  mode_ = text_mode_3;
  width_ = 640;
  height_ = 400;
  video_.assign(65536, 0);
  default_text_palette(dac_.data());
}

void MachineCore::bios_set_cursor(std::uint8_t row, std::uint8_t column) {
  std::lock_guard lock(screen_mutex_);
  text_.set_cursor(row, column);
}

// An unknown mode changes nothing. Mode 0x101 needs 640 * 480 = 307200 bytes, which rounds up to 5
// banks or 327680 bytes. Unlike bios_set_mode, this leaves the palette as it was.
bool MachineCore::vesa_set_mode(std::uint16_t mode) {
  ModeSize size{};
  if (!vesa_mode_size(mode, size)) return false;
  std::lock_guard lock(screen_mutex_);
  mode_ = mode;
  width_ = size.width;
  height_ = size.height;
  // Whole 64 KB banks, so that the bank window never reaches past the memory.
  video_.assign((static_cast<std::size_t>(size.width) * size.height + 65535) / 65536 * 65536, 0);
  bank_ = 0;
  text_.clear();
  return true;
}

void MachineCore::vesa_set_bank(std::uint16_t bank) {
  std::lock_guard lock(screen_mutex_);
  // A bank past the end is ignored and the old one stays, so the 64 KB behind vga_memory always
  // lie within video_. Mode 0x101 accepts banks 0 to 4.
  if (static_cast<std::size_t>(bank) * 65536 < video_.size()) bank_ = bank;
}

std::uint8_t* MachineCore::open_video_window() {
  std::lock_guard lock(screen_mutex_);
  if (mode_ == text_mode_3 || mode_ == vga_mode_13) return nullptr;
  window_open_ = true;
  return video_.data();
}

void MachineCore::close_video_window() {
  std::lock_guard lock(screen_mutex_);
  window_open_ = false;
}

std::uint8_t* MachineCore::vga_memory() {
  std::lock_guard lock(screen_mutex_);
  // The address is worked out for the bank selected now. After vesa_set_bank the caller has to ask
  // again, as a pointer it already holds does not move.
  return video_.data() + static_cast<std::size_t>(bank_) * 65536;
}

bool MachineCore::in_retrace(MachineTime t) {
  // The frame k runs from edge k to edge k + 1; its retrace is at its start.
  const std::uint64_t k = t * retrace_hz / pit_clock_hz;
  std::uint64_t edge = retrace_edge(k);
  if (edge > t) edge = retrace_edge(k - 1);
  // Edges are rounded down, so the division can land one frame early. At t = 17045, k comes out as
  // 0, yet edge 1 is floor(1193181 / 70) = 17045; this step moves on to it and the retrace is seen
  // from its first clock.
  if (retrace_edge(k + 1) <= t) edge = retrace_edge(k + 1);
  return t - edge < retrace_length;
}

std::uint8_t MachineCore::input_status() { return in_retrace(now()) ? input_status_retrace : 0; }

// rgb must hold three bytes for each entry. Two entries written from 255 fill bytes 765 to 767 and
// then 0 to 2.
void MachineCore::dac_write(std::uint8_t first_entry, const std::uint8_t* rgb, std::size_t entries) {
  std::lock_guard lock(screen_mutex_);
  // The DAC index wraps after entry 255; the data port keeps only 6 bits of each component.
  for (std::size_t i = 0; i < entries * 3; ++i) dac_[(first_entry * 3 + i) % 768] = rgb[i] & 63;
}

void MachineCore::dac_read(std::uint8_t first_entry, std::uint8_t* rgb, std::size_t entries) {
  std::lock_guard lock(screen_mutex_);
  for (std::size_t i = 0; i < entries * 3; ++i) rgb[i] = dac_[(first_entry * 3 + i) % 768];
}

// The two locks are taken one after the other, never nested, so no lock order arises. The pointer
// may therefore be slightly newer than the picture.
ScreenSnapshot MachineCore::snapshot() const {
  ScreenSnapshot s;
  {
    std::lock_guard lock(screen_mutex_);
    s.dac = dac_;
    if (mode_ == text_mode_3) {
      s.text_mode = true;
      s.width = 640;
      s.height = 400;
      text_.render(s.pixels);
    } else {
      s.width = width_;
      s.height = height_;
      // Only the visible pixels are copied; the rest of the last bank is left out.
      s.pixels.assign(video_.begin(), video_.begin() + static_cast<std::ptrdiff_t>(width_) * height_);
    }
  }
  std::lock_guard lock(input_mutex_);
  s.pointer_shown = pointer_shown_;
  s.pointer_x = pointer_x_;
  s.pointer_y = pointer_y_;
  return s;
}

// A StopRequest that gets through the program counts as a normal end with code 0. Exceptions of
// other types pass on to the caller.
int run_to_exit_code(const std::function<void(Machine&)>& program, Machine& machine) {
  try {
    program(machine);
  } catch (const ProgramExit& exit) {
    return exit.code;
  } catch (const StopRequest&) {
  }
  return 0;
}

void compose_screen(const ScreenSnapshot& s, std::vector<std::uint32_t>& out) {
  out.resize(static_cast<std::size_t>(s.width) * s.height);
  compose_screen(s, out.data(), static_cast<std::size_t>(s.width));
}

// pitch is counted in pixels, not bytes, and must be at least the width. Each pixel is built as
// 0x00RRGGBB.
void compose_screen(const ScreenSnapshot& s, std::uint32_t* out, std::size_t pitch) {
  std::uint32_t colour[256];
  for (int i = 0; i < 256; ++i) {
    // 6-bit components to 8 bits, with 63 reaching 255.
    auto scale = [](std::uint8_t c) { return static_cast<std::uint32_t>((c << 2) | (c >> 4)); };
    // The top two bits are repeated at the bottom: 63 becomes 252 + 3 = 255, and 32 becomes 128 +
    // 2 = 130.
    colour[i] = scale(s.dac[i * 3]) << 16 | scale(s.dac[i * 3 + 1]) << 8 | scale(s.dac[i * 3 + 2]);
  }
  for (int y = 0; y < s.height; ++y) {
    const std::uint8_t* row = s.pixels.data() + static_cast<std::size_t>(y) * s.width;
    std::uint32_t* to = out + static_cast<std::size_t>(y) * pitch;
    for (int x = 0; x < s.width; ++x) to[x] = colour[row[x]];
  }
  if (!s.pointer_shown) return;
  // The mouse driver's arrow, tip at the pointer, drawn as the driver draws it in a 256-colour
  // mode: colour 15 inside a colour 0 outline, through the DAC, so that it fades with the picture.
  static constexpr const char* arrow[] = {
      "X...........", "XX..........", "XWX.........", "XWWX........", "XWWWX.......", "XWWWWX......",
      "XWWWWWX.....", "XWWWWWWX....", "XWWWWWWWX...", "XWWWWWWWWX..", "XWWWWWXXXXX.", "XWWXWWX.....",
      "XWX.XWWX....", "XX..XWWX....", "X....XWWX...", ".....XWWX...", "......XX....",
  };
  // The bounds repeat the arrow's 17 rows of 12 characters and must change with it. Each pixel is
  // clipped by itself, because the tip may stand on the last column or row.
  for (int row = 0; row < 17; ++row) {
    for (int column = 0; column < 12; ++column) {
      const char p = arrow[row][column];
      const int x = s.pointer_x + column, y = s.pointer_y + row;
      if (p == '.' || x < 0 || y < 0 || x >= s.width || y >= s.height) continue;
      out[static_cast<std::size_t>(y) * pitch + x] = p == 'W' ? colour[15] : colour[0];
    }
  }
}

// --- Mouse ---

std::uint16_t MachineCore::mouse_reset() {
  std::lock_guard lock(input_mutex_);
  pointer_shown_ = false;
  // The middle of the current mode, for example 320, 240 in 640x480.
  pointer_x_ = width_ / 2;
  pointer_y_ = height_ / 2;
  return mouse_installed;
}

void MachineCore::mouse_show() {
  std::lock_guard lock(input_mutex_);
  pointer_shown_ = true;
  // This happens once, on the first show after it was armed. The button goes into buttons_ alone,
  // so the next host press or release, which rebuilds buttons_ from host_buttons_, drops it again.
  if (resolution_click_pending_) {
    // --resolution N: the pointer stands on line N with the left button down.
    resolution_click_pending_ = false;
    pointer_x_ = 160;
    pointer_y_ = menu_line_rows[options_.resolution];
    buttons_ |= 1;
  }
}

// Takes effect at the next mouse_show. A line outside 1 to 5 disarms the click.
void MachineCore::answer_menu_with(int line) {
  std::lock_guard lock(input_mutex_);
  options_.resolution = line;
  resolution_click_pending_ = line >= 1 && line <= 5;
}

void MachineCore::mouse_hide() {
  std::lock_guard lock(input_mutex_);
  pointer_shown_ = false;
}

MouseReading MachineCore::mouse_read() {
  std::lock_guard lock(input_mutex_);
  // A button pressed and released between two polls is still reported once: the press stays
  // latched until this read clears it.
  const auto buttons = static_cast<std::uint16_t>(buttons_ | latched_buttons_);
  latched_buttons_ = 0;
  return MouseReading{buttons, static_cast<std::int16_t>(pointer_x_), static_cast<std::int16_t>(pointer_y_)};
}

void MachineCore::move_pointer(int x, int y) {
  std::lock_guard lock(input_mutex_);
  // The inner max keeps the upper bound from falling below 0, since clamp requires ordered bounds.
  pointer_x_ = std::clamp(x, 0, std::max(width_ - 1, 0));
  pointer_y_ = std::clamp(y, 0, std::max(height_ - 1, 0));
}

void MachineCore::press_mouse_button(std::uint16_t bit) {
  std::lock_guard lock(input_mutex_);
  // Host and scripted buttons are kept apart and joined in buttons_, so releasing the one does not
  // end a hold of the other.
  host_buttons_ = static_cast<std::uint16_t>(host_buttons_ | bit);
  latched_buttons_ = static_cast<std::uint16_t>(latched_buttons_ | bit);
  buttons_ = static_cast<std::uint16_t>(host_buttons_ | (scripted_button_ ? 1 : 0));
}

void MachineCore::release_mouse_button(std::uint16_t bit) {
  std::lock_guard lock(input_mutex_);
  host_buttons_ = static_cast<std::uint16_t>(host_buttons_ & ~bit);
  buttons_ = static_cast<std::uint16_t>(host_buttons_ | (scripted_button_ ? 1 : 0));
}

// Due releases go first, then due events, so a key pressed in this call stays down at least until
// a later call. next_script_ only moves forward, and each event is played once.
void MachineCore::play_script_until(MachineTime t) {
  for (auto r = script_releases_.begin(); r != script_releases_.end();) {
    if (r->at > t) {
      ++r;
      continue;
    }
    if (r->button) {
      std::lock_guard lock(input_mutex_);
      scripted_button_ = false;
      buttons_ = host_buttons_;
    } else {
      release_key(r->scan_code);
    }
    r = script_releases_.erase(r);
  }
  while (next_script_ < script_.size() && script_[next_script_].at <= t) {
    const ScriptEvent& e = script_[next_script_++];
    if (e.kind == ScriptEvent::Kind::key) {
      press_key(e.scan_code, e.ascii);
      // The hold counts from t, the time of this call, and not from the event's own time, so a
      // late call does not shorten it. It lasts 1193181 / 20 = 59659 clocks, about 50 ms.
      script_releases_.push_back(ScriptRelease{t + scripted_key_hold, false, e.scan_code});
      continue;
    }
    // The pointer moves before the button goes down, so the click is seen at its own position.
    move_pointer(e.x, e.y);
    if (e.kind == ScriptEvent::Kind::click) {
      {
        std::lock_guard lock(input_mutex_);
        scripted_button_ = true;
        buttons_ = static_cast<std::uint16_t>(host_buttons_ | 1);
      }
      script_releases_.push_back(ScriptRelease{t + scripted_key_hold, true, 0});
    }
  }
}

// Gives the largest MachineTime when nothing is left to play or release, so a caller can take the
// minimum with its other deadlines.
MachineTime MachineCore::next_script_time() const {
  MachineTime t = ~MachineTime{0};
  if (next_script_ < script_.size()) t = script_[next_script_].at;
  for (const ScriptRelease& r : script_releases_) t = std::min(t, r.at);
  return t;
}

// Only events not yet played count, and only keys: a coming click does not answer a key prompt.
bool MachineCore::script_key_ahead() const {
  return std::any_of(script_.begin() + static_cast<std::ptrdiff_t>(next_script_), script_.end(),
                     [](const ScriptEvent& e) { return e.kind == ScriptEvent::Kind::key; });
}

// Looks at the whole script, played or not. Scan code 0x01 is Esc, and a click counts wherever it
// lands.
bool MachineCore::script_answers_menu() const {
  return std::any_of(script_.begin(), script_.end(), [](const ScriptEvent& e) {
    return e.kind == ScriptEvent::Kind::click || (e.kind == ScriptEvent::Kind::key && e.scan_code == 0x01);
  });
}

// --- Machine facts ---

std::uint16_t MachineCore::bios_equipment_word() {
  return facts_.coprocessor_present ? equipment_base | equipment_coprocessor : equipment_base;
}

// 0 says that no bit could be changed, which is how a failing processor looks to the program.
// Skipping the probe reports every requested bit as changeable.
std::uint32_t MachineCore::probe_flags(std::uint32_t bits) {
  if (!facts_.processor_passes) return 0;
  return facts_.skip_flags_probe ? bits : probe_processor_flags(bits);
}

// --- Sound card ports ---

bool MachineCore::is_card_port(std::uint16_t port) const {
  return card_ && card_base_ != 0 && port >= card_base_ && port < card_base_ + sound_card_port_span;
}

void MachineCore::port_out8(std::uint16_t port, std::uint8_t value) {
  // The card sees offsets from its base port, not absolute numbers. Writes to other ports are
  // dropped.
  if (is_card_port(port)) card_->write8(static_cast<std::uint16_t>(port - card_base_), value, now());
}

void MachineCore::port_out16(std::uint16_t port, std::uint16_t value) {
  if (is_card_port(port)) card_->write16(static_cast<std::uint16_t>(port - card_base_), value, now());
}

std::uint8_t MachineCore::port_in8(std::uint16_t port) {
  return is_card_port(port) ? card_->read8(static_cast<std::uint16_t>(port - card_base_), now()) : 0xFF;
}

std::uint16_t MachineCore::port_in16(std::uint16_t port) {
  return is_card_port(port) ? card_->read16(static_cast<std::uint16_t>(port - card_base_), now()) : 0xFFFF;
}

std::uint16_t sound_card_base_port(const std::vector<std::uint8_t>& block) {
  // Strings until the empty one; the first "ULTRASND=2d0," names the port.
  std::size_t i = 0;
  while (i < block.size() && block[i] != 0) {
    const std::size_t end = std::find(block.begin() + static_cast<std::ptrdiff_t>(i), block.end(), 0) - block.begin();
    const std::string s(block.begin() + static_cast<std::ptrdiff_t>(i), block.begin() + static_cast<std::ptrdiff_t>(end));
    // "ULTRASND=220," has '2' at index 10, giving 0x200 + 16 * 2 = 0x220. A string of another
    // shape is passed over, and 0 is returned if none fits.
    if (s.size() >= 13 && s.rfind("ULTRASND=2", 0) == 0 && s[10] >= '0' && s[10] <= '9' && s[11] == '0' &&
        s[12] == ',')
      return static_cast<std::uint16_t>(0x200 + 16 * (s[10] - '0'));
    i = end + 1;
  }
  return 0;
}

// --- Trace ---

void MachineCore::trace(std::string_view event_and_fields) {
  if (!trace_) return;
  std::lock_guard lock(trace_mutex_);
  const std::string line = seconds_text(now()) + " " + std::string(event_and_fields) + "\n";
  // Only the first failure is remembered, and finish_trace reports it. EIO stands in when errno
  // was not set.
  if (std::fputs(line.c_str(), trace_) == EOF && trace_errno_ == 0) trace_errno_ = errno != 0 ? errno : EIO;
}

void MachineCore::trace_blocks() { trace("blocks list=" + arena_.describe()); }

// Writes the exit line, closes the trace and returns the code to exit with. An output fault turns
// 0 into 1 but never replaces another code. A failure that shows only on closing comes after the
// exit line, so the returned code can differ from the traced one.
int MachineCore::finish_trace(int exit_code) {
  if (exit_code == 0 && !output_faults_.empty()) exit_code = 1;
  trace("exit code=" + std::to_string(exit_code));
  {
    std::lock_guard lock(trace_mutex_);
    if (!trace_) return exit_code;
    // Buffered lines reach the file only now: a full disk may show on closing alone.
    if (std::fclose(trace_) != 0 && trace_errno_ == 0) trace_errno_ = errno != 0 ? errno : EIO;
    trace_ = nullptr;
  }
  if (trace_errno_ != 0) output_fault("--trace", "cannot write --trace " + options_.trace + ": " + std::strerror(trace_errno_));
  return exit_code == 0 && !output_faults_.empty() ? 1 : exit_code;
}

// Keeps the first message for each option and counts the rest: three failed screenshots end up as
// one line with "(and 2 more)".
void MachineCore::output_fault(const std::string& option, const std::string& line) {
  for (OutputFault& fault : output_faults_)
    if (fault.option == option) {
      ++fault.more;
      return;
    }
  output_faults_.push_back(OutputFault{option, line, 0});
}

std::vector<std::string> MachineCore::output_faults() const {
  std::vector<std::string> lines;
  for (const OutputFault& fault : output_faults_)
    lines.push_back(fault.more == 0 ? fault.line : fault.line + " (and " + std::to_string(fault.more) + " more)");
  return lines;
}

void MachineCore::save_shot_of(const ScreenSnapshot& snapshot, MachineTime at) {
  std::string error;
  // A failed screenshot does not stop the run; it is recorded here and makes finish_trace return 1
  // in place of 0.
  if (!save_shot(snapshot, options_.shot_dir, at, error)) output_fault("--shots", "cannot write a --shots screenshot: " + error);
}

}  // namespace platform
