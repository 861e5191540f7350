// Value noise from an integer hash, its sums over octaves, and domain warping. Coordinates are
// Q16 (65536 = one lattice cell); results are Q16 in 0..1.
#pragma once

#include <cstdint>

namespace forge::pictures {

// A well-mixed 32-bit hash of a lattice point and a seed.
std::uint32_t hash3(std::int32_t x, std::int32_t y, std::uint32_t seed);

// Smoothly interpolated random values at the lattice points.
std::int32_t value_noise(std::int32_t x, std::int32_t y, std::uint32_t seed);

// Sum of `octaves` layers, each of double frequency and half the amplitude, normalised to 0..1.
std::int32_t fbm(std::int32_t x, std::int32_t y, int octaves, std::uint32_t seed);

// fbm that repeats every `period` cells in both directions (each octave doubles the period), for
// textures that wrap around a mesh.
std::int32_t periodic_fbm(std::int32_t x, std::int32_t y, std::int32_t period, int octaves, std::uint32_t seed);

// fbm whose coordinates are first pushed by two other fbm fields: flowing, streaked shapes.
// `strength` is the push in Q16 cells for a full-scale field.
std::int32_t warped_fbm(std::int32_t x, std::int32_t y, int octaves, std::int32_t strength, std::uint32_t seed);

// Distances (Q16 cells) from the point to the nearest and the second nearest of one random
// feature point per cell. Their difference is small along the borders between cells: stones
// and their joints.
struct CellDistances {
  std::int32_t nearest, second;
};
CellDistances cell_distances(std::int32_t x, std::int32_t y, std::uint32_t seed);

}  // namespace forge::pictures
