// The owner-drawn pop-ups: TColorPopupItem shows colour swatches (entry 0
// stands for differing colours, the last entry for a custom colour, which the
// item named "Morva" lets the user pick in the colour dialog) and tells up to
// three items of its dialog which colours to draw with; TPatternPopupItem
// shows the fill patterns (bitmaps n + 9) and TLinePopupItem the line widths
// (0 dotted), both in the colours the colour pop-up gave them. Every entry is
// 20 by 20 pixels.
#pragma once

#include <array>

#include "RGBColor.h"
#include "TMenuPopupItem.h"

// The focus frame of the owner-drawn pop-ups: black on the rectangle, white 2
// and 3 pixels inside, black 4 pixels inside.
void DrawPopupFocusFrame(platform::HDC dc, const platform::RECT& rect);

class TColorPopupItem : public TMenuPopupItem {
  ZN_CLASS_ID(TMenuPopupItem, 549)

public:
  static constexpr int16_t kMaxColours = 12;
  static constexpr int kEntrySize = 20;
  // The name of the item whose custom entry opens the colour dialog.
  static constexpr const char* kDialogColourName = "Morva";

  void IColorPopupItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void ReadData(TItemCursor& cursor) override;
  void ControlCreated() override;
  void MeasureItem(platform::MEASUREITEMSTRUCT* measure) override;
  void DrawEntire(platform::DRAWITEMSTRUCT* draw) override;
  void DrawSelection(platform::DRAWITEMSTRUCT* draw) override;
  void DrawFocus(platform::DRAWITEMSTRUCT* draw) override;
  int16_t LastEntryChosen() override;
  void SelectionChanged() override;
  void SelectEntry(int16_t n) override;
  void FinishLoad(int16_t enabled, bool redraw) override;

  virtual void PropagateColours(int16_t n);
  virtual void NoteColour(const RGBColor& colour);
  // The colour to apply; false when the user chose none.
  virtual bool GetColour(RGBColor* colour);
  virtual RGBColor ColourOfIndex(int16_t n);
  virtual int16_t IndexOfColour(const RGBColor& colour);
  virtual bool IsDialogColourItem() const;
  virtual void SetColour(const RGBColor& colour);
  virtual void DrawCustomMark(platform::HDC dc, const platform::RECT& rect);

  const RGBColor& CurrentColour() const { return fCurrentColour; }
  int16_t ColourCount() const { return fColourCount; }
  platform::COLORREF Colour(int16_t n) const { return fColours[static_cast<size_t>(n)]; }

  RGBColor fCurrentColour;
  Str255 fName;
  uint32_t fForeLink1 = 0, fForeLink2 = 0, fBackLink = 0;

private:
  int16_t LastEntry() const { return static_cast<int16_t>(fColourCount - 1); }
  int16_t SelectedEntry();
  void DrawSwatch(platform::DRAWITEMSTRUCT* draw, bool frame);
  void TellLinkedItem(uint32_t code, platform::COLORREF colour, bool foreground);

  int16_t fColourCount = 0;
  std::array<platform::COLORREF, kMaxColours> fColours{};
};

// Custom colours of the colour dialog, kept for the whole run (white at start).
std::array<platform::COLORREF, 16>& SharedCustomColours();

class TPatternPopupItem : public TMenuPopupItem {
  ZN_CLASS_ID(TMenuPopupItem, 550)

public:
  // The bitmap of entry n is this plus n in the first resource library.
  static constexpr int16_t kPatternBitmapOffset = 9;
  void IPatternPopupItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void MeasureItem(platform::MEASUREITEMSTRUCT* measure) override;
  void DrawEntire(platform::DRAWITEMSTRUCT* draw) override;
  void DrawSelection(platform::DRAWITEMSTRUCT* draw) override;
  void DrawFocus(platform::DRAWITEMSTRUCT* draw) override;

private:
  void DrawSample(platform::DRAWITEMSTRUCT* draw);
};

class TLinePopupItem : public TMenuPopupItem {
  ZN_CLASS_ID(TMenuPopupItem, 551)

public:
  void ILinePopupItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void MeasureItem(platform::MEASUREITEMSTRUCT* measure) override;
  void DrawEntire(platform::DRAWITEMSTRUCT* draw) override;
  void DrawSelection(platform::DRAWITEMSTRUCT* draw) override;
  void DrawFocus(platform::DRAWITEMSTRUCT* draw) override;

private:
  void DrawLine(platform::HDC dc, int16_t entry, platform::RECT rect);
};
