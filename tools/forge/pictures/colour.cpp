/*
 * Splits a Q16 position over the gradient into a key index and a blend fraction, then mixes the
 * two neighbouring keys.
 */
#include "tools/forge/pictures/colour.h"

namespace forge::pictures {

Rgb Ramp::at(std::int32_t t) const {
  const std::int32_t c = clamp_unit(t);
  const std::int64_t spans = static_cast<std::int64_t>(keys_.size()) - 1;
  if (spans <= 0) return keys_.empty() ? Rgb{} : keys_.front();
  const std::int64_t pos = c * spans;  // Q16 position along the keys
  const std::size_t i = static_cast<std::size_t>(pos >> 16);
  // Only t = one gets here, where keys_[i + 1] would not exist.
  if (i >= static_cast<std::size_t>(spans)) return keys_.back();
  return mix(keys_[i], keys_[i + 1], static_cast<std::int32_t>(pos & 0xFFFF));
}

}  // namespace forge::pictures
