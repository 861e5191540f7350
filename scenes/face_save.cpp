/*
 * Copies a run of face records into a fixed area and back, with one shared bounds check before
 * either copy.
 */
#include "scenes/face_save.h"

#include <cstring>

namespace scenes {

namespace {

bool span_fits(const FaceTable& table, FaceSpan span) {
  // Testing the order first keeps the unsigned subtraction from wrapping; both ends are inclusive,
  // so a difference of 913 (914 records) still fits.
  return table.records != nullptr && span.first <= span.last && span.last < table.count &&
         span.last - span.first < face_save_records;
}

std::size_t span_bytes(FaceSpan span) { return (span.last - span.first + 1) * face_record_bytes; }

}  // namespace

bool save_object_faces(FaceSaveArea& area, const FaceTable& table, FaceSpan span) {
  if (!span_fits(table, span)) return false;
  std::memcpy(area.records.data(), table.records + span.first * face_record_bytes, span_bytes(span));
  area.saved = span;
  area.holds_faces = true;
  return true;
}

bool restore_object_faces(const FaceSaveArea& area, FaceTable& table, FaceSpan span) {
  // Another span would put records into slots they never came from.
  if (!area.holds_faces || !(span == area.saved) || !span_fits(table, span)) return false;
  // The area stays filled, so one save can serve several restores.
  std::memcpy(table.records + span.first * face_record_bytes, area.records.data(), span_bytes(span));
  return true;
}

}  // namespace scenes
