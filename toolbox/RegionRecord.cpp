/*
 * Wraps a platform region in a RegionRecord whose rgnBBox is refreshed by UpdateRgnBox after every
 * call that changes the region, so box-only tests such as EmptyRgn stay right. Records come from
 * NewRgn and end with DisposeRgn, whose delete runs the destructor that releases the platform
 * region; the set operations all go through Combine.
 */
#include "RegionRecord.h"

#include "QDRect.h"
#include "ZNException.h"
#include "platform/gdi.h"

using namespace platform;

RegionRecord::~RegionRecord() {
  if (rgn) DeleteObject(rgn);
}

RgnHandle NewRgn() {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  if (!region) return nullptr;
  auto* r = new RegionRecord;
  r->rgn = region;
  return r;
}

RgnHandle NewRgnOrFail() {
  RgnHandle r = NewRgn();
  if (!r) Failure(-108, 0);
  return r;
}

void DisposeRgn(RgnHandle r) { delete r; }

void UpdateRgnBox(RgnHandle r) {
  if (!r) return;
  RECT box;
  GetRgnBox(r->rgn, &box);
  r->rgnBBox = RectFromRECT(box);
}

namespace {

// Does nothing if any handle is null; out may be a or b, as MoveRectBetweenRgns passes it, since
// CombineRgn allows the destination to be one of its sources.
void Combine(RgnHandle out, RgnHandle a, RgnHandle b, int mode) {
  if (!out || !a || !b) return;
  CombineRgn(out->rgn, a->rgn, b->rgn, mode);
  UpdateRgnBox(out);
}

}  // namespace

// RGN_COPY reads only the first source, so from is passed twice.
void CopyRgn(RgnHandle from, RgnHandle to) { Combine(to, from, from, RGN_COPY); }

void SetEmptyRgn(RgnHandle r) { SetRectRgn(r, 0, 0, 0, 0); }

void SetRectRgn(RgnHandle r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (!r) return;
  platform::SetRectRgn(r->rgn, left, top, right, bottom);
  UpdateRgnBox(r);
}

void RectRgn(RgnHandle r, const ZN_CRect& rect) { SetRectRgn(r, rect.left, rect.top, rect.right, rect.bottom); }

void OffsetRgn(RgnHandle r, int16_t dh, int16_t dv) {
  if (!r) return;
  platform::OffsetRgn(r->rgn, dh, dv);
  UpdateRgnBox(r);
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle out) { Combine(out, a, b, RGN_AND); }
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle out) { Combine(out, a, b, RGN_OR); }
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle out) { Combine(out, a, b, RGN_DIFF); }
void DoUnionRgn(RgnHandle out, RgnHandle a, RgnHandle b) { UnionRgn(a, b, out); }
void DoDiffRgn(RgnHandle out, RgnHandle a, RgnHandle b) { DiffRgn(a, b, out); }

bool PtInRgn(int32_t packedPoint, RgnHandle r) {
  if (!r) return false;
  const ZN_CPoint p = PointFromLong(packedPoint);
  return PtInRegion(r->rgn, p.h, p.v);
}

bool RectInRgn(const ZN_CRect& rect, RgnHandle r) {
  if (!r) return false;
  const RECT box = ToRECT(rect);
  return RectInRegion(r->rgn, &box);
}

// Reads the cached box rather than asking the platform region.
bool EmptyRgn(RgnHandle r) { return !r || EmptyRect(r->rgnBBox); }

void MoveRectBetweenRgns(const ZN_CRect& rect, RgnHandle a, RgnHandle b) {
  RgnHandle piece = NewRgn();
  // If no region can be made, both regions are left unchanged.
  if (!piece) return;
  RectRgn(piece, rect);
  UnionRgn(a, piece, a);
  DiffRgn(b, piece, b);
  DisposeRgn(piece);
}
