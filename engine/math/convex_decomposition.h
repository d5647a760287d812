// Decomposition of a simple polygon into convex pieces.
#pragma once

#include <cstdint>

#include "math/engine_vector.h"

namespace qleng {

// Receives one convex piece: count vertex indices in ascending order; an entry
// -i-1 stands for vertex i and marks the edge from it to the next entry as a
// diagonal inside the polygon. A non-zero answer ends the decomposition.
using convex_piece_fn = int32_t (*)(void* context, int32_t count, const int16_t* entries);

// Triangulates the polygon by ear clipping and merges the triangles into
// convex pieces, handing each to piece(). A clockwise polygon is reversed in
// place first and `reversed` set to 1. Answers 0; 10 when neither orientation
// triangulates; 2010 when the work storage cannot be had; or the callback's
// non-zero answer. A stop request through the progress callback raises 2101.
int32_t convex_decomposition(vec2* points, int32_t n, int32_t& reversed, void* context,
                             convex_piece_fn piece);

}  // namespace qleng
