// Dialog windows and template dialogs: growth and late controls, validation
// before OK, modal and modeless property changes, item groups chosen by the
// edited objects' classes, the details area, and the dialog command's
// snapshot and cancel.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DialogDoubles.h"
#include "DialogFixtures.h"
#include "DialogFlags.h"
#include "ShellDoubles.h"
#include "SimpleDialogItems.h"
#include "TDialogCommand.h"
#include "TMacControl.h"
#include "TOwlDialogs.h"
#include "TTemplateDialogKinds.h"
#include "TTextFieldItem.h"
#include "TemplateWindowFactory.h"
#include "CMainFrame.h"
#include "platform/menu.h"
#include "platform/keyboard.h"

namespace {

// These are the codes of the two items that FieldAndCheckBox builds; the tests look up the items,
// and read the objects' values, by these codes.
constexpr uint32_t kCountCode = FourCC("cnt "), kFixedCode = FourCC("fixd");

// "fltr" of an integer field 1..10 and a check box.
std::vector<uint8_t> FieldAndCheckBox() {
  FltrBytes f;
  // Kind 2 with control id 101 and a grows word of 1; the two longs that follow become the range
  // minimum 1 and maximum 10.
  f.Entry(2, "cnt ").Record(101, kEditStyle, 4, 4, 80, 14, "").Layout(1).Long(1).Long(10);
  // Kind 48, the check box, with control id 102 and the title Fixed; its layout does not grow.
  f.Entry(48, "fixd").Record(102, 0x50010005, 4, 20, 80, 30, "Fixed").Layout(0);
  return f.Bytes();
}

// Sends a key-down carrying the typed text and then a matching key-up to whichever window has the
// focus, so the key goes through the message layer the way a real keystroke would.
void TypeKey(int key, const std::string& text = {}) {
  platform::HWND focus = platform::GetFocus();
  platform::InjectKeyInput(focus, key, true, text);
  platform::InjectKeyInput(focus, key, false, {});
}

class DialogTest : public ::testing::Test {
protected:
  // Every dialog needs an EDIT class for its entry fields; the app, command and class doubles are
  // members, so each test starts with fresh ones.
  void SetUp() override { EnsureEditClass(); }
  RecordingApp app;
  RecordingPropertyCommands commands;
  TestClasses classes;
};

TEST(TemplateWindowFactory, ChoosesTheKindByNumber) {
  // Each pair is a template number and the class id the factory's object must report; several
  // numbers share one kind.
  const std::vector<std::pair<int16_t, int16_t>> kinds = {
      {1711, 425}, {1712, 425}, {1713, 425}, {1725, 425}, {1005, 425}, {1600, 427}, {10410, 427},
      {1015, 429}, {1039, 429}, {10424, 428}, {1104, 637}};
  for (const auto& [number, classId] : kinds) {
    SCOPED_TRACE(number);
    std::unique_ptr<TMacDialog> dialog(MakeTemplateWindowObject(number, nullptr));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetClassId(), classId);
  }
  // A number with no kind gives no object at all rather than a default dialog.
  for (int16_t number : {10415, 10417, 10418, 10419, 3002}) EXPECT_EQ(MakeTemplateWindowObject(number, nullptr), nullptr);
  // The more-choices and more-details kinds get their real windows of their own.
  std::unique_ptr<TMacDialog> more(MakeTemplateWindowObject(1600, nullptr));
  EXPECT_TRUE(more->RealWindow()->IsMemberClass(343));
  EXPECT_TRUE(more->RealWindow()->IsMemberClass(342));
}

TEST_F(DialogTest, PalettesComeBackHidden) {
  // An empty item list (count 0) is enough here, because the test checks the palette's window and
  // not its items.
  ProgramResources resources(DialogResources(10000, FltrBytes().Count(0).Bytes()));
  TMacDialog* palette = MakeTemplateWindowObject(10000, nullptr);
  ASSERT_NE(palette, nullptr);
  ASSERT_NE(palette->GetWindowHandle(), nullptr);
  EXPECT_FALSE(platform::IsWindowVisible(palette->GetWindowHandle()));
  // A palette's real window belongs to class 345 and starts out hidden.
  EXPECT_TRUE(palette->RealWindow()->IsMemberClass(345));
  // Closing hides it; Return and Escape leave it as it is.
  palette->RealWindow()->ShowWindow(platform::SW_SHOW);
  palette->RealWindow()->SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
  EXPECT_TRUE(platform::IsWindowVisible(palette->GetWindowHandle()));
  palette->RealWindow()->SendMessage(platform::WM_CLOSE);
  EXPECT_FALSE(platform::IsWindowVisible(palette->GetWindowHandle()));
  // Destroying the window frees the palette with it.
  platform::DestroyWindow(palette->GetWindowHandle());
}

TEST_F(DialogTest, GrowthReachesControlsMadeLater) {
  FltrBytes f;
  // A grows word of 1 makes the label widen with the window, and the width checks below depend on
  // it.
  f.Entry(7, "labl").Record(0, 0x50000000, 4, 4, 60, 14, "Mass").Layout(1);
  ProgramResources resources(DialogResources(1005, f.Bytes()));
  ObjectA a;
  std::unique_ptr<TObjectList> objects(ListOf({&a}));
  TTemplateDialog* dialog = OpenModeless(1005, objects.get());
  TWindowsDialog& window = *dialog->RealWindow();
  // The label is the only entry of the list, so it is the first item.
  auto* label = static_cast<TDialogItem*>(window.Items()->First());
  platform::RECT before;
  label->GetControl()->GetWindowRect(&before);
  platform::RECT r;
  window.GetWindowRect(&r);
  // The window is resized twice, 30 and then 20 pixels wider than the starting rectangle r; growth
  // is measured from the original size, so it reads 20, not 50.
  window.MoveWindow(r.left, r.top, r.right - r.left + 30, r.bottom - r.top);
  window.MoveWindow(r.left, r.top, r.right - r.left + 20, r.bottom - r.top);
  EXPECT_EQ(window.Growth().right, 20);
  // The label grew with the window; made again, it comes up at the size it would have had.
  platform::RECT grown;
  label->GetControl()->GetWindowRect(&grown);
  EXPECT_EQ(grown.right - grown.left, before.right - before.left + 20);
  // Destroying only the control's window leaves the item in the list, so CreatePendingControls has
  // a control to remake and must apply the stored growth to it.
  platform::DestroyWindow(label->GetControl()->GetSafeHwnd());
  window.CreatePendingControls();
  ASSERT_NE(label->GetControl()->GetSafeHwnd(), nullptr);
  label->GetControl()->GetWindowRect(&grown);
  EXPECT_EQ(grown.right - grown.left, before.right - before.left + 20);
  platform::DestroyWindow(window.GetSafeHwnd());
}

TEST_F(DialogTest, OkWithAnInvalidEntryShowsOneAlertAndStaysOpen) {
  ProgramResources resources(DialogResources(1005, FieldAndCheckBox()));
  ObjectA a;
  // 5 is the value the field loads and later falls back to.
  a.shorts[kCountCode] = 5;
  std::unique_ptr<TObjectList> objects(ListOf({&a}));
  TTemplateDialog* dialog = OpenModeless(1005, objects.get());
  TWindowsDialog& window = *dialog->RealWindow();
  TDialogItem* field = dialog->FindItem(kCountCode);
  field->GetControl()->SetFocus();
  // 11 is one above the field's maximum of 10.
  field->GetControl()->SetWindowText("11");
  AlertCounter alerts;
  // OK validates the focused entry before closing, and the counter answers the single alert.
  window.SendMessage(platform::WM_COMMAND, platform::IDOK);
  EXPECT_EQ(alerts.count, 1);
  EXPECT_TRUE(platform::IsWindow(window.GetSafeHwnd()));
  EXPECT_EQ(window.fEntryAccepted, 1);
  // The bad entry was replaced by the last accepted text; a second OK checks again.
  EXPECT_EQ(field->GetControl()->GetWindowText(), "5");
  field->GetControl()->SetWindowText("0");
  // 0 is below the minimum, so the second OK is refused as well, and no property command is made
  // through either attempt.
  window.SendMessage(platform::WM_COMMAND, platform::IDOK);
  EXPECT_EQ(alerts.count, 2);
  EXPECT_TRUE(commands.log.made.empty());
  platform::DestroyWindow(window.GetSafeHwnd());
}

TEST_F(DialogTest, LoadingMergesTheEditedObjects) {
  ProgramResources resources(DialogResources(1005, FieldAndCheckBox()));
  ObjectA a, b, c;
  // The check values 1, 0, 1 disagree, so the box loads the mixed value 2; the counts 3, 3, 4 also
  // disagree, so the field loads no text.
  a.bools[kFixedCode] = 1, b.bools[kFixedCode] = 0, c.bools[kFixedCode] = 1;
  a.shorts[kCountCode] = 3, b.shorts[kCountCode] = 3, c.shorts[kCountCode] = 4;
  std::unique_ptr<TObjectList> objects(ListOf({&a, &b, &c}));
  TTemplateDialog* dialog = OpenModeless(1005, objects.get());
  EXPECT_EQ(dialog->FindItem(kFixedCode)->fValue, 2);
  EXPECT_EQ(dialog->FindItem(kCountCode)->GetControl()->GetWindowText(), "");
  // With no object having the property the box shows off and cannot be changed.
  ObjectA none;
  std::unique_ptr<TObjectList> others(ListOf({&none}));
  // Replacing the edited objects schedules an update, and draining the queue runs it before the
  // checks.
  dialog->SetEditedObjects(others.get(), nullptr, nullptr, 1);
  while (app.PerformNextCommand()) {
  }
  EXPECT_EQ(dialog->FindItem(kFixedCode)->fValue, 0);
  EXPECT_EQ(dialog->FindItem(kFixedCode)->fEnabled, 0);
  platform::DestroyWindow(dialog->GetWindowHandle());
}

// Items of the selection (selector 1) load from and apply to every edited object when no group
// table chose a class for them: without an "l)(a" resource, and with one that lists no edited class.
TEST_F(DialogTest, SelectionItemsReachEveryObjectWhenNoGroupChoseAClass) {
  FltrBytes f;
  f.Entry(48, "fixd").Record(102, 0x50010005, 4, 20, 80, 30, "Fixed").Layout(0, 1);
  f.Entry(2, "cnt ").Record(101, kEditStyle, 4, 4, 80, 14, "").Layout(1, 1).Long(1).Long(10);
  FltrBytes otherClass;
  // This group table has the layout the library test reads: a zero word, the entry count 1, then
  // one eight-byte entry holding a class code, group 601 and a word 0. kCodeC1 is not the class of
  // the ObjectA objects edited here.
  otherClass.Short(0).Short(1).Long(static_cast<int32_t>(kCodeC1)).Short(601).Short(0);
  const std::vector<std::vector<platform::ResourceEntry>> tables = {
      {}, {CodeResource("l)(a", 1005, otherClass.Body())}};
  for (const auto& table : tables) {
    SCOPED_TRACE(table.size());
    ProgramResources resources(DialogResources(1005, f.Bytes(), table));
    ObjectA a, b;
    a.bools[kFixedCode] = b.bools[kFixedCode] = 1;
    a.shorts[kCountCode] = b.shorts[kCountCode] = 4;
    std::unique_ptr<TObjectList> objects(ListOf({&a, &b}));
    TTemplateDialog* dialog = OpenModeless(1005, objects.get());
    EXPECT_EQ(dialog->FindItem(kFixedCode)->fValue, 1);
    TDialogItem* field = dialog->FindItem(kCountCode);
    EXPECT_EQ(field->GetControl()->GetWindowText(), "4");
    field->GetControl()->SetWindowText("6");
    ASSERT_EQ(field->Validate(), 0);
    // Validation passes with 0; the item hit then applies the entry, returns 1 and queues a
    // command that the loop below performs.
    EXPECT_EQ(dialog->DoItemHit(field), 1);
    while (app.PerformNextCommand()) {
    }
    ASSERT_FALSE(commands.log.performed.empty());
    // One command reached both objects, which now both read 6.
    EXPECT_EQ(commands.log.performed.back().objects, 2);
    EXPECT_EQ(a.shorts[kCountCode], 6);
    EXPECT_EQ(b.shorts[kCountCode], 6);
    platform::DestroyWindow(dialog->GetWindowHandle());
  }
}

TEST_F(DialogTest, ModelessChangesAreQueued) {
  ProgramResources resources(DialogResources(1005, FieldAndCheckBox()));
  ObjectA a;
  a.bools[kFixedCode] = 0;
  std::unique_ptr<TObjectList> objects(ListOf({&a}));
  TTemplateDialog* dialog = OpenModeless(1005, objects.get());
  TDialogItem* check = dialog->FindItem(kFixedCode);
  // A click in a modeless dialog only makes a command: it is queued and marked modeless, and the
  // object keeps 0 until the queue is drained.
  check->GetControl()->SendMessage(platform::BM_CLICK);
  ASSERT_EQ(commands.log.made.size(), 1u);
  EXPECT_TRUE(commands.log.made[0].modeless);
  EXPECT_TRUE(commands.log.performed.empty());
  EXPECT_EQ(a.bools[kFixedCode], 0);
  while (app.PerformNextCommand()) {
  }
  ASSERT_EQ(commands.log.performed.size(), 1u);
  EXPECT_EQ(a.bools[kFixedCode], 1);
  platform::DestroyWindow(dialog->GetWindowHandle());
}

TEST_F(DialogTest, ModalChangesArePerformedAndCommittedAtOnce) {
  ProgramResources resources(DialogResources(1005, FieldAndCheckBox()));
  ObjectA a;
  a.bools[kFixedCode] = 0;
  std::unique_ptr<TObjectList> objects(ListOf({&a}));
  std::unique_ptr<TMacDialog> made(MakeTemplateWindowObject(1005, nullptr));
  // The dialog is made but not shown; PoseModally shows it and runs its own loop, inside which the
  // Responder's timer steps fire.
  auto* dialog = static_cast<TTemplateDialog*>(made.get());
  dialog->SetEditedObjects(objects.get(), nullptr, nullptr, 1);
  size_t performedDuringRun = 0;
  // The first step clicks the box; the second records how many commands have been performed and
  // then presses OK, so the count proves the click was performed during the modal run, before OK.
  Responder responder({[&] { dialog->FindItem(kFixedCode)->GetControl()->SendMessage(platform::BM_CLICK); },
                       [&] {
                         performedDuringRun = commands.log.performed.size();
                         dialog->RealWindow()->SendMessage(platform::WM_COMMAND, platform::IDOK);
                       }});
  // The run returns kDismissNone, and afterwards no command is left as the last command.
  EXPECT_EQ(dialog->PoseModally(), static_cast<int32_t>(kDismissNone));
  EXPECT_EQ(performedDuringRun, 1u);
  EXPECT_EQ(a.bools[kFixedCode], 1);
  EXPECT_EQ(app.GetLastCommand(), nullptr);
}

TEST_F(DialogTest, CancelledDialogCommandPutsTheObjectsBack) {
  ProgramResources resources(DialogResources(1005, FieldAndCheckBox()));
  // The command needs a snapshot to open, as the failing case below shows; cancelling puts the
  // snapshot back, which FakeSnapshots counts.
  FakeSnapshots snapshots;
  FakeDialogDocument document;
  ObjectA a;
  a.bools[kFixedCode] = 0;
  std::unique_ptr<TObjectList> objects(ListOf({&a}));
  auto* command = new TDialogCommand;
  command->IDialogCommand(1005, &document, nullptr, objects.get());
  TTemplateDialog* dialog = command->Dialog();
  Responder responder({[&] { dialog->FindItem(kFixedCode)->GetControl()->SendMessage(platform::BM_CLICK); },
                       [&] { dialog->RealWindow()->SendMessage(platform::WM_COMMAND, platform::IDCANCEL); }});
  AlertCounter alerts;
  // PerformCommand runs the dialog while the Responder clicks and then cancels. The click is still
  // performed once, but the value ends at 0 because the restore undoes it, and no alert is raised.
  app.PerformCommand(command);
  EXPECT_EQ(commands.log.performed.size(), 1u);
  EXPECT_EQ(a.bools[kFixedCode], 0);
  EXPECT_EQ(snapshots.restores, 1);
  EXPECT_EQ(app.GetLastCommand(), nullptr);
  EXPECT_EQ(alerts.count, 0);
  EXPECT_TRUE(app.alerts.empty());
}

TEST_F(DialogTest, ConfirmedDialogCommandIsNotKeptForUndo) {
  ProgramResources resources(DialogResources(1005, FieldAndCheckBox()));
  FakeSnapshots snapshots;
  FakeDialogDocument document;
  ObjectA a;
  a.bools[kFixedCode] = 0;
  std::unique_ptr<TObjectList> objects(ListOf({&a}));
  auto* command = new TDialogCommand;
  command->IDialogCommand(1005, &document, nullptr, objects.get());
  TTemplateDialog* dialog = command->Dialog();
  Responder responder({[&] { dialog->FindItem(kFixedCode)->GetControl()->SendMessage(platform::BM_CLICK); },
                       [&] { dialog->RealWindow()->SendMessage(platform::WM_COMMAND, platform::IDOK); }});
  // OK keeps the performed change: nothing is restored, and the command is not kept as the last
  // command.
  app.PerformCommand(command);
  EXPECT_EQ(a.bools[kFixedCode], 1);
  EXPECT_EQ(snapshots.restores, 0);
  EXPECT_EQ(app.GetLastCommand(), nullptr);
}

TEST_F(DialogTest, DialogCommandWithoutASnapshotDoesNotOpen) {
  ProgramResources resources(DialogResources(1005, FieldAndCheckBox()));
  FakeSnapshots snapshots;
  // A failing snapshot stops the command before the dialog opens, so the Responder's only step
  // never runs and opened stays false.
  snapshots.failing = true;
  FakeDialogDocument document;
  ObjectA a;
  std::unique_ptr<TObjectList> objects(ListOf({&a}));
  auto* command = new TDialogCommand;
  command->IDialogCommand(1005, &document, nullptr, objects.get());
  bool opened = false;
  Responder responder({[&] { opened = true; }});
  app.PerformCommand(command);
  EXPECT_FALSE(opened);
  ASSERT_EQ(app.alerts.size(), 1u);
  // The failure shows as exactly one app alert carrying error -108.
  EXPECT_EQ(app.alerts[0].error, -108);
}

TEST_F(DialogTest, AFailedModalRunCountsAsCancel) {
  // No dialog template: the run fails, the failure is shown once and the snapshot is put back.
  ProgramResources resources({CodeResource("fltr", 1005, FieldAndCheckBox())});
  FakeSnapshots snapshots;
  FakeDialogDocument document;
  ObjectA a;
  std::unique_ptr<TObjectList> objects(ListOf({&a}));
  auto* command = new TDialogCommand;
  command->IDialogCommand(1005, &document, nullptr, objects.get());
  app.PerformCommand(command);
  // The missing template fails the run, and the result matches a cancel: exactly one restore.
  EXPECT_EQ(snapshots.restores, 1);
  ASSERT_EQ(app.alerts.size(), 1u);
  EXPECT_EQ(app.alerts[0].error, -108);
}

TEST_F(DialogTest, ReturnInATypedEntryAppliesItThroughTheMessageLayer) {
  ProgramResources resources(DialogResources(1005, FieldAndCheckBox()));
  FakeSnapshots snapshots;
  FakeDialogDocument document;
  ObjectA a;
  a.shorts[kCountCode] = 5;
  std::unique_ptr<TObjectList> objects(ListOf({&a}));
  auto* command = new TDialogCommand;
  command->IDialogCommand(1005, &document, nullptr, objects.get());
  TTemplateDialog* dialog = command->Dialog();
  // The first step empties the focused field and types 7, and the next two steps each press
  // Return. Only one property command may come of this, of kind 1004 with the number 7, and the
  // object must end at 7.
  Responder responder({[&] {
                         TDialogItem* field = dialog->FindItem(kCountCode);
                         field->GetControl()->SetFocus();
                         field->GetControl()->SetWindowText("");
                         TypeKey('7', "7");
                       },
                       [] { TypeKey(platform::VK_RETURN, "\r"); },
                       [] { TypeKey(platform::VK_RETURN, "\r"); }});
  app.PerformCommand(command);
  ASSERT_EQ(commands.log.performed.size(), 1u);
  EXPECT_EQ(commands.log.performed[0].kind, 1004);
  EXPECT_EQ(commands.log.performed[0].value.number, 7);
  EXPECT_EQ(a.shorts[kCountCode], 7);
}

TEST_F(DialogTest, GroupsFollowTheClassesOfTheEditedObjects) {
  // Each group number gets its own one-entry list, whose single static item uses the code as both
  // its item code and its title.
  auto group = [](int16_t number, const char* code) {
    FltrBytes f;
    f.Entry(7, code).Record(0, 0x50000000, 4, 4, 60, 14, code).Layout(0);
    return CodeResource("fltr", number, f.Bytes());
  };
  FltrBytes table;
  // The group table has a zero word and the count 2, then two eight-byte entries: class kCodeA to
  // group 601 and kCodeB to group 602, each ending with a word 1.
  table.Short(0).Short(2).Long(static_cast<int32_t>(kCodeA)).Short(601).Short(1);
  table.Long(static_cast<int32_t>(kCodeB)).Short(602).Short(1);
  const std::vector<uint8_t> groups = table.Body();
  // The dialog's own list is empty, so every item found comes from a group list.
  ProgramResources resources(DialogResources(1005, FltrBytes().Count(0).Bytes(),
                                             {group(601, "grpA"), group(602, "grpB"),
                                              CodeResource("l)(a", 1005, groups)}));
  ObjectA a;
  ObjectB b;
  ObjectC1 c1;
  ObjectC2 c2;
  // Each case lists the edited objects and the expected pair: whether group 602's item exists, and
  // which class filter is chosen. Editing A alone, or A with C1, keeps group B out and filters by
  // kClassA; B alone, or C1 with C2, brings group B in and filters by kClassB. Group A's item
  // appears in all four cases.
  const std::vector<std::pair<std::vector<TObject*>, std::pair<bool, int16_t>>> cases = {
      {{&a}, {false, kClassA}}, {{&b}, {true, kClassB}}, {{&c1, &c2}, {true, kClassB}}, {{&a, &c1}, {false, kClassA}}};
  for (const auto& [edited, expected] : cases) {
    // The trace label is the object count times ten plus the first object's class id.
    SCOPED_TRACE(static_cast<int>(edited.size()) * 10 + edited[0]->GetClassId());
    std::unique_ptr<TObjectList> objects(NewEmptyObjectList());
    for (TObject* o : edited) objects->InsertLast(o);
    TTemplateDialog* dialog = OpenModeless(1005, objects.get());
    EXPECT_NE(dialog->FindItem(FourCC("grpA")), nullptr);
    EXPECT_EQ(dialog->FindItem(FourCC("grpB")) != nullptr, expected.first);
    EXPECT_EQ(dialog->fClassFilter, expected.second);
    platform::DestroyWindow(dialog->GetWindowHandle());
  }
}

TEST(DetailsArea, HeightIsEighthsOfTheAdjustedBaseUnit) {
  // Each result is below number times base divided by 8 (240 and 100 for the first two cases), so
  // the base unit is reduced before the eighths are taken; the smallest input still gives 1.
  EXPECT_EQ(DetailsHeightDelta(96, 20), 204);
  EXPECT_EQ(DetailsHeightDelta(50, 16), 87);
  EXPECT_EQ(DetailsHeightDelta(1, 16), 1);
}

TEST_F(DialogTest, MoreTwiceGivesTheHeightBack) {
  FltrBytes details;
  details.Entry(7, "dtl1").Record(0, 0x50000000, 4, 4, 60, 14, "Details").Layout(0);
  // MDDi holds a single little-endian word, 96, which is the height number passed to
  // DetailsHeightDelta; Body() leaves out the count word that Bytes() would add.
  const std::vector<uint8_t> height = FltrBytes().Short(96).Body();
  // Template 1015 has More and Fewer buttons; list 1015 is empty, and list 1016, one number above,
  // holds the details item dtl1.
  ProgramResources resources({DialogResource(1015, DialogTemplateBytes(200, 100,
                                                                       {{"BUTTON", "More", 453, 0x50010000, 4, 80, 40, 14},
                                                                        {"BUTTON", "Fewer", 454, 0x50010000, 50, 80, 40, 14}})),
                              CodeResource("fltr", 1015, FltrBytes().Count(0).Bytes()),
                              CodeResource("fltr", 1016, details.Bytes()), CodeResource("MDDi", 1015, height)});
  ObjectA a, b;
  std::unique_ptr<TObjectList> objects(ListOf({&a, &b}));
  TTemplateDialog* dialog = OpenModeless(1015, objects.get());
  TWindowsDialog& window = *dialog->RealWindow();
  auto height_of = [&] {
    platform::RECT r;
    window.GetWindowRect(&r);
    return r.bottom - r.top;
  };
  const int start = height_of();
  // The expected growth comes from the same function with the current vertical dialog base unit,
  // so the check holds whatever the font metrics are.
  const int delta = DetailsHeightDelta(96, platform::HIWORD(platform::GetDialogBaseUnits()));
  // More adds the details area: the window grows by delta, the details list's items are made, and
  // the More button gives way to Fewer.
  window.SendMessage(platform::WM_COMMAND, kMoreButton);
  EXPECT_EQ(height_of(), start + delta);
  EXPECT_NE(dialog->FindItem(FourCC("dtl1")), nullptr);
  EXPECT_FALSE(window.GetDlgItem(kMoreButton)->IsWindowVisible());
  EXPECT_TRUE(window.GetDlgItem(kFewerButton)->IsWindowVisible());
  // Fewer shrinks the window back to its starting height and removes the details items, and the
  // busy flag must be clear afterwards.
  window.SendMessage(platform::WM_COMMAND, kFewerButton);
  EXPECT_EQ(height_of(), start);
  EXPECT_EQ(dialog->FindItem(FourCC("dtl1")), nullptr);
  EXPECT_TRUE(window.GetDlgItem(kMoreButton)->IsWindowVisible());
  EXPECT_FALSE(gDialogBusy);
  platform::DestroyWindow(window.GetSafeHwnd());
}

}  // namespace

namespace {

// An accelerator table of `keys` copies of F2.
platform::ResourceEntry AcceleratorResource(const char* name, uint32_t number, int keys) {
  platform::ResourceEntry e;
  e.typeNumber = platform::RT_ACCELERATOR;
  // With a null name, the entry is identified by its number alone.
  if (name != nullptr) e.name = name;
  e.number = number;
  // A two-byte count (high byte first) comes first, then one six-byte record per key; only each
  // record's last byte, 100 + i, differs between records.
  e.data = {0, static_cast<uint8_t>(keys)};
  for (int i = 0; i < keys; ++i) e.data.insert(e.data.end(), {0, 1, 0, 0x71, 0, static_cast<uint8_t>(100 + i)});
  return e;
}

int AcceleratorCount(const CMainFrame& frame) {
  // With no buffer, CopyAcceleratorTable returns the number of entries; a frame with no table
  // counts as 0.
  return frame.m_hAccelTable != nullptr ? platform::CopyAcceleratorTable(frame.m_hAccelTable, nullptr, 0) : 0;
}

TEST_F(DialogTest, AnActiveDialogSwitchesTheFrameAccelerators) {
  // FLOATER has one key and the frame's numbered table has two, so the count shows which table is
  // installed.
  ProgramResources resources(DialogResources(1005, FieldAndCheckBox(),
                                             {AcceleratorResource("FLOATER", 0, 1),
                                              AcceleratorResource(nullptr, CMainFrame::kFrameResource, 2)}));
  CMainFrame frame;
  app.m_pMainWnd = &frame;
  ObjectA a;
  std::unique_ptr<TObjectList> objects(ListOf({&a}));
  TTemplateDialog* dialog = OpenModeless(1005, objects.get());
  platform::CWnd document;
  document.CreateEx(0, nullptr, "document", platform::WS_OVERLAPPEDWINDOW | platform::WS_VISIBLE, 0, 0, 100, 100,
                    nullptr, 0);
  // Activating the dialog switches the frame to the FLOATER table, and activating another
  // top-level window switches it back, each time the activation changes.
  dialog->RealWindow()->SetActiveWindow();
  EXPECT_EQ(AcceleratorCount(frame), 1);
  document.SetActiveWindow();
  EXPECT_EQ(AcceleratorCount(frame), 2);
  dialog->RealWindow()->SetActiveWindow();
  EXPECT_EQ(AcceleratorCount(frame), 1);
  platform::DestroyWindow(dialog->GetWindowHandle());
  app.m_pMainWnd = nullptr;
}

TEST_F(DialogTest, AnInvalidEntryLeavingTheFieldShowsOneAlert) {
  ProgramResources resources(DialogResources(1005, FieldAndCheckBox()));
  ObjectA a;
  a.shorts[kCountCode] = 5;
  std::unique_ptr<TObjectList> objects(ListOf({&a}));
  TTemplateDialog* dialog = OpenModeless(1005, objects.get());
  TWindowsDialog& window = *dialog->RealWindow();
  TDialogItem* field = dialog->FindItem(kCountCode);
  TDialogItem* check = dialog->FindItem(kFixedCode);
  AlertCounter alerts;
  field->GetControl()->SetFocus();
  // 70000 lies outside the range, and moving the focus to the check box validates the entry as it
  // leaves the field.
  field->GetControl()->SetWindowText("70000");
  check->GetControl()->SetFocus();
  EXPECT_EQ(alerts.count, 1);
  // The refused entry leaves fEntryAccepted at 0.
  EXPECT_EQ(window.fEntryAccepted, 0);
  // This one OK is refused without a second alert; the next one checks again.
  window.SendMessage(platform::WM_COMMAND, platform::IDOK);
  EXPECT_EQ(alerts.count, 1);
  EXPECT_TRUE(platform::IsWindow(window.GetSafeHwnd()));
  EXPECT_EQ(window.fEntryAccepted, 1);
  // A valid entry leaving the field is applied once.
  field->GetControl()->SetFocus();
  field->GetControl()->SetWindowText("8");
  check->GetControl()->SetFocus();
  ASSERT_EQ(commands.log.made.size(), 1u);
  EXPECT_EQ(commands.log.made[0].value.number, 8);
  platform::DestroyWindow(window.GetSafeHwnd());
}

TEST_F(DialogTest, AnUpdateAskedWhileHiddenRunsWhenShown) {
  ProgramResources resources(DialogResources(1005, FieldAndCheckBox()));
  ObjectA a;
  a.shorts[kCountCode] = 4;
  std::unique_ptr<TObjectList> objects(ListOf({&a}));
  TTemplateDialog* dialog = OpenModeless(1005, objects.get());
  TDialogItem* field = dialog->FindItem(kCountCode);
  // The window is hidden before the value changes, so the scheduled update must wait, and draining
  // the queue leaves the field at 4.
  dialog->RealWindow()->ShowWindow(platform::SW_HIDE);
  a.shorts[kCountCode] = 9;
  dialog->ScheduleUpdate(0);
  while (app.PerformNextCommand()) {
  }
  EXPECT_EQ(field->GetControl()->GetWindowText(), "4");
  // Showing the window lets the pending update run, and the next drain brings the field to 9.
  dialog->RealWindow()->ShowWindow(platform::SW_SHOW);
  while (app.PerformNextCommand()) {
  }
  EXPECT_EQ(field->GetControl()->GetWindowText(), "9");
  platform::DestroyWindow(dialog->GetWindowHandle());
}

}  // namespace

namespace {

// A 'STRD' list (big-endian count, then length-prefixed texts).
platform::ResourceEntry StringList(uint32_t number, const std::vector<std::pair<int, std::string>>& items, int count) {
  // The count is a big-endian word, followed for every index from 1 to count by a length byte and
  // that many bytes; indexes missing from items get an empty text, so the list always holds count
  // entries.
  std::vector<uint8_t> bytes{static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count & 0xFF)};
  for (int i = 1; i <= count; ++i) {
    std::string text;
    for (const auto& [at, t] : items)
      if (at == i) text = t;
    bytes.push_back(static_cast<uint8_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  return CodeResource("STRD", number, bytes);
}

TEST_F(DialogTest, EntryErrorsShowTheirReasonOrAskWhileCommitting) {
  ProgramResources resources(DialogResources(
      1005, FieldAndCheckBox(),
      {StringList(300, {{1, "Invalid value"}, {3, "Too large"}}, 5), StringList(1100, {{299, "^0."}, {1502, "^0. Go back?"}}, 1502)}));
  ObjectA a;
  a.shorts[kCountCode] = 5;
  std::unique_ptr<TObjectList> objects(ListOf({&a}));
  TTemplateDialog* dialog = OpenModeless(1005, objects.get());
  TDialogItem* field = dialog->FindItem(kCountCode);
  AlertCounter alerts;
  dialog->ReportItemError(field, kEntryAboveMaximum);
  dialog->ReportItemError(field, 7);
  ASSERT_EQ(alerts.texts.size(), 2u);
  // kEntryAboveMaximum picks Too large and error 7 picks Invalid value, each placed into the ^0.
  // template.
  EXPECT_EQ(alerts.texts[0], "Too large.");
  EXPECT_EQ(alerts.texts[1], "Invalid value.");
  // A formula error while the entry is being committed (the field has the focus) asks instead.
  ASSERT_TRUE(field->IsFocused());
  // The field still has the focus from the earlier reports, so this error takes the asking
  // template.
  dialog->ReportItemError(field, -28815);
  ASSERT_EQ(alerts.texts.size(), 3u);
  EXPECT_EQ(alerts.texts[2], "Invalid value. Go back?");
  // -1 only puts the last accepted text back.
  field->GetControl()->SetWindowText("x");
  dialog->ReportItemError(field, -1);
  EXPECT_EQ(alerts.count, 3);
  EXPECT_EQ(field->GetControl()->GetWindowText(), "5");
  platform::DestroyWindow(dialog->GetWindowHandle());
}

}  // namespace

namespace {

TEST_F(DialogTest, TheChoiceCommandClosesAMoreChoicesDialogAsOk) {
  // This handler records every menu command it is handed and returns no command.
  struct CountingHandler : TEventHandler {
    TCommand* DoMenuCommand(int16_t command) override {
      commands.push_back(command);
      return nullptr;
    }
    std::vector<int16_t> commands;
  };
  struct Document : FakeDialogDocument {
    // The document routes its handler part to the counter, so the test sees whatever the dialog
    // passes on.
    TEventHandler* HandlerPart() override { return &counting; }
    CountingHandler counting;
  } document;
  std::unique_ptr<TMacDialog> dialog(MakeTemplateWindowObject(1600, &document));
  // On a more-choices dialog, the choice command returns no command, dismisses the dialog with OK
  // and passes the same command to the document's handler exactly once.
  EXPECT_EQ(dialog->DoMenuCommand(kMoreButtonCommand), nullptr);
  EXPECT_TRUE(dialog->IsDismissed());
  EXPECT_EQ(dialog->DismissingCode(), kDismissOK);
  EXPECT_EQ(document.counting.commands, std::vector<int16_t>{kMoreButtonCommand});
  // A second dismissal changes nothing.
  dialog->Dismiss(kDismissNone);
  EXPECT_EQ(dialog->DismissingCode(), kDismissOK);
}

}  // namespace
