// The generators of the demo's objects. Each returns one object in its stored coordinates
// (16-bit, largest absolute coordinate 16350), with faces wound to the front and texture
// coordinates filled; the normals are derived from the faces afterwards.
#pragma once

#include "tools/forge/mesh/shape.h"

namespace forge::mesh {

Shape make_logo();             // COLD HARBOR as ten extruded letters round a ring
Shape make_sign();             // Q7 over 96 with a bar between, five extruded pieces
Shape make_plated_ball();      // the sphere of the bump-mapped scene
Shape make_eyeball();          // the eye, iris to the front (+z)
Shape make_spiked_ball();      // the hull of spread points, pushed out into twelve spikes
Shape make_twisted_spindle();  // an eight-pointed star section twisting along z
Shape make_skull();            // a skull shell, open at the neck and the eyes and nose
Shape make_ripple_dish();      // an open rippled dish
Shape make_cog();              // a thick toothed wheel
Shape make_girder();           // a rail profile extruded along x
Shape make_star();             // a rounded five-pointed star, flat in y

}  // namespace forge::mesh
