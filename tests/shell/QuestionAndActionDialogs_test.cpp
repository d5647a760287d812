// The yes/no question window and the action choice dialog, posed modally and
// answered through the message layer.
#include <gtest/gtest.h>

#include <cstring>

#include "DialogFixtures.h"
#include "Menus.h"
#include "ShellDoubles.h"
#include "TActionDialog.h"
#include "TQuestionDialog.h"
#include "ZNException.h"
#include "platform/list_box.h"
#include "platform/menu.h"

namespace {

// Maps the active window's handle to its permanent wrapper and then to a dialog window. A
// responder running inside a modal loop uses it to reach the dialog that the code under test
// opened.
TWindowsDialog* ActiveDialogWindow() {
  return AsDialogWindow(platform::CWnd::FromHandlePermanent(platform::GetActiveWindow()));
}

// Builds the question window's resources: one item entry, which the test reads back as the text
// item, and OK and Cancel buttons with ids 1 and 2, the ids that IDOK and IDCANCEL look up.
std::vector<platform::ResourceEntry> QuestionResources() {
  FltrBytes f;
  f.Entry(7, "ynST").Record(0, 0x50000000, 8, 8, 232, 52, "").Layout(1, 0, 0, 1);
  return DialogResources(kQuestionWindow, f.Bytes(), {},
                         {{"BUTTON", "OK", 1, 0x50010001, 124, 60, 50, 14}, {"BUTTON", "Cancel", 2, 0x50010000, 180, 60, 50, 14}});
}

// Each modal test first makes sure the edit control class is registered. It also holds a recording
// application, so alerts raised while a dialog runs are collected instead of shown.
class ModalTest : public ::testing::Test {
protected:
  void SetUp() override { EnsureEditClass(); }
  RecordingApp app;
};

TEST_F(ModalTest, TheQuestionWindowAnswersTheCodeOfItsButton) {
  ProgramResources resources(QuestionResources());
  std::string shown;
  // The responder runs while the question window is modal. It reads the shown text while the
  // window is still up, then clicks OK with BM_CLICK so the button's own notification ends the
  // dialog.
  Responder ok({[&] {
    TWindowsDialog* window = ActiveDialogWindow();
    ASSERT_NE(window, nullptr);
    shown = window->FindItemById(kQuestionTextCode)->GetControl()->GetWindowText();
    platform::SendMessage(platform::GetDlgItem(window->GetSafeHwnd(), platform::IDOK), platform::BM_CLICK, 0, 0);
  }});
  EXPECT_EQ(AskWithQuestionWindow(Str255::FromCString("Export the meters?")), static_cast<int32_t>(kAnswerOK));
  EXPECT_EQ(shown, "Export the meters?");
  Responder cancel({[&] {
    platform::SendMessage(platform::GetDlgItem(ActiveDialogWindow()->GetSafeHwnd(), platform::IDCANCEL),
                          platform::BM_CLICK, 0, 0);
  }});
  // Cancel is expected to answer the window's own resource id, not a separate cancel code.
  EXPECT_EQ(AskWithQuestionWindow(Str255::FromCString("Export?")), kQuestionWindow);
}

TEST_F(ModalTest, AQuestionWindowWithoutItsTextFailsWithTheResourceFailure) {
  ProgramResources resources(DialogResources(kQuestionWindow, FltrBytes().Count(0).Bytes()));
  // With no item entries there is no text item to find, and the test only requires that the
  // failure carries a nonzero error.
  EXPECT_NE(ErrorOfFailure([] { AskWithQuestionWindow(Str255::FromCString("?")); }), 0);
}

// "acts" records: a 30-byte name and a code.
std::vector<uint8_t> ActRecords(std::initializer_list<std::pair<const char*, int16_t>> records) {
  std::vector<uint8_t> out;
  for (const auto& [name, code] : records) {
    // Each record is zeroed first, so a name shorter than 30 bytes is padded with zeros.
    std::vector<uint8_t> record(32, 0);
    std::copy(name, name + std::strlen(name), record.begin());
    // The code is stored low byte first: 1031 becomes 0x07 then 0x04, and -2 becomes 0xFE then
    // 0xFF.
    record[30] = static_cast<uint8_t>(code & 0xFF);
    record[31] = static_cast<uint8_t>((code >> 8) & 0xFF);
    out.insert(out.end(), record.begin(), record.end());
  }
  return out;
}

// A menu of `count` items named "Item n", the given ones replaced.
platform::HMENU MenuOf(int count, std::initializer_list<std::pair<int, const char*>> names = {}) {
  platform::HMENU menu = platform::CreatePopupMenu();
  for (int i = 1; i <= count; ++i) {
    std::string text = "Item " + std::to_string(i);
    platform::UINT flags = platform::MF_STRING;
    for (const auto& [at, name] : names)
      if (at == i) text = name;
    // An empty replacement name turns the item into a separator. Every item, separator or not,
    // gets command id 500 plus its position.
    if (text.empty()) flags = platform::MF_SEPARATOR;
    platform::AppendMenu(menu, flags, static_cast<platform::UINT_PTR>(500 + i), text.c_str());
  }
  return menu;
}

// Lists the entries' codes in order, so a whole expected vector can be compared at once.
std::vector<int16_t> CodesOf(const std::vector<TActionEntry>& entries) {
  std::vector<int16_t> codes;
  for (const TActionEntry& e : entries) codes.push_back(e.code);
  return codes;
}

// The empty-named record ends the table, so "Late" never appears. The menu's commands are placed
// right after the "Menu:" record (code -2). Only items from the 15th on become commands, so the
// 17-item menu gives items 15 to 17 the codes 8241 to 8243, each named with two leading spaces.
TEST(ActionEntries, MenuCommandsFollowTheInsertionRecord) {
  const std::vector<uint8_t> acts = ActRecords({{"Run", 1031}, {"Menu:", -2}, {"Close", 31}, {"", -777}, {"Late", 5}});
  // Item 16's text is cut at the backspace, and its ampersand is kept, as the expected "  Be&ta"
  // shows.
  platform::HMENU menu = MenuOf(17, {{16, "Be&ta\bhidden"}});
  const auto entries = ActionEntries(acts.data(), static_cast<int32_t>(acts.size()), menu);
  EXPECT_EQ(CodesOf(entries), (std::vector<int16_t>{1031, -2, 8241, 8242, 8243, 31}));
  EXPECT_EQ(entries[2].name, "  Item 15");
  EXPECT_EQ(entries[3].name, "  Be&ta");
  // A short menu adds nothing; without "acts" only the menu commands remain.
  platform::HMENU shortMenu = MenuOf(10);
  EXPECT_EQ(CodesOf(ActionEntries(acts.data(), static_cast<int32_t>(acts.size()), shortMenu)),
            (std::vector<int16_t>{1031, -2, 31}));
  EXPECT_EQ(CodesOf(ActionEntries(nullptr, 0, menu)), (std::vector<int16_t>{8241, 8242, 8243}));
  // A separator gets neither an entry nor a code: the next command keeps its own code.
  platform::HMENU separated = MenuOf(17, {{15, ""}});
  EXPECT_EQ(CodesOf(ActionEntries(acts.data(), static_cast<int32_t>(acts.size()), separated)),
            (std::vector<int16_t>{1031, -2, 8242, 8243, 31}));
  // A record cut short and a table beyond 100 entries are left out.
  EXPECT_EQ(CodesOf(ActionEntries(acts.data(), 40, nullptr)), (std::vector<int16_t>{1031}));
  // With 200 items the records and commands together would pass 100, and the list stops at exactly
  // 100.
  platform::HMENU huge = MenuOf(200);
  EXPECT_EQ(ActionEntries(acts.data(), static_cast<int32_t>(acts.size()), huge).size(), 100u);
  for (platform::HMENU m : {menu, shortMenu, separated, huge}) platform::DestroyMenu(m);
}

// A menu frame double that is registered as the current frame for its lifetime. Its bar holds five
// popups: the fourth has 17 items (three commands) and the others have 15 (one command each). The
// destructor clears the registration before destroying the bar.
struct ActionFrame : TMenuFrame {
  ActionFrame() {
    for (int i = 0; i < 5; ++i)
      platform::AppendMenu(bar, platform::MF_POPUP, reinterpret_cast<platform::UINT_PTR>(MenuOf(i == 3 ? 17 : 15)), "M");
    SetMenuFrame(this);
  }
  ~ActionFrame() override {
    SetMenuFrame(nullptr);
    platform::DestroyMenu(bar);
  }
  platform::HWND GetWindowHandle() const override { return nullptr; }
  platform::HMENU GetMenuBar() override { return bar; }
  platform::HMENU GetFrameMenu() override { return bar; }
  bool IsChildMaximized() const override { return maximised; }
  // The frame keeps no accelerators, so the table it is handed is destroyed at once.
  void InstallAccelerators(platform::HACCEL table) override { platform::DestroyAcceleratorTable(table); }
  void PostMessage(platform::UINT, platform::WPARAM, platform::LPARAM) override {}
  void DrawMenuBar() override {}
  platform::HMENU bar = platform::CreateMenu();
  bool maximised = false;
};

class ActionDialogTest : public ModalTest {
protected:
  // The action dialog's resources: no item entries, the "acts" records ending at the empty-named
  // one, and a list box with OK and Cancel buttons.
  std::vector<platform::ResourceEntry> Resources() {
    return DialogResources(kActionDialog, FltrBytes().Count(0).Bytes(),
                           {CodeResource("acts", kActionsResource, ActRecords({{"Run", 1031}, {"Menu:", -2}, {"Close", 31}, {"", -777}}))},
                           {{"LISTBOX", "", kActionListId, 0x50A10001, 6, 6, 208, 50},
                            {"BUTTON", "OK", 1, 0x50010001, 110, 60, 50, 14},
                            {"BUTTON", "Cancel", 2, 0x50010000, 164, 60, 50, 14}});
  }
  // Setting the selection with LB_SETCURSEL sends no notification, so the test follows it with the
  // WM_COMMAND a user's pick would send: the list id in the low word and LBN_SELCHANGE in the high
  // word.
  static void Choose(int index) {
    TWindowsDialog* window = ActiveDialogWindow();
    ASSERT_NE(window, nullptr);
    window->GetDlgItem(kActionListId)->SendMessage(platform::LB_SETCURSEL, static_cast<platform::WPARAM>(index));
    window->SendMessage(platform::WM_COMMAND, static_cast<platform::WPARAM>(kActionListId | platform::LBN_SELCHANGE << 16));
  }
  // Sends the button id as a WM_COMMAND with a zero notification, the same as a click.
  static void Press(int button) { ActiveDialogWindow()->SendMessage(platform::WM_COMMAND, static_cast<platform::WPARAM>(button)); }
  // The dialog's callback writes the chosen action into the int that data points to. result starts
  // at 99, so a callback that never runs leaves a visible trace.
  static void StoreChoice(TMacDialog* dialog, void* data) {
    *static_cast<int*>(data) = static_cast<TPlainMacDialog*>(dialog)->GetChosenAction();
  }
  ActionFrame frame;
  int result = 99;
  std::vector<int16_t> codes;
};

TEST_F(ActionDialogTest, OKHandsTheChosenCodeToTheCallback) {
  ProgramResources resources(Resources());
  Responder responder({[&] {
                         codes = dynamic_cast<TActionOwlDialog*>(ActiveDialogWindow())->Codes();
                         // Index 3 of the listed codes {1031, -2, 8241, 8242, ...} is 8242, the
                         // value the callback must store.
                         Choose(3);
                       },
                       [] { Press(platform::IDOK); }});
  RunActionDialog(kActionDialog, nullptr, StoreChoice, nullptr, &result, nullptr);
  EXPECT_EQ(codes, (std::vector<int16_t>{1031, -2, 8241, 8242, 8243, 31}));
  EXPECT_EQ(result, 8242);
}

TEST_F(ActionDialogTest, OKWithoutAChoiceGivesMinusOneAndCancelRunsNoCallback) {
  ProgramResources resources(Resources());
  Responder ok({[] { Press(platform::IDOK); }});
  RunActionDialog(kActionDialog, nullptr, StoreChoice, nullptr, &result, nullptr);
  EXPECT_EQ(result, -1);
  // result is reset to 99 so the cancel case can show that the callback was not run.
  result = 99;
  Responder cancel({[] { Choose(0); }, [] { Press(platform::IDCANCEL); }});
  RunActionDialog(kActionDialog, nullptr, StoreChoice, nullptr, &result, nullptr);
  EXPECT_EQ(result, 99);
}

TEST_F(ActionDialogTest, AMaximisedDocumentWindowTakesTheNextMenu) {
  ProgramResources resources(Resources());
  frame.maximised = true;  // the fifth menu has 15 items: one command
  Responder responder({[&] {
                         codes = dynamic_cast<TActionOwlDialog*>(ActiveDialogWindow())->Codes();
                         Press(platform::IDCANCEL);
                       }});
  RunActionDialog(kActionDialog, nullptr, StoreChoice, nullptr, &result, nullptr);
  // When maximised, the dialog reads the fifth popup instead of the fourth. Its 15 items give only
  // item 15, code 8241, where the fourth popup would have given three codes.
  EXPECT_EQ(codes, (std::vector<int16_t>{1031, -2, 8241, 31}));
}

}  // namespace
