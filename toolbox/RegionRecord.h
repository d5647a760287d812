// Regions of the drawing layer: a bounding box kept equal to the box of a
// platform region. Every operation does nothing for a null record.
#pragma once

#include <cstdint>

#include "ZN_CRect.h"
#include "platform/windef.h"

struct RegionRecord {
  ZN_CRect rgnBBox{0, 0, 0, 0};
  platform::HRGN rgn = nullptr;
  ~RegionRecord();
};
using RgnHandle = RegionRecord*;

// An empty region, or null when the platform gives none.
RgnHandle NewRgn();
// The same, raising the memory failure instead of answering null.
RgnHandle NewRgnOrFail();
void DisposeRgn(RgnHandle r);
void CopyRgn(RgnHandle from, RgnHandle to);
void SetEmptyRgn(RgnHandle r);
void SetRectRgn(RgnHandle r, int16_t left, int16_t top, int16_t right, int16_t bottom);
void RectRgn(RgnHandle r, const ZN_CRect& rect);
void OffsetRgn(RgnHandle r, int16_t dh, int16_t dv);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle out);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle out);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle out);
// The port layer's argument order: the result first.
void DoUnionRgn(RgnHandle out, RgnHandle a, RgnHandle b);
void DoDiffRgn(RgnHandle out, RgnHandle a, RgnHandle b);
bool PtInRgn(int32_t packedPoint, RgnHandle r);
bool RectInRgn(const ZN_CRect& rect, RgnHandle r);
bool EmptyRgn(RgnHandle r);
// a = a united with rect, b = b minus rect.
void MoveRectBetweenRgns(const ZN_CRect& rect, RgnHandle a, RgnHandle b);
// Keeps the box equal to the platform region's box.
void UpdateRgnBox(RgnHandle r);
