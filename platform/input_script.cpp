/*
 * Turns the text of a key script into a time-ordered list of key, move and click events.
 * parse_input_script cuts the text into items, splits each at its first colon into a time and an
 * action, and resolves the action through parse_point or the named_keys table. It stops at the
 * first bad item; events then still holds the items read before it, so the result must be checked
 * before the list is used.
 */
#include "platform/input_script.h"

#include <algorithm>
#include <cctype>

#include "platform/options.h"

namespace platform {

namespace {

struct NamedKey {
  const char* name;
  std::uint8_t scan_code;
  std::uint8_t ascii;
};

constexpr NamedKey named_keys[] = {
    {"esc", 0x01, 0x1B}, {"enter", 0x1C, 0x0D}, {"space", 0x39, ' '}, {"y", 0x15, 'y'}, {"n", 0x31, 'n'},
    {"f1", 0x3B, 0},     {"f2", 0x3C, 0},       {"f3", 0x3D, 0},      {"f4", 0x3E, 0},  {"f5", 0x3F, 0},
};

// At most six characters, sign included, so the value stays within -99999 to 999999 and cannot
// overflow. out is written only on success.
bool parse_int(const std::string& text, int& out) {
  if (text.empty() || text.size() > 6) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    value = value * 10 + (text[i] - '0');
  }
  out = text[0] == '-' ? -value : value;
  return true;
}

// "X,Y" after the '@'.
bool parse_point(const std::string& text, int& x, int& y) {
  const std::size_t comma = text.find(',');
  return comma != std::string::npos && parse_int(text.substr(0, comma), x) && parse_int(text.substr(comma + 1), y);
}

}  // namespace

bool parse_input_script(const std::string& script, std::vector<ScriptEvent>& events, std::string& error) {
  events.clear();
  std::size_t start = 0;
  while (start < script.size()) {
    // Items are separated by commas, but move@X,Y and click@X,Y hold one themselves.
    std::size_t end = script.find(',', start);
    // In "1:move@10,20,2:esc" the first comma lies inside the point, so the search runs on to the
    // second and the item becomes "1:move@10,20".
    if (end != std::string::npos && script.substr(start, end - start).find('@') != std::string::npos)
      end = script.find(',', end + 1);
    const std::string item = script.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A comma at the very end is accepted, as start then equals the size; an empty item between
    // two commas has no colon and fails.
    start = end == std::string::npos ? script.size() : end + 1;

    const std::size_t colon = item.find(':');
    ScriptEvent event;
    if (colon == std::string::npos || !parse_seconds(item.substr(0, colon), event.at)) {
      error = "bad --keys item '" + item + "' (expected SECONDS:ACTION)";
      return false;
    }
    std::string action = item.substr(colon + 1);
    // Actions match in any letter case; error messages for them show the lowered text.
    std::transform(action.begin(), action.end(), action.begin(), [](unsigned char c) { return std::tolower(c); });
    if (action.rfind("move@", 0) == 0 || action.rfind("click@", 0) == 0) {
      event.kind = action[0] == 'm' ? ScriptEvent::Kind::move : ScriptEvent::Kind::click;
      if (!parse_point(action.substr(action.find('@') + 1), event.x, event.y)) {
        error = "bad --keys item '" + item + "' (expected " + action.substr(0, action.find('@')) + "@X,Y)";
        return false;
      }
    } else {
      const auto key = std::find_if(std::begin(named_keys), std::end(named_keys),
                                    [&](const NamedKey& k) { return action == k.name; });
      if (key == std::end(named_keys)) {
        error = "bad --keys action '" + action + "' (esc, enter, f1..f5, y, n, space, move@X,Y, click@X,Y)";
        return false;
      }
      event.scan_code = key->scan_code;
      event.ascii = key->ascii;
    }
    events.push_back(event);
  }
  // Playback walks the list forward and stops at the first event still ahead, so it depends on
  // this order.
  std::stable_sort(events.begin(), events.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
  return true;
}

}  // namespace platform
