// Colour, pattern and line pop-ups: colours noted from several targets, the
// custom entry, the colours told to linked items, and the drawn samples.
#include <gtest/gtest.h>

#include "DialogFixtures.h"
#include "TColorPopupItem.h"
#include "TMacControl.h"
#include "platform/color_dialog.h"
#include "platform/gdi.h"

namespace {

// All three pop-ups are owner-drawn, fixed-height drop-down lists that keep strings, so the tests
// can call their draw methods with their own requests.
constexpr uint32_t kDrawnCombo =
    0x50010000 | platform::CBS_DROPDOWNLIST | platform::CBS_OWNERDRAWFIXED | platform::CBS_HASSTRINGS;
constexpr platform::COLORREF kRed = platform::RGB(255, 0, 0), kGreen = platform::RGB(0, 255, 0),
                             kBlue = platform::RGB(0, 0, 255);

// A colour pop-up of white, red, green, blue and a custom entry, linked to "line" (foreground) and "patt"
// (background), followed by that line and pattern pop-up.
FltrBytes ColourDialogEntries(const char* name, const char* foreLink = "line", int16_t count = 5) {
  FltrBytes f;
  f.Entry(21, "colr").Record(101, kDrawnCombo, 4, 4, 40, 80, "").Layout(0);
  // After the colour entry's record come three link codes: foreLink, a code of zeros, then "patt".
  f.Long(static_cast<int32_t>(StrToFourCC(foreLink))).Long(static_cast<int32_t>(FourCC("0000")));
  f.Long(static_cast<int32_t>(FourCC("patt"))).Short(count);
  // Twelve colour slots are always written, whatever count says, with zeros after the fifth. This
  // keeps the name and the later entries at fixed places even when count is 40.
  const platform::COLORREF colours[12] = {platform::RGB(255, 255, 255), kRed, kGreen, kBlue, 0};
  for (platform::COLORREF c : colours) f.Long(static_cast<int32_t>(c));
  // The pop-up's name ends the entry; the tests show "Morva" opening the colour dialog from the
  // custom entry, and "Paint" not.
  f.Text(name);
  f.Entry(22, "line").Record(102, kDrawnCombo, 50, 4, 90, 80, "").Layout(0);
  f.Short(3).Text("").Text("").Text("").Short(0).Short(1).Short(3);
  f.Entry(23, "patt").Record(103, kDrawnCombo, 100, 4, 140, 80, "").Layout(0);
  f.Short(2).Text("").Text("").Short(0).Short(1);
  return f;
}

// Builds the three-item dialog from those bytes; At(1), At(2) and At(3) are the colour, line and
// pattern pop-ups, in entry order.
struct ColourDialog {
  explicit ColourDialog(const char* name = "Paint") : dialog(ColourDialogEntries(name).Bytes()) {}
  TColorPopupItem& Colour() { return *static_cast<TColorPopupItem*>(dialog.At(1)); }
  TMenuPopupItem& Line() { return *static_cast<TMenuPopupItem*>(dialog.At(2)); }
  TMenuPopupItem& Pattern() { return *static_cast<TMenuPopupItem*>(dialog.At(3)); }
  // Reads the combo box's current selection, which is the entry FinishLoad picked.
  int Selected() { return static_cast<int>(Colour().GetControl()->SendMessage(platform::CB_GETCURSEL)); }
  // Clears the marks, notes the colour of each object in turn, then calls FinishLoad(1, true),
  // which picks the selection and passes the colour to the linked items.
  void Load(std::initializer_list<RGBColor> colours) {
    Colour().ClearMarks();
    for (const RGBColor& c : colours) Colour().NoteColour(c);
    Colour().FinishLoad(1, true);
  }
  ItemsDialog dialog;
};

// A 20 x 20 memory surface to draw entries into.
class Surface {
public:
  // The screen DC is used only to make a compatible DC and bitmap; selecting the bitmap makes it
  // the surface the draw calls paint on.
  Surface() {
    platform::HDC screen = platform::GetDC(nullptr);
    fDC = platform::CreateCompatibleDC(screen);
    fBitmap = platform::CreateCompatibleBitmap(screen, 20, 20);
    platform::ReleaseDC(nullptr, screen);
    platform::SelectObject(fDC, fBitmap);
  }
  // The DC is deleted first, so the bitmap is no longer selected into a live DC when it is
  // deleted.
  ~Surface() {
    platform::DeleteDC(fDC);
    platform::DeleteObject(fBitmap);
  }
  // Only the entry, action, state, DC and the full 20 x 20 rectangle are filled in.
  platform::DRAWITEMSTRUCT Request(platform::UINT entry, platform::UINT action, platform::UINT state = 0) {
    platform::DRAWITEMSTRUCT draw;
    draw.itemID = entry;
    draw.itemAction = action;
    draw.itemState = state;
    draw.hDC = fDC;
    draw.rcItem = platform::RECT{0, 0, 20, 20};
    return draw;
  }
  platform::COLORREF Pixel(int x, int y) { return platform::GetPixel(fDC, x, y); }

private:
  platform::HDC fDC;
  platform::HBITMAP fBitmap;
};

TEST(ColourPopups, DifferentColoursSelectEntryZeroAndTellBlackOnWhite) {
  ColourDialog d;
  ASSERT_EQ(d.dialog.Count(), 3);
  EXPECT_EQ(d.Colour().fPropertyKind, 1012);
  EXPECT_EQ(d.Colour().GetEntryCount(), 5);
  // Red and blue differ, so no single colour applies: entry 0 (white) is selected, the line is
  // told black, the pattern is told white, and GetColour reports false.
  d.Load({DeviceToRGBColor(kRed), DeviceToRGBColor(kBlue)});
  EXPECT_EQ(d.Selected(), 0);
  EXPECT_EQ(d.Line().fForeColour, platform::RGB(0, 0, 0));
  EXPECT_EQ(d.Pattern().fBackColour, platform::RGB(255, 255, 255));
  EXPECT_EQ(d.Colour().CurrentColour(), (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
  RGBColor chosen;
  EXPECT_FALSE(d.Colour().GetColour(&chosen));
  // One colour: its entry, and the linked items draw with it.
  d.Load({DeviceToRGBColor(kGreen), DeviceToRGBColor(kGreen)});
  EXPECT_EQ(d.Selected(), 2);
  EXPECT_EQ(d.Line().fForeColour, kGreen);
  EXPECT_EQ(d.Pattern().fBackColour, kGreen);
  d.Colour().GetControl()->SendMessage(platform::CB_SETCURSEL, 3);
  ASSERT_TRUE(d.Colour().GetColour(&chosen));
  EXPECT_EQ(RGBColorToDevice(chosen), kBlue);
}

TEST(ColourPopups, ColourRecordsKeepTheProgramsChannelOrder) {
  // The first channel's high byte is red, the second's blue, the third's green.
  const RGBColor record{0x1200, 0x3400, 0x5600};
  // In {0x1200, 0x3400, 0x5600} the high bytes are 0x12 for red, 0x34 for blue and 0x56 for green,
  // giving RGB(0x12, 0x56, 0x34).
  EXPECT_EQ(RGBColorToDevice(record), platform::RGB(0x12, 0x56, 0x34));
  EXPECT_EQ(DeviceToRGBColor(platform::RGB(0x12, 0x56, 0x34)), record);
  ColourDialog d;
  // Only the second channel is full, which is blue, entry 3 after white, red and green.
  EXPECT_EQ(d.Colour().IndexOfColour(RGBColor{0, 0xFF00, 0}), 3);  // blue
}

TEST(ColourPopups, AnUnknownColourBecomesTheMarkedCustomEntry) {
  ColourDialog d;
  const RGBColor odd = DeviceToRGBColor(platform::RGB(10, 20, 30));
  // A colour matching none of the four fixed entries goes into entry 4, the custom one, which then
  // holds it.
  d.Load({odd});
  EXPECT_EQ(d.Selected(), 4);
  EXPECT_EQ(d.Colour().Colour(4), platform::RGB(10, 20, 30));
  Surface surface;
  auto draw = surface.Request(4, platform::ODA_DRAWENTIRE);
  d.Colour().DrawEntire(&draw);
  EXPECT_EQ(surface.Pixel(1, 1), platform::RGB(10, 20, 30));  // the swatch
  EXPECT_EQ(surface.Pixel(10, 10), platform::RGB(0, 0, 0));    // the mark's black centre
  EXPECT_EQ(surface.Pixel(10, 5), platform::RGB(255, 255, 255));
}

TEST(ColourPopups, OnlyTheSpecialItemOpensTheColourDialog) {
  int asked = 0;
  // Counts each colour dialog request, requires the full dialog, and answers OK with RGB(1, 2, 3)
  // while keeping the custom colours.
  platform::SetColorDialogResponder([&](const platform::ColorDialogRequest& request) {
    ++asked;
    EXPECT_TRUE(request.fullOpen);
    return platform::ColorDialogAnswer{true, platform::RGB(1, 2, 3), request.custom};
  });
  ColourDialog plain;
  plain.Load({DeviceToRGBColor(kRed)});
  // Red is entry 1 in both pop-ups; of the two, only the special one asks the dialog, once, when
  // entry 4 is selected, and the answer reaches the line pop-up.
  EXPECT_EQ(plain.Colour().LastEntryChosen(), 1);
  EXPECT_EQ(asked, 0);
  ColourDialog special("Morva");
  special.Load({DeviceToRGBColor(kRed)});
  special.Colour().GetControl()->SendMessage(platform::CB_SETCURSEL, 4);
  EXPECT_EQ(special.Colour().LastEntryChosen(), 1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(RGBColorToDevice(special.Colour().CurrentColour()), platform::RGB(1, 2, 3));
  EXPECT_EQ(special.Line().fForeColour, platform::RGB(1, 2, 3));
  // Removes the responder so later tests do not reach it.
  platform::SetColorDialogResponder({});
}

TEST(ColourPopups, LinkedCodesOfZerosAreSkipped) {
  // With foreLink "0000", loading red leaves the line pop-up's foreground at 0.
  ItemsDialog dialog(ColourDialogEntries("Paint", "0000").Bytes());
  auto& colour = *static_cast<TColorPopupItem*>(dialog.At(1));
  auto& line = *static_cast<TMenuPopupItem*>(dialog.At(2));
  colour.ClearMarks();
  colour.NoteColour(DeviceToRGBColor(kRed));
  colour.FinishLoad(1, true);
  EXPECT_EQ(line.fForeColour, 0u);
}

TEST(ColourPopups, CountsBeyondTwelveKeepTwelveColoursAndTheEntriesAfter) {
  // A count of 40 is cut to 12 colours, and the line and pattern entries after it still parse, so
  // Count is 3.
  ItemsDialog dialog(ColourDialogEntries("Paint", "line", 40).Bytes());
  ASSERT_EQ(dialog.Count(), 3);
  EXPECT_EQ(static_cast<TColorPopupItem*>(dialog.At(1))->ColourCount(), 12);
  EXPECT_EQ(static_cast<TColorPopupItem*>(dialog.At(1))->GetEntryCount(), 12);
}

TEST(ColourPopups, LineEntryZeroIsDrawnDotted) {
  ColourDialog d;
  auto& line = d.Line();
  line.fForeColour = kRed;
  Surface surface;
  // Counts how many of the 20 pixels in row y are red.
  auto count = [&](int y) {
    int red = 0;
    for (int x = 0; x < 20; ++x) red += surface.Pixel(x, y) == kRed;
    return red;
  };
  auto draw = surface.Request(0, platform::ODA_SELECT);
  // Entry 0 is drawn dotted and entry 1 solid, both in the line's fForeColour.
  line.DrawSelection(&draw);
  const int dotted = count(10);
  EXPECT_GT(dotted, 2);
  EXPECT_LT(dotted, 14);  // the line runs from 2 to 18: gaps between the dots
  draw = surface.Request(1, platform::ODA_SELECT);
  line.DrawSelection(&draw);
  EXPECT_GE(count(10), 15);  // solid
}

}  // namespace
