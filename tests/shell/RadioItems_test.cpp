// Linked radio items reveal their linked items while on; bitmap radio items
// choose their picture by state.
#include <gtest/gtest.h>

#include "DialogFixtures.h"
#include "TLinkedRadioItem.h"
#include "TMacControl.h"

namespace {

// Writes a linked radio entry of the given kind: the item record, then the link count, then for
// each link a control id followed by the four-character code of the item it controls.
FltrBytes& LinkedRadio(FltrBytes& f, int16_t kind, uint16_t id, std::initializer_list<std::pair<uint16_t, const char*>> links) {
  f.Entry(kind, "optn").Record(id, 0x50010004, 4, 4, 60, 14, "Option").Layout(0).Short(0);
  f.Short(static_cast<int16_t>(links.size()));
  for (const auto& [controlId, code] : links) f.Short(static_cast<int16_t>(controlId)).Long(static_cast<int32_t>(StrToFourCC(code)));
  return f;
}

// A kind-48 item that a link can name by its control id and code.
FltrBytes& Label(FltrBytes& f, const char* code, uint16_t id) {
  return f.Entry(48, code).Record(id, 0x50010002, 4, 30, 60, 40, "Box").Layout(0);
}

TEST(RadioItems, ALinkedRadioShowsItsItemsOnlyWhileOn) {
  FltrBytes f;
  LinkedRadio(f, 33, 101, {{201, "lenA"}, {202, "wron"}, {203, "lenB"}});
  Label(f, "lenA", 201);
  Label(f, "lenX", 202);  // the control id matches, the identifier does not
  Label(f, "lenB", 203);
  ItemsDialog dialog(f.Bytes());
  ASSERT_EQ(dialog.Count(), 4);
  // At is 1-based: item 1 is the radio and items 2 to 4 are the labels in order.
  auto& radio = *static_cast<TLinkedRadioItem*>(dialog.At(1));
  EXPECT_EQ(radio.LinkCount(), 3);
  // Values 0 and 2 both count as off. Item 2, whose id and code both match, is hidden by the link.
  // Item 3, whose code differs, is left alone. Item 4 is hidden.
  for (int32_t value : {0, 2}) {
    radio.SetState(value, 1, true);
    EXPECT_EQ(dialog.At(2)->fShown, 0);
    EXPECT_EQ(dialog.At(2)->fHiddenByLink, 1);
    EXPECT_EQ(dialog.At(3)->fHiddenByLink, 0);
    EXPECT_EQ(dialog.At(4)->fShown, 0);
  }
  // Value 1 is on: the linked items are shown again and the control is checked.
  radio.SetState(1, 1, true);
  EXPECT_EQ(dialog.At(2)->fHiddenByLink, 0);
  EXPECT_EQ(dialog.At(4)->fShown, 1);
  EXPECT_EQ(radio.GetControl()->SendMessage(platform::BM_GETCHECK), 1);
  // A click never turns it off.
  EXPECT_EQ(radio.NextValue(1), 1);
}

TEST(RadioItems, LinksBeyondFiveAreLeftOutAndAShortListStops) {
  FltrBytes f;
  LinkedRadio(f, 33, 101, {{201, "a001"}, {202, "a002"}, {203, "a003"}, {204, "a004"}, {205, "a005"}, {206, "a006"}});
  Label(f, "a006", 206);
  ItemsDialog dialog(f.Bytes());
  // Only the first five links are kept, so the dialog holds just the radio and its label.
  ASSERT_EQ(dialog.Count(), 2);
  EXPECT_EQ(static_cast<TLinkedRadioItem*>(dialog.At(1))->LinkCount(), 5);
  FltrBytes cut;
  // The entry claims two links but holds one control id and no code. Reading stops, and the dialog
  // gets no items at all, not even the radio.
  cut.Entry(33, "optn").Record(101, 0x50010004, 4, 4, 60, 14, "Option").Layout(0).Short(0).Short(2).Short(201);
  ItemsDialog shortList(cut.Bytes());
  EXPECT_EQ(shortList.Count(), 0);
}

TEST(RadioItems, ABitmapRadioChoosesItsBitmapByState) {
  FltrBytes f;
  LinkedRadio(f, 34, 120, {});
  ItemsDialog dialog(f.Bytes());
  auto& radio = *static_cast<TBitmapRadioItem*>(dialog.At(1));
  EXPECT_TRUE(IsMemberOfClass(&radio, TBitmapRadioItem::kClassId));
  const std::pair<int32_t, uint16_t> states[] = {{0, 1120}, {1, 3120}, {2, 3120}};
  for (const auto& [value, bitmap] : states) {
    // Setting a different value first makes the second call a real change. Value 0 picks 1120, and
    // values 1 and 2 pick 3120. With true, the number is 3120 in every state.
    radio.SetValue(value == 0 ? 1 : 0, true);
    radio.SetValue(value, true);
    EXPECT_EQ(radio.BitmapNumber(false), bitmap);
    EXPECT_EQ(radio.BitmapNumber(true), 3120);
  }
}

}  // namespace
