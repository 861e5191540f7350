// The painter's order of a frame's faces: a quicksort by depth key that starts from the order the
// last frame left, so that its exact permutation of equal keys is part of every frame's picture.
#pragma once

#include "engine/engine.h"

namespace engine {

// Quicksort of face positions lo..hi in ascending key order, moving records with their keys. It
// starts from whatever order the last frame left, and equal keys are exchanged too: middle pivot,
// a partition that stops on keys equal to the pivot from both sides, parts of two settled at once.
// It finds that sort's exchanges from bit marks of the keys rather than by scanning, settles parts
// of three and four from a table and parts of up to eight in order from another, settles parts of
// one key at once by their length alone, and gets through parts whose keys are already in order
// (a pose held still) by their pivots' runs of equal keys alone.
void sort_faces(Engine& engine, int lo, int hi);
// The same sort written out plainly, one key comparison at a time: sort_faces gives exactly its
// permutation for every input, and the tests and the bench hold the two side by side.
void sort_faces_plain(Engine& engine, int lo, int hi);

}  // namespace engine
