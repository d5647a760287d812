/*
 * Draws the rulers beside a world view: each ruler is a thin world view whose foreground shows
 * edge lines, ticks and labels at the grid positions EnumerateGrid reports, plus a mouse mark
 * drawn with a pen state captured at set-up. TRulerView holds the shared work of set-up, label
 * formatting, mark drawing and the grid walk. THRulerView and TVRulerView supply the edges, tick
 * direction and label placement. IHRulerView or IVRulerView must run first, since they set the
 * axis indices that IRulerView and every later drawing call read.
 */
#include "TRulerView.h"

#include <cmath>
#include <cstdio>

#include "Fonts.h"
#include "GrafPort.h"
#include "TFormulaValue.h"

namespace {

// Carried through EnumerateGrid's void pointer into the callback between grid lines. labelNext
// flips at each major line when alternate is set.
struct GridDrawing {
  TRulerView* ruler;
  bool alternate;
  bool labelNext;
  bool firstMajorSeen;
  double spacing;
};

// At the first major line, a label goes on a value that lies on an even multiple of the spacing.
bool OnEvenMultiple(double value, double spacing) {
  if (std::fabs(value) == 2 * spacing) return true;
  // std::remainder rounds the quotient to even, so with spacing 5 a value of 10 gives 0 against
  // |remainder(15, 10)| = 5 and counts as even, while 5 gives 5 against 0 and does not.
  return std::fabs(std::remainder(value, 2 * spacing)) < std::fabs(std::remainder(value + spacing, 2 * spacing));
}

}  // namespace

void TRulerView::IRulerView(TShellDocument* document, TView* superView, LongPoint& location, LongPoint& size,
                            int32_t hDeterminer, int32_t vDeterminer, TWorldView* mainView,
                            const TFormulaContext* formatter) {
  IWorldView(document, superView, location, size, hDeterminer, vDeterminer, mainView);
  GetTextStyleResource(fTextStyle, kStyleType, kStyleId);
  GetStyleFontInfo(fTextStyle, fFontInfo);
  PenNormal();
  PenMode(10);
  PenPat(2);
  GetPenState(fMarkPen);
  PenNormal();
  fFormatter = formatter;
  fMarkVector = ZN_CPoint(0, kThickness);
  if (fAlongIndex == 0) fMarkVector = ZN_CPoint(kThickness, 0);
}

void TRulerView::FormatLabel(double value, Str255& text) const {
  // -0.0 compares equal to 0 and is shown as "0".
  const double shown = value == 0 ? 0.0 : value;
  if (fFormatter) {
    fFormatter->FormatValue(shown, kLengthDimension, 4, text);
    return;
  }
  char buffer[32];
  // Without a formatter the value is printed with %g, so 2.5 becomes "2.5" and 1000000 becomes
  // "1e+06".
  std::snprintf(buffer, sizeof buffer, "%g", shown);
  text = Str255::FromCString(buffer);
}

void TRulerView::DrawLabelText(int16_t h, int16_t v, const Str255& text) {
  MoveTo(h, v);
  DrawString(text);
}

void TRulerView::DrawLine(int16_t fromH, int16_t fromV, int16_t toH, int16_t toV) {
  MoveTo(fromH, fromV);
  LineTo(toH, toV);
}

void TRulerView::DrawMark(ZN_CPoint point, bool show) {
  PenState saved;
  GetPenState(saved);
  SetPenState(fMarkPen);
  const ZN_CPoint old = PointFromLong(fMarkPoint);
  const auto line = [this](int16_t along) {
    if (fAlongIndex == 1)
      DrawLine(along, 0, static_cast<int16_t>(along + fMarkVector.h), fMarkVector.v);
    else
      DrawLine(0, along, fMarkVector.h, static_cast<int16_t>(along + fMarkVector.v));
  };
  // The line at the previous mark point is drawn first unless the mark is hidden, then the line at
  // the new point when shown. An along coordinate of 0 counts as no mark and is skipped both
  // times.
  if (!fMarkHidden && Along(old) != 0) line(Along(old));
  if (show && Along(point) != 0) line(Along(point));
  SetPenState(saved);
}

void TRulerView::HideMark() {
  if (!fMarkHidden && Focus()) DrawMark(ZN_CPoint(0, 0), false);
  fMarkHidden = true;
  fMarkPoint = 0;
  fMarkWorld[0] = fMarkWorld[1] = 0.0;
}

void TRulerView::MousePositionChanged(ZN_CPoint screenPoint, double worldH, double worldV, bool show) {
  if (!show && fMarkHidden) return;
  if (!Focus()) return;
  ZN_CPoint local = screenPoint;
  // Only a shown mark needs local coordinates. When hiding, DrawMark draws only at the stored
  // point, so the value passed here does not matter.
  if (show) GlobalToLocal(local);
  DrawMark(local, show);
  fMarkPoint = SetPt(local.h, local.v);
  fMarkWorld[0] = worldH;
  fMarkWorld[1] = worldV;
  fMarkHidden = !show;
}

void TRulerView::MarkUpdate(ZN_CPoint localPoint, double worldH, double worldV, bool show) {
  // A mark already shown at the same world point is left as it is, with nothing redrawn.
  if (show && !fMarkHidden && fMarkWorld[0] == worldH && fMarkWorld[1] == worldV) return;
  if (!show && fMarkHidden) return;
  if (!Focus()) return;
  DrawMark(localPoint, show);
  fMarkPoint = SetPt(localPoint.h, localPoint.v);
  fMarkWorld[0] = worldH;
  fMarkWorld[1] = worldV;
  fMarkHidden = !show;
}

void TRulerView::Resize(int32_t width, int32_t height, bool invalidate) {
  InvalidateForegroundOnce();
  TWorldView::Resize(width, height, invalidate);
  ResetInvalidFlags();
  InvalidateForegroundOnce();
}

void TRulerView::SetLocation(int32_t h, int32_t v, bool invalidate) {
  // The mark is cleared at its stored local point before the view moves, while that point still
  // matches what is on screen.
  HideMark();
  InvalidateForegroundOnce();
  TWorldView::SetLocation(h, v, invalidate);
  ResetInvalidFlags();
  InvalidateForegroundOnce();
}

void TRulerView::DrawScreenLayer(const ZN_CRect& rect) {
  // A full screen redraw leaves no mark on screen. Setting the flag keeps the next DrawMark from
  // drawing at the stale point.
  fMarkHidden = true;
  TWorldView::DrawScreenLayer(rect);
}

void TRulerView::DrawForegroundLayer(const ZN_CRect&) {
  PenState saved;
  GetPenState(saved);
  PenNormal();
  SetPortTextStyle(&fTextStyle);
  DrawRuler();
  SetPenState(saved);
  SelectSystemFont();
}

void TRulerView::DrawGrid(bool alternate) {
  double major = 1.0, second = 1.0, third = 1.0;
  int16_t divisions = 1;
  GetGridSpacing(major, second, third, divisions);
  // Alternate labelling is used only when it is asked for and the grid has fewer than ten
  // divisions. The major spacing is kept for the first-line test.
  GridDrawing drawing{this, alternate && divisions < 10, true, false, major};
  EnumerateGrid(
      static_cast<int16_t>(fAlongIndex),
      [](int16_t position, double value, bool isMajor, void* data) {
        auto& d = *static_cast<GridDrawing*>(data);
        if (!isMajor) {
          d.ruler->DrawTick(position, kMinorTick);
          return;
        }
        d.ruler->DrawTick(position, d.ruler->fMajorTickLength);
        bool label = true;
        if (d.alternate) {
          // The first major line sets the phase from its value, and labels alternate from there.
          // With spacing 5 and major lines at 5, 10, 15 and 20, only 10 and 20 get labels.
          if (!d.firstMajorSeen) d.labelNext = OnEvenMultiple(value, d.spacing);
          label = d.labelNext;
          d.labelNext = !d.labelNext;
        }
        d.firstMajorSeen = true;
        if (label) d.ruler->DrawLabel(position, value);
      },
      &drawing);
}

void THRulerView::IHRulerView(TShellDocument* document, TView* superView, LongPoint location, TView* pane,
                              TWorldView* mainView, const TFormulaContext* formatter) {
  fAlongIndex = 1;
  fAcrossIndex = 0;
  // The ruler is 28 pixels tall and as wide as the pane less 28. Only its width follows the
  // superview.
  LongPoint size{pane->fSize.h - kThickness, kThickness};
  IRulerView(document, superView, location, size, kSizeRelativeToSuperView, kSizeFixed, mainView, formatter);
  fMajorTickLength = 12;
}

void THRulerView::SuperViewChangedSize(LongPoint delta, bool invalidate) {
  TRulerView::SuperViewChangedSize(delta, invalidate);
  // The ruler keeps its distance to the superview's bottom edge.
  if (delta.v != 0) MoveBy(0, delta.v, invalidate);
}

void THRulerView::DrawRuler() {
  DrawLine(static_cast<int16_t>(fSize.h - 1), 0, 0, 0);
  LineTo(0, static_cast<int16_t>(fSize.v - 1));
  // This is reset on each redraw so the first label is never dropped: any label at position -891
  // or more passes the gap test.
  fLastLabelEnd = -900;
  DrawGrid(true);
}

void THRulerView::DrawTick(int16_t position, int16_t length) { DrawLine(position, 0, position, length); }

void THRulerView::DrawLabel(int16_t position, double value) {
  // A label that starts closer than kLabelGap to the previous label's recorded end is dropped. A
  // label at 100 with width 20 is drawn from 90 and records 120, so the next label needs position
  // 129 or more.
  if (position < fLastLabelEnd + kLabelGap) return;
  Str255 text;
  FormatLabel(value, text);
  const int16_t width = StringWidth(text);
  DrawLabelText(static_cast<int16_t>(position - width / 2), kLabelBaseline, text);
  fLastLabelEnd = static_cast<int16_t>(position + width);
}

void TVRulerView::IVRulerView(TShellDocument* document, TView* superView, LongPoint location, TView* pane,
                              TWorldView* mainView, const TFormulaContext* formatter) {
  fAlongIndex = 0;
  fAcrossIndex = 1;
  LongPoint size{kThickness, pane->fSize.v - kThickness};
  IRulerView(document, superView, location, size, kSizeFixed, kSizeRelativeToSuperView, mainView, formatter);
}

void TVRulerView::DrawRuler() {
  DrawLine(static_cast<int16_t>(fSize.h - 1), 0, static_cast<int16_t>(fSize.h - 1), static_cast<int16_t>(fSize.v - 1));
  LineTo(0, static_cast<int16_t>(fSize.v - 1));
  DrawGrid(false);
}

void TVRulerView::DrawTick(int16_t position, int16_t length) {
  DrawLine(static_cast<int16_t>(fSize.h), position, static_cast<int16_t>(fSize.h - length), position);
}

void TVRulerView::DrawLabel(int16_t position, double value) {
  Str255 text;
  FormatLabel(value, text);
  // Each label is drawn 2 pixels from the left edge, with its baseline 2 pixels above its tick.
  // Labels on this ruler are never thinned.
  DrawLabelText(2, static_cast<int16_t>(position - 2), text);
}
