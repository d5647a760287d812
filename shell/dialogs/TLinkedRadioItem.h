// Radio items that reveal other items: TLinkedRadioItem shows up to five
// items of its dialog while it is on and hides them (marked hidden by link)
// otherwise; TBitmapRadioItem draws its owner-drawn button as one of two
// bitmaps, control id + 1000 when off and control id + 3000 when on.
#pragma once

#include <array>

#include "SimpleDialogItems.h"

class TLinkedRadioItem : public TRadioItem {
  ZN_CLASS_ID(TRadioItem, 492)

public:
  static constexpr int16_t kMaxLinks = 5;
  struct TRadioLink {
    uint16_t controlId = 0;
    uint32_t identifier = 0;
  };

  void ILinkedRadioItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  // The links follow the layout; links beyond five are read past and kept out.
  void ReadData(TItemCursor& cursor) override;
  void Redisplay() override;
  int16_t NextValue(int32_t) override { return 1; }
  void ValueChanged() override;

  int16_t LinkCount() const { return fLinkCount; }
  const TRadioLink& Link(int16_t i) const { return fLinks[static_cast<size_t>(i)]; }

private:
  int16_t fLinkCount = 0;
  std::array<TRadioLink, kMaxLinks> fLinks{};
};

class TBitmapRadioItem : public TLinkedRadioItem {
  ZN_CLASS_ID(TLinkedRadioItem, 493)

public:
  static constexpr uint16_t kOffBitmapOffset = 1000, kOnBitmapOffset = 3000;
  void IBitmapRadioItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void DrawEntire(platform::DRAWITEMSTRUCT* draw) override;
  void DrawFocus(platform::DRAWITEMSTRUCT* draw) override;
  void DrawSelection(platform::DRAWITEMSTRUCT* draw) override;
  // The bitmap the button shows: on when checked or mixed (and for the focus), else off.
  uint16_t BitmapNumber(bool focus) const;

private:
  void DrawBitmap(platform::DRAWITEMSTRUCT* draw, uint16_t number);
};
