// Pop-up items with their own entries: the title entry and marks of mixed
// values, the asterisk rule, choices and menu commands.
#include <gtest/gtest.h>

#include "DialogFixtures.h"
#include "Menus.h"
#include "TMacControl.h"
#include "TMenuPopupItem.h"

namespace {

// A drop-down list combo box that stores its own strings, used by every pop-up here.
constexpr uint32_t kComboStyle = 0x50010000 | platform::CBS_DROPDOWNLIST | platform::CBS_HASSTRINGS;

// A pop-up of the kind with the title and the entries " Euler" (1), " Semi-implicit" (2), " Runge" (3).
FltrBytes MethodPopup(int16_t kind, const std::string& title) {
  // Each entry text starts with a space that a mark can replace. The values 1, 2, 3 follow the
  // texts, and kind 20 appends a menu id of 4.
  FltrBytes f;
  f.Entry(kind, "meth").Record(101, kComboStyle, 4, 4, 80, 60, title).Layout(0);
  f.Short(3).Text(" Euler").Text(" Semi-implicit").Text(" Runge").Short(1).Short(2).Short(3);
  if (kind == 20) f.Short(4);
  return f;
}

// Reads each entry's text through GetItemText, in index order.
std::vector<std::string> Entries(TMenuPopupItem& popup) {
  std::vector<std::string> out;
  for (int16_t i = 0; i < popup.GetEntryCount(); ++i) {
    Str255 text;
    popup.GetItemText(i, text);
    out.emplace_back(text.Text());
  }
  return out;
}

int Selected(TMenuPopupItem& popup) { return static_cast<int>(popup.GetControl()->SendMessage(platform::CB_GETCURSEL)); }

TEST(PopupItems, TheFactoryMakesEachKindWithItsEntriesAndValues) {
  // Each pair is a kind and the property kind it should produce. For every kind, ValueOfIndex(2)
  // is 3, and the unknown value 9 falls back to index 0.
  const std::pair<int16_t, int16_t> kinds[] = {{17, 11}, {18, 1011}, {19, 1015}, {20, 1010}};
  for (const auto& [kind, propertyKind] : kinds) {
    SCOPED_TRACE(kind);
    ItemsDialog dialog(MethodPopup(kind, "").Bytes());
    ASSERT_EQ(dialog.Count(), 1);
    auto* popup = static_cast<TMenuPopupItem*>(dialog.At(1));
    EXPECT_EQ(popup->fPropertyKind, propertyKind);
    EXPECT_EQ(Entries(*popup), (std::vector<std::string>{" Euler", " Semi-implicit", " Runge"}));
    EXPECT_EQ(popup->ValueOfIndex(2), 3);
    EXPECT_EQ(popup->IndexOfValue(9), 0);
    if (kind == 20) {
      EXPECT_EQ(popup->fMenuId, 4);
    }
  }
  // An entry count beyond the resource stops the building.
  FltrBytes cut;
  // The count of 3 with only one text behind it means nothing is built.
  cut.Entry(18, "meth").Record(101, kComboStyle, 4, 4, 80, 60, "").Layout(0).Short(3).Text(" Euler");
  ItemsDialog dialog(cut.Bytes());
  EXPECT_EQ(dialog.Count(), 0);
}

TEST(PopupItems, MixedValuesShowTheTitleAndMarkEveryValueSeen) {
  ItemsDialog dialog(MethodPopup(18, "Mixed").Bytes());
  auto& popup = *static_cast<TMenuPopupItem*>(dialog.At(1));
  popup.ClearMarks();
  // Values 1, 2 and 2 disagree. The title "Mixed" is inserted as entry 0 and selected, each value
  // seen is marked with '-', and Runge keeps its space.
  for (int16_t value : {1, 2, 2}) popup.NoteValue(value);
  popup.FinishLoad(1, true);
  EXPECT_EQ(Entries(popup), (std::vector<std::string>{"Mixed", "-Euler", "-Semi-implicit", " Runge"}));
  EXPECT_EQ(Selected(popup), 0);
  int16_t value = 0;
  // GetValue fails while the title is selected.
  EXPECT_FALSE(popup.GetValue(&value));
  // Choosing an entry below the title gives its value.
  popup.GetControl()->SendMessage(platform::CB_SETCURSEL, 3);
  ASSERT_TRUE(popup.GetValue(&value));
  EXPECT_EQ(value, 3);
  // Clearing takes only the leading marks: the hyphen of the entry's own text stays.
  popup.ClearMarks();
  EXPECT_EQ(Entries(popup), (std::vector<std::string>{"Euler", "Semi-implicit", " Runge"}));
  // A second clear finds no leading mark and changes nothing.
  popup.ClearMarks();
  EXPECT_EQ(Entries(popup)[1], "Semi-implicit");
}

TEST(PopupItems, AgreeingValuesSelectTheirEntryAndNoValueSelectsTheFirst) {
  ItemsDialog dialog(MethodPopup(18, "").Bytes());
  auto& popup = *static_cast<TMenuPopupItem*>(dialog.At(1));
  popup.ClearMarks();
  // With no value noted, index 0 is selected. Two notes of 2 select index 1, and GetValue fails
  // until the user picks a different entry.
  popup.FinishLoad(1, true);
  EXPECT_EQ(Selected(popup), 0);
  popup.ClearMarks();
  popup.NoteValue(2);
  popup.NoteValue(2);
  popup.FinishLoad(1, true);
  EXPECT_EQ(Selected(popup), 1);
  int16_t value = 0;
  EXPECT_FALSE(popup.GetValue(&value));
  // There is no title here, so index 2 is Runge with value 3.
  popup.GetControl()->SendMessage(platform::CB_SETCURSEL, 2);
  ASSERT_TRUE(popup.GetValue(&value));
  EXPECT_EQ(value, 3);
  // A disabled load disables the combo box.
  popup.FinishLoad(0, true);
  EXPECT_FALSE(popup.GetControl()->IsWindowEnabled());
}

TEST(PopupItems, AddEntryTicksWithAnAsterisk) {
  ItemsDialog dialog(MethodPopup(17, "").Bytes());
  auto& popup = *static_cast<TMenuPopupItem*>(dialog.At(1));
  popup.ResetEntries();
  // A flag of 1 puts '*' in place of the leading space, or in front of text that has no space. A
  // flag of 0 keeps the text as given. Inserting an empty text adds no entry.
  popup.AddEntry(Str255::FromCString(" Blank first"), 1);
  popup.AddEntry(Str255::FromCString("Plain"), 1);
  popup.AddEntry(Str255::FromCString(" Unmarked"), 0);
  popup.InsertEntry(Str255(), 0);
  EXPECT_EQ(Entries(popup), (std::vector<std::string>{"*Blank first", "*Plain", " Unmarked"}));
}

TEST(PopupItems, CommandsMapEntriesToTheItemsOfTheMenu) {
  ItemsDialog dialog(MethodPopup(20, "").Bytes());
  auto& popup = *static_cast<TMenuPopupItem*>(dialog.At(1));
  popup.ClearMarks();
  // Commands of a menu's items are -(menu << 8 | item).
  popup.SelectCommand(-(4 << 8 | 2));
  popup.SelectCommand(-(5 << 8 | 3));  // another menu: not noted
  popup.FinishLoad(1, true);
  EXPECT_EQ(Selected(popup), 1);
  popup.GetControl()->SendMessage(platform::CB_SETCURSEL, 2);
  int16_t command = 0;
  ASSERT_TRUE(popup.GetCommand(&command));
  EXPECT_EQ(command, CommandFromMenuItem(4, 3));
}

TEST(PopupItems, AFormatTwoEntryShowsItsLabel) {
  FltrBytes f;
  // The entry uses format 2. Its label record (id 200) comes before the combo box and becomes
  // LabelWindow.
  f.Entry(18, "meth", 2)
      .Record(200, 0x50000000, 4, 4, 40, 14, "Method:")
      .Record(101, kComboStyle, 44, 4, 120, 60, "")
      .Layout(0)
      .Short(1)
      .Text(" Euler")
      .Short(1);
  ItemsDialog dialog(f.Bytes());
  auto& popup = *static_cast<TMenuPopupItem*>(dialog.At(1));
  ASSERT_NE(popup.LabelWindow(), nullptr);
  popup.ClearMarks();
  popup.FinishLoad(1, true);
  EXPECT_EQ(popup.LabelWindow()->GetWindowText(), "Method:");
}

}  // namespace
