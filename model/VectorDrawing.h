// The process-wide side of vector drawing: the label routine that draws a
// label without a background box (by inversion while gInvertVectorLabels is
// set, so that drawing it twice removes it), its 100 x 100 scratch context,
// and the flag that lets the world's views repaint.
#pragma once

#include <cstdint>

#include "PString.h"

extern int16_t gInvertVectorLabels;
// While clear, the views of the world window do not repaint their contents.
extern int16_t gPaintEnabled;

// Draws the text with its lower left corner at (h, v) of the current port.
void DrawVectorLabel(const Str255& text, int16_t h, int16_t v);
void MakeLabelScratch();
void FreeLabelScratch();
