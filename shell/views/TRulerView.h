// The rulers of the world window: tick marks and value labels for the grid
// lines the main world view computes from its zoom, in the document's length
// unit, and a dotted not-XOR mark where the mouse is. The horizontal ruler
// labels every second major line when the grid has fewer than ten minor
// divisions and leaves out labels closer than 9 pixels to the previous one.
#pragma once

#include <cstdint>

#include "QDDraw.h"
#include "TextStyle.h"
#include "TWorldView.h"

class TFormulaContext;

class TRulerView : public TWorldView {
  ZN_CLASS_ID(TWorldView, 579)

public:
  static constexpr int16_t kThickness = 28;
  static constexpr int16_t kMinorTick = 6;
  static constexpr uint32_t kStyleType = FourCC("rlft");
  static constexpr int16_t kStyleId = 3142;
  static constexpr uint32_t kLengthDimension = 0x1000000;

  virtual void IRulerView(TShellDocument* document, TView* superView, LongPoint& location, LongPoint& size,
                          int32_t hDeterminer, int32_t vDeterminer, TWorldView* mainView,
                          const TFormulaContext* formatter);
  virtual void DrawMark(ZN_CPoint point, bool show);
  virtual void DrawRuler() = 0;
  virtual void DrawTick(int16_t /*position*/, int16_t /*length*/) {}
  virtual void DrawLabel(int16_t /*position*/, double /*value*/) {}
  virtual void FormatLabel(double value, Str255& text) const;
  virtual void HideMark();
  // Draws a label's text with its baseline at (h, v).
  virtual void DrawLabelText(int16_t h, int16_t v, const Str255& text);

  void GetSize(LongPoint& size) const override { size = {kThickness, kThickness}; }
  void Resize(int32_t width, int32_t height, bool invalidate) override;
  void SetLocation(int32_t h, int32_t v, bool invalidate) override;
  void DrawScreenLayer(const ZN_CRect& rect) override;
  void DrawForegroundLayer(const ZN_CRect& rect) override;

  // The mouse moved to a screen point over the world (show) or away from it.
  void MousePositionChanged(ZN_CPoint screenPoint, double worldH, double worldV, bool show);
  // The mark moves to a local point and world point.
  void MarkUpdate(ZN_CPoint localPoint, double worldH, double worldV, bool show);
  void MouseLeft() {
    if (!fMarkHidden) HideMark();
  }

  const TFormulaContext* fFormatter = nullptr;
  int32_t fAlongIndex = 1;
  int32_t fAcrossIndex = 0;
  TextStyle fTextStyle;
  FontInfo fFontInfo;
  bool fMarkHidden = true;
  int32_t fMarkPoint = 0;
  double fMarkWorld[2] = {0.0, 0.0};
  ZN_CPoint fMarkVector{0, kThickness};
  PenState fMarkPen;
  int16_t fMajorTickLength = 24;

protected:
  // The along coordinate of a point (h for the horizontal ruler).
  int16_t Along(ZN_CPoint p) const { return fAlongIndex == 1 ? p.h : p.v; }
  // The ruler's grid lines, each given to DrawTick and, when `label` says so, DrawLabel.
  void DrawGrid(bool alternate);
  void DrawLine(int16_t fromH, int16_t fromV, int16_t toH, int16_t toV);
};

class THRulerView : public TRulerView {
  ZN_CLASS_ID(TRulerView, 580)

public:
  static constexpr int16_t kLabelGap = 9;
  static constexpr int16_t kLabelBaseline = 24;

  void IHRulerView(TShellDocument* document, TView* superView, LongPoint location, TView* pane,
                   TWorldView* mainView, const TFormulaContext* formatter);
  void SuperViewChangedSize(LongPoint delta, bool invalidate) override;
  void DrawRuler() override;
  void DrawTick(int16_t position, int16_t length) override;
  void DrawLabel(int16_t position, double value) override;

  int16_t fLastLabelEnd = -900;
};

class TVRulerView : public TRulerView {
  ZN_CLASS_ID(TRulerView, 581)

public:
  void IVRulerView(TShellDocument* document, TView* superView, LongPoint location, TView* pane,
                   TWorldView* mainView, const TFormulaContext* formatter);
  void DrawRuler() override;
  void DrawTick(int16_t position, int16_t length) override;
  void DrawLabel(int16_t position, double value) override;
};
