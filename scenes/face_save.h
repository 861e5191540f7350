// Keeping the face slots of a narrower object range across a wider drawing. The depth sort reorders
// the face records inside the range it draws, so after objects first..last were drawn together the
// slots of one of them may hold its neighbours' faces; a scene that draws the narrower range again
// saves its records before the wider drawing and puts them back before drawing it alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace scenes {

inline constexpr std::size_t face_record_bytes = 8;
// The faces of object 7, the largest range any scene saves.
inline constexpr std::size_t face_save_records = 914;

// The engine's face table: `count` records of face_record_bytes, one after another.
struct FaceTable {
  std::uint8_t* records = nullptr;
  std::size_t count = 0;
};

// Face positions first..last, both inclusive: from the first face of the range's first object to
// the last face of its last object.
struct FaceSpan {
  std::size_t first = 0;
  std::size_t last = 0;
  friend bool operator==(const FaceSpan&, const FaceSpan&) = default;
};

struct FaceSaveArea {
  std::array<std::uint8_t, face_save_records * face_record_bytes> records{};
  FaceSpan saved{};
  bool holds_faces = false;
};

// Copies the records of the span into the save area. False, with nothing copied, when the span is
// inverted, reaches past the table or holds more records than the area.
[[nodiscard]] bool save_object_faces(FaceSaveArea& area, const FaceTable& table, FaceSpan span);
// Copies the saved records back to the slots they came from. False, with nothing copied, unless
// the span is the one saved last (and the table still holds it).
[[nodiscard]] bool restore_object_faces(const FaceSaveArea& area, FaceTable& table, FaceSpan span);

}  // namespace scenes
