// Property dialogs load number fields, pop-ups and colour pop-ups from the
// edited objects and apply the user's changes as property commands.
#include <gtest/gtest.h>

#include <memory>

#include "DialogDoubles.h"
#include "DialogFixtures.h"
#include "FieldDoubles.h"
#include "ShellDoubles.h"
#include "TColorPopupItem.h"
#include "TMacControl.h"
#include "TNumberField.h"

namespace {

constexpr int16_t kPropertiesDialog = 1005;
// The four-character codes that the entries below are found by.
constexpr uint32_t kMassCode = FourCC("mass"), kMethodCode = FourCC("meth"), kColourCode = FourCC("colr");
constexpr uint32_t kBindingComboStyle = 0x50010000 | platform::CBS_DROPDOWNLIST | platform::CBS_HASSTRINGS;
constexpr platform::COLORREF kBindingRed = platform::RGB(255, 0, 0), kBindingBlue = platform::RGB(0, 0, 255);

std::vector<uint8_t> PropertyItems() {
  // The entries are a number field "mass", a pop-up "meth" titled "Mixed" with values 1 to 3, and
  // an owner-draw colour pop-up "colr". After three zero longs and Short(4), the colour entry
  // takes twelve colours; the elements not given are zero. The text "Paint" ends it.
  FltrBytes f;
  f.Entry(3, "mass").Record(101, kEditStyle, 4, 4, 60, 14, "").Layout(0);
  f.Entry(18, "meth").Record(102, kBindingComboStyle, 4, 20, 80, 60, "Mixed").Layout(0);
  f.Short(3).Text(" Euler").Text(" Verlet").Text(" Runge").Short(1).Short(2).Short(3);
  f.Entry(21, "colr").Record(103, kBindingComboStyle | platform::CBS_OWNERDRAWFIXED, 90, 20, 120, 80, "").Layout(0);
  f.Long(0).Long(0).Long(0).Short(4);
  const platform::COLORREF colours[12] = {platform::RGB(255, 255, 255), kBindingRed, kBindingBlue, 0};
  for (platform::COLORREF c : colours) f.Long(static_cast<int32_t>(c));
  f.Text("Paint");
  return f.Bytes();
}

class BindingTest : public ::testing::Test {
protected:
  // Objects a and b agree on method 2 and colour red but disagree on mass (2 and 3). a gives the
  // low bound 0 and b the high bound 10. The dialog opens on both objects.
  void SetUp() override {
    EnsureEditClass();
    for (ObjectA* o : {&a, &b}) {
      o->popups[kMethodCode] = 2;
      o->colours[kColourCode] = DeviceToRGBColor(kBindingRed);
    }
    a.formulas[kMassCode] = std::make_shared<TFormulaValue>(2.0);
    b.formulas[kMassCode] = std::make_shared<TFormulaValue>(3.0);
    a.lowBound = 0;
    b.highBound = 10;
    objects.reset(ListOf({&a, &b}));
    dialog = OpenModeless(kPropertiesDialog, objects.get());
  }
  void TearDown() override { platform::DestroyWindow(dialog->GetWindowHandle()); }
  template <class T>
  T& Item(uint32_t code) {
    // Finds the item by code and casts it to the type the caller names. The caller must know the
    // item's type.
    return *static_cast<T*>(dialog->FindItem(code));
  }
  int Selected(uint32_t code) {
    return static_cast<int>(dialog->FindItem(code)->GetControl()->SendMessage(platform::CB_GETCURSEL));
  }
  // Returns the first logged command made for the code, or null if none was made.
  const CommandLog::Entry* MadeFor(uint32_t code) {
    for (const CommandLog::Entry& e : commands.log.made)
      if (e.code == code) return &e;
    return nullptr;
  }

  // These are declared before a, b, objects and dialog, so they exist when SetUp opens the dialog.
  RecordingApp app;
  RecordingPropertyCommands commands;
  TestClasses classes;
  NumberTextEvaluator evaluator;
  ProgramResources resources{DialogResources(kPropertiesDialog, PropertyItems())};
  ObjectA a, b;
  std::unique_ptr<TObjectList> objects;
  TTemplateDialog* dialog = nullptr;
};

// Mass is blank because 2 and 3 disagree, and its bounds are a's low bound and b's high bound.
// Method value 2 and red, the second colour, both select index 1.
TEST_F(BindingTest, ItemsLoadTheObjectsValues) {
  auto& mass = Item<TNumberField>(kMassCode);
  EXPECT_TRUE(mass.IsBlank());
  EXPECT_EQ(mass.Minimum(), 0);
  EXPECT_EQ(mass.Maximum(), 10);
  EXPECT_EQ(Selected(kMethodCode), 1);
  EXPECT_EQ(Selected(kColourCode), 1);
  EXPECT_TRUE(mass.GetControl()->IsWindowEnabled());
}

TEST_F(BindingTest, ChangedItemsBecomePropertyCommands) {
  auto& mass = Item<TNumberField>(kMassCode);
  mass.GetControl()->SetWindowText("2.5");
  ASSERT_EQ(mass.Validate(), kEntryOK);
  // DoItemHit returns 1 when the item makes a command and 0 when it makes none.
  EXPECT_EQ(dialog->DoItemHit(&mass), 1);
  const CommandLog::Entry* made = MadeFor(kMassCode);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->kind, 1005);
  ASSERT_NE(made->value.formula, nullptr);
  EXPECT_EQ(made->value.formula->GetValue(), 2.5);

  // Index 2 is Verlet's successor Runge, value 3, logged with kind 1011.
  dialog->FindItem(kMethodCode)->GetControl()->SendMessage(platform::CB_SETCURSEL, 2);
  EXPECT_EQ(dialog->DoItemHit(dialog->FindItem(kMethodCode)), 1);
  ASSERT_NE(MadeFor(kMethodCode), nullptr);
  EXPECT_EQ(MadeFor(kMethodCode)->kind, 1011);
  EXPECT_EQ(MadeFor(kMethodCode)->value.number, 3);

  // Index 2 of the colour list is blue, the third colour.
  dialog->FindItem(kColourCode)->GetControl()->SendMessage(platform::CB_SETCURSEL, 2);
  EXPECT_EQ(dialog->DoItemHit(dialog->FindItem(kColourCode)), 1);
  ASSERT_NE(MadeFor(kColourCode), nullptr);
  EXPECT_EQ(RGBColorToDevice(MadeFor(kColourCode)->value.colour), kBindingBlue);
}

TEST_F(BindingTest, UnchangedItemsMakeNoCommand) {
  for (uint32_t code : {kMassCode, kMethodCode, kColourCode}) EXPECT_EQ(dialog->DoItemHit(dialog->FindItem(code)), 0);
  EXPECT_TRUE(commands.log.made.empty());
}

// Push buttons are enabled by the edited objects' command properties and apply as do-commands (on
// the objects for the object button, kind 1013); a button named by the dialog's own number is neither
// enabled by loading nor applied; the kinds 1007-1009 and 1014 neither load nor apply.
TEST(PropertyKinds, PushButtonsFollowTheCommandPropertiesAndOtherKindsStayInert) {
  EnsureEditClass();
  RecordingApp app;
  RecordingPropertyCommands commands;
  TestClasses classes;
  const uint32_t reset = FourCC("rset"), objectDo = FourCC("obDo"), absent = FourCC("none"), inert = FourCC("inrt");
  // The code's bytes are the dialog number's low byte, then its high byte, then two zeros. The
  // item is then found under the dialog number itself.
  const char ownNumber[4] = {static_cast<char>(kPropertiesDialog & 0xFF), static_cast<char>(kPropertiesDialog >> 8), 0,
                             0};
  FltrBytes f;
  f.Entry(54, "rset").Record(101, 0x50010000, 4, 4, 50, 18, "Reset").Layout(0);
  f.Entry(55, "obDo").Record(102, 0x50010000, 4, 20, 50, 34, "Do").Layout(0);
  f.Entry(54, "none").Record(103, 0x50010000, 4, 36, 50, 50, "None").Layout(0);
  f.Entry(54, ownNumber).Record(104, 0x50010000, 4, 52, 50, 66, "Own").Layout(0);
  f.Entry(48, "inrt").Record(105, 0x50010005, 60, 4, 120, 18, "Inert").Layout(0);
  ProgramResources resources(DialogResources(kPropertiesDialog, f.Bytes()));
  ObjectA a;
  // The command properties enable reset, objectDo and the dialog number. "none" is absent, so its
  // button stays disabled.
  a.commands = {{reset, true}, {objectDo, true}, {static_cast<uint32_t>(kPropertiesDialog), true}};
  a.bools[inert] = 1;
  std::unique_ptr<TObjectList> objects(ListOf({&a}));
  TTemplateDialog* dialog = OpenModeless(kPropertiesDialog, objects.get());
  TDialogItem* own = dialog->FindItem(static_cast<uint32_t>(kPropertiesDialog));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(dialog->FindItem(reset)->IsEnabled(), 1);
  EXPECT_EQ(dialog->FindItem(objectDo)->IsEnabled(), 1);
  EXPECT_EQ(dialog->FindItem(absent)->IsEnabled(), 0);
  EXPECT_EQ(dialog->DoItemHit(own), 0);
  EXPECT_EQ(dialog->DoItemHit(dialog->FindItem(reset)), 1);
  EXPECT_EQ(dialog->DoItemHit(dialog->FindItem(objectDo)), 1);
  ASSERT_EQ(commands.log.made.size(), 2u);
  // reset is logged with kind 3. The object button is logged with kind 1013 and carries its own
  // code.
  EXPECT_EQ(commands.log.made[0].kind, 3);
  EXPECT_EQ(commands.log.made[1].kind, 1013);
  EXPECT_EQ(commands.log.made[1].code, objectDo);

  TDialogItem* box = dialog->FindItem(inert);
  // The same box is tried under each inert kind. Loading leaves fValue at 0 even though a's
  // boolean is 1, and a checked box makes no command.
  for (int16_t kind : {1007, 1008, 1009, 1014}) {
    SCOPED_TRACE(kind);
    box->fPropertyKind = kind;
    box->SetValue(0, true);
    dialog->LoadItemValue(box, true);
    EXPECT_EQ(box->fValue, 0);
    box->GetControl()->SendMessage(platform::BM_SETCHECK, 1);
    EXPECT_EQ(dialog->DoItemHit(box), 0);
  }
  EXPECT_EQ(commands.log.made.size(), 2u);
  platform::DestroyWindow(dialog->GetWindowHandle());
}

}  // namespace

namespace {

// ListedObjects returns the listed objects. FindsThis is true for the same object, or for the one
// dependent pair. SelectOnly records its argument.
class FakeWorld : public TObject, public TDialogWorld {
public:
  std::vector<TListedObject> ListedObjects() override { return listed; }
  bool FindsThis(TPropertyObject* object, TPropertyObject* other) override {
    return object == other || (dependent.first == object && dependent.second == other);
  }
  void SelectOnly(TPropertyObject* object) override { selected = object; }
  std::vector<TListedObject> listed;
  std::pair<TPropertyObject*, TPropertyObject*> dependent{nullptr, nullptr};
  TPropertyObject* selected = nullptr;
};

TEST(SelectionPopup, ListsTheWorldsObjectsMarksTheEditedOnesAndSelectsTheChosen) {
  EnsureEditClass();
  RecordingApp app;
  RecordingPropertyCommands commands;
  TestClasses classes;
  FltrBytes f;
  // The pop-up entry has no entries of its own (Short(0)). Its list is filled from the world's
  // objects.
  f.Entry(17, "sel_").Record(101, kBindingComboStyle, 4, 4, 120, 80, "").Layout(0).Short(0);
  ProgramResources resources(DialogResources(kPropertiesDialog, f.Bytes()));
  ObjectA a, b, c;
  FakeWorld world;
  auto listed = [](TPropertyObject* o, const char* text, bool drawLink) {
    TListedObject l;
    l.object = o;
    l.text = Str255::FromCString(text);
    l.drawLink = drawLink;
    return l;
  };
  world.listed = {listed(&a, "Body[1] - Wheel", true), listed(&b, "Body[2]", true), listed(&c, "Spring[3]", true)};
  // FindsThis(&c, &b) is true, so the spring counts as found by the edited body b.
  world.dependent = {&c, &b};  // the spring hangs on the edited body
  std::unique_ptr<TObjectList> objects(ListOf({&b}));
  TMacDialog* made = MakeTemplateWindowObject(kPropertiesDialog, nullptr);
  auto* dialog = static_cast<TTemplateDialog*>(made);
  // The world is passed in with the edited objects. fClassFilter is set before RefreshContents,
  // which fills the pop-up.
  dialog->SetEditedObjects(objects.get(), nullptr, &world, 1);
  dialog->ShowModeless();
  dialog->RealWindow()->ShowWindow(platform::SW_SHOW);
  dialog->fClassFilter = kClassA;  // the class of the edited objects, as the dialog's groups give it
  dialog->RefreshContents();
  auto& selection = *static_cast<TMenuPopupItem*>(dialog->FindItem(FourCC("sel_")));
  std::vector<std::string> entries;
  for (int16_t i = 0; i < selection.GetEntryCount(); ++i) {
    Str255 text;
    selection.GetItemText(i, text);
    entries.emplace_back(text.Text());
  }
  // b, the edited object, and c, found through the dependency, get "* ". a gets two spaces. The
  // selection starts on b.
  EXPECT_EQ(entries, (std::vector<std::string>{"  Body[1] - Wheel", "* Body[2]", "* Spring[3]"}));
  EXPECT_EQ(selection.GetControl()->SendMessage(platform::CB_GETCURSEL), 1);
  selection.GetControl()->SendMessage(platform::CB_SETCURSEL, 0);
  // Choosing a only selects a in the world. It makes no property command, so DoItemHit returns 0.
  EXPECT_EQ(dialog->DoItemHit(&selection), 0);
  EXPECT_EQ(world.selected, &a);
  EXPECT_TRUE(commands.log.made.empty());
  platform::DestroyWindow(dialog->GetWindowHandle());
}

}  // namespace
