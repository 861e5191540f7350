/*
 * Translates a physical key into the make code and character that the emulated PC keyboard
 * delivers. Both lookups scan one constant table from the front, one by USB usage number and the
 * other by browser key name, so a key gets the same codes whichever way it is identified. A key
 * that is not in the table yields a default KeyCodes, whose make code 0 no row uses.
 */
#include "platform/key_table.h"

#include <array>

namespace platform {

namespace {

// One row of the table. Usage and name are unique to a row, but the make code is not: ArrowUp and
// Numpad8 both carry 0x48, so a make code cannot be turned back into one key.
struct Key {
  int usage;
  std::string_view code;
  // The character is the unshifted one, 'a' for KeyA and '1' for Digit1, and Shift has no
  // influence on it. Character 0 marks keys that only deliver a scan code, such as F1 and the
  // arrows.
  KeyCodes codes;
};

// Letters: set 1 numbers them along the keyboard's rows, not alphabetically. Keys that share a
// make code (the two Ctrl keys, Enter and the keypad's Enter, an arrow and its keypad digit) came
// apart only through the 0xE0 prefix, which the program never looks at.
constexpr std::array keys = {
    Key{0x04, "KeyA", {0x1E, 'a'}}, Key{0x05, "KeyB", {0x30, 'b'}}, Key{0x06, "KeyC", {0x2E, 'c'}},
    Key{0x07, "KeyD", {0x20, 'd'}}, Key{0x08, "KeyE", {0x12, 'e'}}, Key{0x09, "KeyF", {0x21, 'f'}},
    Key{0x0A, "KeyG", {0x22, 'g'}}, Key{0x0B, "KeyH", {0x23, 'h'}}, Key{0x0C, "KeyI", {0x17, 'i'}},
    Key{0x0D, "KeyJ", {0x24, 'j'}}, Key{0x0E, "KeyK", {0x25, 'k'}}, Key{0x0F, "KeyL", {0x26, 'l'}},
    Key{0x10, "KeyM", {0x32, 'm'}}, Key{0x11, "KeyN", {0x31, 'n'}}, Key{0x12, "KeyO", {0x18, 'o'}},
    Key{0x13, "KeyP", {0x19, 'p'}}, Key{0x14, "KeyQ", {0x10, 'q'}}, Key{0x15, "KeyR", {0x13, 'r'}},
    Key{0x16, "KeyS", {0x1F, 's'}}, Key{0x17, "KeyT", {0x14, 't'}}, Key{0x18, "KeyU", {0x16, 'u'}},
    Key{0x19, "KeyV", {0x2F, 'v'}}, Key{0x1A, "KeyW", {0x11, 'w'}}, Key{0x1B, "KeyX", {0x2D, 'x'}},
    Key{0x1C, "KeyY", {0x15, 'y'}}, Key{0x1D, "KeyZ", {0x2C, 'z'}},
    Key{0x1E, "Digit1", {0x02, '1'}}, Key{0x1F, "Digit2", {0x03, '2'}}, Key{0x20, "Digit3", {0x04, '3'}},
    Key{0x21, "Digit4", {0x05, '4'}}, Key{0x22, "Digit5", {0x06, '5'}}, Key{0x23, "Digit6", {0x07, '6'}},
    Key{0x24, "Digit7", {0x08, '7'}}, Key{0x25, "Digit8", {0x09, '8'}}, Key{0x26, "Digit9", {0x0A, '9'}},
    Key{0x27, "Digit0", {0x0B, '0'}},
    Key{0x28, "Enter", {0x1C, 0x0D}}, Key{0x29, "Escape", {0x01, 0x1B}}, Key{0x2A, "Backspace", {0x0E, 0x08}},
    Key{0x2B, "Tab", {0x0F, 0x09}}, Key{0x2C, "Space", {0x39, ' '}}, Key{0x2D, "Minus", {0x0C, '-'}},
    Key{0x2E, "Equal", {0x0D, '='}}, Key{0x2F, "BracketLeft", {0x1A, '['}}, Key{0x30, "BracketRight", {0x1B, ']'}},
    Key{0x31, "Backslash", {0x2B, '\\'}}, Key{0x33, "Semicolon", {0x27, ';'}}, Key{0x34, "Quote", {0x28, '\''}},
    Key{0x35, "Backquote", {0x29, '`'}}, Key{0x36, "Comma", {0x33, ','}}, Key{0x37, "Period", {0x34, '.'}},
    Key{0x38, "Slash", {0x35, '/'}}, Key{0x39, "CapsLock", {0x3A, 0}},
    Key{0x3A, "F1", {0x3B, 0}}, Key{0x3B, "F2", {0x3C, 0}}, Key{0x3C, "F3", {0x3D, 0}}, Key{0x3D, "F4", {0x3E, 0}},
    Key{0x3E, "F5", {0x3F, 0}}, Key{0x3F, "F6", {0x40, 0}}, Key{0x40, "F7", {0x41, 0}}, Key{0x41, "F8", {0x42, 0}},
    Key{0x42, "F9", {0x43, 0}}, Key{0x43, "F10", {0x44, 0}}, Key{0x44, "F11", {0x57, 0}}, Key{0x45, "F12", {0x58, 0}},
    Key{0x47, "ScrollLock", {0x46, 0}}, Key{0x49, "Insert", {0x52, 0}}, Key{0x4A, "Home", {0x47, 0}},
    Key{0x4B, "PageUp", {0x49, 0}}, Key{0x4C, "Delete", {0x53, 0}}, Key{0x4D, "End", {0x4F, 0}},
    Key{0x4E, "PageDown", {0x51, 0}}, Key{0x4F, "ArrowRight", {0x4D, 0}}, Key{0x50, "ArrowLeft", {0x4B, 0}},
    Key{0x51, "ArrowDown", {0x50, 0}}, Key{0x52, "ArrowUp", {0x48, 0}}, Key{0x53, "NumLock", {0x45, 0}},
    Key{0x55, "NumpadMultiply", {0x37, '*'}}, Key{0x56, "NumpadSubtract", {0x4A, '-'}},
    Key{0x57, "NumpadAdd", {0x4E, '+'}}, Key{0x58, "NumpadEnter", {0x1C, 0x0D}},
    Key{0x59, "Numpad1", {0x4F, 0}}, Key{0x5A, "Numpad2", {0x50, 0}}, Key{0x5B, "Numpad3", {0x51, 0}},
    Key{0x5C, "Numpad4", {0x4B, 0}}, Key{0x5D, "Numpad5", {0x4C, 0}}, Key{0x5E, "Numpad6", {0x4D, 0}},
    Key{0x5F, "Numpad7", {0x47, 0}}, Key{0x60, "Numpad8", {0x48, 0}}, Key{0x61, "Numpad9", {0x49, 0}},
    Key{0x62, "Numpad0", {0x52, 0}}, Key{0x63, "NumpadDecimal", {0x53, 0}},
    Key{0xE0, "ControlLeft", {0x1D, 0}}, Key{0xE1, "ShiftLeft", {0x2A, 0}}, Key{0xE2, "AltLeft", {0x38, 0}},
    Key{0xE4, "ControlRight", {0x1D, 0}}, Key{0xE5, "ShiftRight", {0x36, 0}}, Key{0xE6, "AltRight", {0x38, 0}},
};

}  // namespace

// Usage 0x28 gives Enter's codes, 0x1C and 0x0D. Any int may be passed: a number without a row,
// such as 0x32 or a negative one, just runs through the table and misses.
KeyCodes set1_codes_of_usage(int usage) {
  for (const Key& k : keys)
    if (k.usage == usage) return k.codes;
  return {};
}

// The name must match exactly, letter case included: "KeyA" is found, "keya" is not. The text is
// only compared during the call and never kept, so it may be temporary.
KeyCodes set1_codes_of_code(std::string_view code) {
  for (const Key& k : keys)
    if (k.code == code) return k.codes;
  return {};
}

}  // namespace platform
