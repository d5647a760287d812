// The item factory over hand-assembled "fltr" resources, and the items'
// values: check box and radio states, text merging, integer entries.
#include <gtest/gtest.h>

#include <memory>

#include "DialogFixtures.h"
#include "SimpleDialogItems.h"
#include "TMacControl.h"
#include "TMacDialog.h"
#include "TTextFieldItem.h"

namespace {

// Appends a kind-7 entry with a single record (id 0, rectangle 4,4 to 60,14) and a layout whose
// grows word is 1; the factory makes such an entry a static text item.
FltrBytes& StaticEntry(FltrBytes& f, const char* code, const std::string& title = "Mass") {
  return f.Entry(7, code).Record(0, 0x50000000, 4, 4, 60, 14, title).Layout(1);
}

TEST(ItemFactory, BuildsEveryEntryInOrder) {
  FltrBytes f;
  StaticEntry(f, "labl");
  f.Entry(48, "chek").Record(101, 0x50010002, 4, 20, 80, 30, "Fixed").Layout(0);
  f.Entry(54, "push").Record(102, 0x50010000, 4, 40, 50, 54, "Apply").Layout(0);
  // The dialog numbers its items from 1, in the order of the entries.
  ItemsDialog dialog(f.Bytes());
  ASSERT_EQ(dialog.Count(), 3);
  EXPECT_TRUE(IsMemberOfClass(dialog.At(1), TStaticTextItem::kClassId));
  EXPECT_TRUE(IsMemberOfClass(dialog.At(2), TCheckBoxItem::kClassId));
  // Property kinds follow the entry kind: 1001 for the check box entry (kind 48) and 3 for the
  // push entry (kind 54).
  EXPECT_EQ(dialog.At(2)->fPropertyKind, 1001);
  EXPECT_EQ(dialog.At(3)->fPropertyKind, 3);
  EXPECT_EQ(dialog.At(3)->fDialogNumber, kItemsDialog);
  // The controls exist as windows of the dialog, a static with no id of its own.
  ASSERT_NE(dialog.At(2)->GetControl()->GetSafeHwnd(), nullptr);
  EXPECT_EQ(dialog.At(2)->GetControl()->GetDlgCtrlID(), 101);
  // Record id 0 comes out as control id 0xFFFF.
  EXPECT_EQ(dialog.At(1)->GetControl()->GetDlgCtrlID(), 0xFFFF);
  EXPECT_EQ(dialog.At(2)->GetControl()->GetWindowText(), "Fixed");
}

TEST(ItemFactory, BadOrShortListsStopWithTheItemsSoFar) {
  struct Case {
    const char* name;
    std::function<FltrBytes()> bytes;
    int32_t items;
  };
  // Each case gives the number of items made before the factory stops.
  const std::vector<Case> cases = {
      {"count 0", [] { return FltrBytes().Count(0); }, 0},
      {"kind 8 stops", [] {
         FltrBytes f;
         StaticEntry(f, "aaaa");
         // Kind 8 ends the build, so the third entry is not made even though it is well formed.
         f.Entry(8, "bbbb").Record(0, 0, 0, 0, 1, 1, "x").Layout(0);
         StaticEntry(f, "cccc");
         return f;
       }, 1},
      {"count beyond the bytes", [] {
         FltrBytes f;
         StaticEntry(f, "aaaa");
         StaticEntry(f, "bbbb");
         // With a count of 100 and only two entries, both are made and then the bytes run out.
         return f.Count(100);
       }, 2},
      {"entry cut short", [] {
         FltrBytes f;
         StaticEntry(f, "aaaa");
         // Only the id word follows the entry header.
         f.Entry(7, "bbbb").Short(0);
         return f;
       }, 1},
      {"title without its NUL", [] {
         FltrBytes f;
         StaticEntry(f, "aaaa");
         // Id, style and the rectangle (0,0)-(1,1) are present, and Short('a') adds the bytes 'a'
         // and 0; the layout words are absent, so the second entry is dropped.
         f.Entry(7, "bbbb").Short(0).Long(0).Short(0).Short(0).Short(1).Short(1).Short('a');
         return f;
       }, 1},
      {"rectangle far beyond any dialog", [] {
         FltrBytes f;
         StaticEntry(f, "aaaa");
         // A right and bottom of 32000 are rejected.
         f.Entry(7, "bbbb").Record(0, 0, 0, 0, 32000, 32000, "huge").Layout(0);
         return f;
       }, 1},
      {"rectangle inside out", [] {
         FltrBytes f;
         // Left and top of 40 exceed right and bottom of 10; as the only entry, it leaves no items
         // at all.
         f.Entry(7, "bbbb").Record(0, 0, 40, 40, 10, 10, "x").Layout(0);
         return f;
       }, 0},
      {"negative count", [] {
         FltrBytes f;
         StaticEntry(f, "aaaa");
         // A count of -1 makes nothing, even though a full entry follows.
         return f.Count(-1);
       }, 0},
  };
  // Every malformed list must fail quietly, so no case may raise a message box.
  AlertCounter alerts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh dialog, and ItemsDialog installs its resources only for its own
    // lifetime.
    ItemsDialog dialog(c.bytes().Bytes());
    EXPECT_EQ(dialog.Count(), c.items);
  }
  EXPECT_EQ(alerts.count, 0);
}

TEST(ItemFactory, EmptyTitlesTakeFifteenBytesAndDuplicatesBothExist) {
  FltrBytes f;
  StaticEntry(f, "same", "");
  const size_t first = f.BodySize();
  StaticEntry(f, "same", "second");
  // The header is 10 bytes (kind, code, format, attached), the record 15 (id 2, style 4, rectangle
  // 8, the empty title's NUL 1) and the layout 8.
  EXPECT_EQ(first, 10u + 15u + 8u);
  ItemsDialog dialog(f.Bytes());
  ASSERT_EQ(dialog.Count(), 2);
  // Looking up the shared code gives the first of the duplicates.
  EXPECT_EQ(dialog.Dialog().FindItem(FourCC("same")), dialog.At(1));
  EXPECT_EQ(dialog.At(2)->GetControl()->GetWindowText(), "second");
}

TEST(DialogItems, CheckBoxAndRadioShowTheirStates) {
  FltrBytes f;
  f.Entry(48, "chek").Record(101, 0x50010005, 4, 4, 80, 14, "Fixed").Layout(0);
  f.Entry(32, "radi").Record(102, 0x50010004, 4, 20, 80, 30, "On").Layout(0);
  ItemsDialog dialog(f.Bytes());
  TDialogItem* check = dialog.At(1);
  TDialogItem* radio = dialog.At(2);
  auto shown = [](TDialogItem* item) { return item->GetControl()->SendMessage(platform::BM_GETCHECK); };
  // Items start at 2 without showing it: set them off first.
  check->SetValue(0, true);
  radio->SetValue(0, true);
  check->SetValue(2, true);
  radio->SetValue(2, true);
  EXPECT_EQ(shown(check), 2);
  // The same value 2 shows as 2 in the check box but as 1 in the radio button.
  EXPECT_EQ(shown(radio), 1);
  // A value of 7 also shows as 2.
  check->SetValue(7, true);
  EXPECT_EQ(shown(check), 2);
  // A click gives the next value: 1 goes to 0, anything else to 1.
  EXPECT_EQ(check->NextValue(1), 0);
  EXPECT_EQ(check->NextValue(7), 1);
  // With a loaded state of 1, setting 0 counts as a change, and the flag comes back false for off.
  check->SetState(1, 1, true);
  check->SetValue(0, true);
  bool on = true;
  EXPECT_TRUE(check->HasChanged(&on));
  EXPECT_FALSE(on);
}

TEST(DialogItems, ShowTwoStoresWithoutShowingOrHiding) {
  FltrBytes f;
  StaticEntry(f, "labl");
  ItemsDialog dialog(f.Bytes());
  TDialogItem* item = dialog.At(1);
  item->Show(0);
  EXPECT_FALSE(item->GetControl()->IsWindowVisible());
  // Show(2) stores the value but leaves the window hidden, as Show(0) left it.
  item->Show(2);
  EXPECT_EQ(item->fShown, 2);
  EXPECT_FALSE(item->GetControl()->IsWindowVisible());
}

TEST(DialogItems, TextMergeKeepsOnlyAnAgreedText) {
  FltrBytes f;
  f.Entry(1, "name").Record(101, kEditStyle, 4, 4, 80, 14, "").Layout(0);
  ItemsDialog dialog(f.Bytes());
  auto* field = static_cast<TTextFieldItem*>(dialog.At(1));
  field->Clear();
  // Two equal merges keep the text, while two differing ones leave it empty.
  field->MergeText(Str255::FromCString("abc"));
  field->MergeText(Str255::FromCString("abc"));
  EXPECT_STREQ(field->fLoadedText.Text(), "abc");
  field->Clear();
  field->MergeText(Str255::FromCString("abc"));
  field->MergeText(Str255::FromCString("abd"));
  EXPECT_TRUE(field->fLoadedText.IsEmpty());
  // A plain text field reports an emptied entry as a change.
  field->Clear();
  field->MergeText(Str255::FromCString("abc"));
  field->ShowState(1, true);
  field->GetControl()->SetWindowText("");
  Str255 changed = Str255::FromCString("unchanged");
  // The call returns 1 and overwrites the preset text with the empty entry.
  EXPECT_EQ(field->GetChangedText(changed), 1);
  EXPECT_TRUE(changed.IsEmpty());
}

TEST(DialogItems, IntegerEntriesAreParsedWholeAndRangeChecked) {
  FltrBytes f;
  // The two longs after the layout set the range to 1 through 10.
  f.Entry(2, "cnt ").Record(101, kEditStyle, 4, 4, 80, 14, "").Layout(0).Long(1).Long(10);
  ItemsDialog dialog(f.Bytes());
  auto* field = static_cast<TIntegerFieldItem*>(dialog.At(1));
  EXPECT_EQ(field->fMinimum, 1);
  EXPECT_EQ(field->fMaximum, 10);
  // 70000 and -70000 read as numbers outside the range, while 99999999999 and 12abc are not
  // numbers at all; an empty entry and surrounding spaces both pass.
  const std::vector<std::pair<const char*, int16_t>> cases = {
      {"0", kEntryBelowMinimum}, {"11", kEntryAboveMaximum}, {"5", kEntryOK},        {"", kEntryOK},
      {"x", kEntryNotNumber},    {"70000", kEntryAboveMaximum}, {"12abc", kEntryNotNumber},
      {"-70000", kEntryBelowMinimum}, {"99999999999", kEntryNotNumber}, {" 7 ", kEntryOK}};
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    field->GetControl()->SetWindowText(text);
    EXPECT_EQ(field->Validate(), error);
  }
  // The loaded value shows as it is, even outside the range.
  field->Clear();
  field->SetInteger(50);
  EXPECT_STREQ(field->fLoadedText.Text(), "50");
  // A changed entry is applied as the value it reads.
  field->ShowState(1, true);
  field->GetControl()->SetWindowText("7");
  int32_t value = 0;
  // The entry reads 7, so the call reports a change with 1 and writes 7 out.
  EXPECT_EQ(field->GetChangedInteger(&value), 1);
  EXPECT_EQ(value, 7);
}

TEST(DialogItems, FormatTwoMakesALabelThatNamesTheField) {
  FltrBytes f;
  // Format 2 takes two records, the label (id 200) first and then the field (id 101); the layout
  // words are grows 0, selector 0 and editable 0.
  f.Entry(1, "name", 2)
      .Record(200, 0x50000100, 4, 4, 40, 14, "Name:")
      .Record(101, kEditStyle, 44, 4, 120, 14, "")
      .Layout(0, 0, 0);
  ItemsDialog dialog(f.Bytes());
  auto* field = static_cast<TTextFieldItem*>(dialog.At(1));
  ASSERT_NE(field->Label(), nullptr);
  // The label names its field by the field's control id.
  EXPECT_EQ(field->Label()->Buddy(), 101);
  // Layout word 2 is 0: the field stays disabled while its label follows.
  field->SetEnabled(1, 0);
  EXPECT_FALSE(field->GetControl()->IsWindowEnabled());
  EXPECT_TRUE(field->Label()->IsWindowEnabled());
}

}  // namespace
