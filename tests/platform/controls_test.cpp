/*
 * Tests the button, static and list box controls by building them on a visible panel, driving them
 * with injected mouse and key input, and reading back their state, their notifications and their
 * drawn pixels. Panel and Field append each notification and focus loss to the shared gLog, which
 * SetUp clears before every test. Injected input only takes effect once Pump drains the queue.
 * PixelOf calls UpdateWindow first so that pending paints are finished before a pixel is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/button.h"
#include "platform/keyboard.h"
#include "platform/list_box.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/resource_image.h"
#include "platform/static_control.h"

using namespace platform;

namespace {

// Shared by every test. SetUp clears it, and the check box loop also clears it before each click,
// so each expectation sees only the messages from its own step.
std::vector<std::string> gLog;

// A parent that writes down its controls' notifications.
class Panel : public CWnd {
 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The low word of wParam is the control id and the high word is the notification code, so
    // "command 7 code 0" is control 7 sending code 0.
    gLog.push_back("command " + std::to_string(LOWORD(wParam)) + " code " + std::to_string(HIWORD(wParam)));
    return CWnd::OnCommand(wParam, lParam);
  }
};

// A field that writes down losing the focus.
class Field : public CWnd {
 protected:
  void OnKillFocus(CWnd* next) override {
    gLog.push_back("killfocus");
    CWnd::OnKillFocus(next);
  }
};

// An owner-drawn button's object, which the parent's WM_DRAWITEM reaches first.
class Swatch : public CButton {
 public:
  UINT lastState = 0xFFFF;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The parent reflects the draw request back to the control's object under this offset.
    // Returning TRUE here keeps CButton from drawing the button as well, so the highlight fill is
    // the only painting.
    if (message == WM_REFLECT_BASE + WM_DRAWITEM) {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      lastState = item->itemState;
      FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
      return TRUE;
    }
    return CButton::WindowProc(message, wParam, lParam);
  }
};

// Drains every queued message, including the injected input, so that controls have reacted before
// the test checks them.
void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// A press and a release at the same point, (5,5) by default, which is inside every control these
// tests click.
void Click(CWnd& w, int x = 5, int y = 5) {
  InjectMouseInput(w.m_hWnd, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  InjectMouseInput(w.m_hWnd, WM_LBUTTONUP, x, y, 0);
  Pump();
}

COLORREF PixelOf(CWnd& w, int x, int y) {
  w.UpdateWindow();
  HDC dc = w.GetDC();
  COLORREF c = GetPixel(dc, x, y);
  w.ReleaseDC(dc);
  return c;
}

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    ASSERT_TRUE(panel.CreateEx(0, nullptr, "panel", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0));
  }
  Panel panel;
};

TEST_F(ControlsTest, CheckBoxesCycleTheirStatesAndNotifyAfterTheChange) {
  struct Case {
    DWORD style;
    std::vector<int> states;  // after each click
  };
  // BS_AUTOCHECKBOX toggles between 0 and 1, and BS_AUTO3STATE steps 1, 2, 0. BS_CHECKBOX never
  // changes itself, yet each click still reports code 0 to the parent.
  for (const Case& c : {Case{BS_AUTOCHECKBOX, {1, 0, 1}}, Case{BS_AUTO3STATE, {1, 2, 0}}, Case{BS_CHECKBOX, {0, 0, 0}}}) {
    CButton box;
    ASSERT_TRUE(box.Create("Box", WS_CHILD | WS_VISIBLE | c.style, RECT{10, 10, 110, 30}, &panel, 7));
    for (int expected : c.states) {
      gLog.clear();
      Click(box);
      EXPECT_EQ(box.GetCheck(), expected) << c.style;
      EXPECT_EQ(gLog, (std::vector<std::string>{"command 7 code 0"}));
    }
    // A plain check box is the program's to set; a two-state one takes no third state.
    box.SetCheck(BST_INDETERMINATE);
    // BS_AUTO3STATE keeps 2. The other two styles end at 1, because a two-state box turns an
    // indeterminate request into a check.
    EXPECT_EQ(box.GetCheck(), c.style == BS_AUTO3STATE ? 2 : 1);
  }
}

TEST_F(ControlsTest, AnAutomaticRadioButtonUnchecksTheOthersOfItsGroupOnly) {
  CButton a, b, c, d;
  const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
  // WS_GROUP on A starts the group A, B, C. WS_GROUP on D starts a new group, so D stays checked
  // whatever happens to the others.
  ASSERT_TRUE(a.Create("A", radio | WS_GROUP, RECT{0, 0, 80, 20}, &panel, 1));
  ASSERT_TRUE(b.Create("B", radio, RECT{0, 20, 80, 40}, &panel, 2));
  ASSERT_TRUE(c.Create("C", radio, RECT{0, 40, 80, 60}, &panel, 3));
  ASSERT_TRUE(d.Create("D", radio | WS_GROUP, RECT{0, 60, 80, 80}, &panel, 4));
  d.SetCheck(BST_CHECKED);
  Click(a);
  Click(c);
  // Clicking A and then C unchecks A. B was never checked, and D is outside the group, so only C
  // and D end up checked.
  EXPECT_EQ(std::vector<int>({a.GetCheck(), b.GetCheck(), c.GetCheck(), d.GetCheck()}), std::vector<int>({0, 0, 1, 1}));
  EXPECT_EQ(c.SendMessage(WM_GETDLGCODE), DLGC_BUTTON | DLGC_RADIOBUTTON);
}

TEST_F(ControlsTest, AFieldLosesTheFocusBeforeTheClickIsReported) {
  Field field;
  CButton ok;
  ASSERT_TRUE(field.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 20}, &panel, 1));
  ASSERT_TRUE(ok.Create("OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, RECT{0, 40, 80, 64}, &panel, IDOK));
  field.SetFocus();
  Click(ok);
  // The field's focus loss is logged before the click's command. Id 1 is the value of IDOK.
  EXPECT_EQ(gLog, (std::vector<std::string>{"killfocus", "command 1 code 0"}));
  EXPECT_EQ(GetFocus(), ok.m_hWnd);
  // Released outside the button: no click; Space pressed and released: a click.
  gLog.clear();
  InjectMouseInput(ok.m_hWnd, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  Pump();
  EXPECT_EQ(ok.GetState() & BST_PUSHED, BST_PUSHED);
  // While the button is held it shows BST_PUSHED. Dragging to x=200 leaves the 80-pixel-wide
  // button, so the release sends no command and clears the pushed state.
  InjectMouseInput(ok.m_hWnd, WM_MOUSEMOVE, 200, 5, MK_LBUTTON);
  InjectMouseInput(ok.m_hWnd, WM_LBUTTONUP, 200, 5, 0);
  Pump();
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(ok.GetState() & BST_PUSHED, 0u);
  // The key's press and release together produce one click, just as a mouse click inside the
  // button does.
  InjectKeyInput(ok.m_hWnd, VK_SPACE, true, " ");
  InjectKeyInput(ok.m_hWnd, VK_SPACE, false, "");
  Pump();
  EXPECT_EQ(gLog, (std::vector<std::string>{"command 1 code 0"}));
}

TEST_F(ControlsTest, ButtonsAndStaticsDrawTheirParts) {
  CButton push, box, group;
  CStatic label, black;
  ASSERT_TRUE(push.Create("Go", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, RECT{0, 0, 80, 24}, &panel, 1));
  ASSERT_TRUE(box.Create("", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, RECT{0, 30, 80, 50}, &panel, 2));
  ASSERT_TRUE(group.Create("", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, RECT{100, 0, 200, 60}, &panel, 3));
  ASSERT_TRUE(label.Create("Mass", WS_CHILD | WS_VISIBLE | SS_LEFT, RECT{0, 60, 80, 80}, &panel));
  ASSERT_TRUE(black.Create("", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, RECT{0, 90, 10, 100}, &panel));
  const COLORREF face = GetSysColor(COLOR_BTNFACE), white = GetSysColor(COLOR_WINDOW);
  // The default button: a dark outline, a light edge inside it, the face in the middle.
  EXPECT_EQ(PixelOf(push, 0, 0), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(PixelOf(push, 1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(PixelOf(push, 5, 12), face);
  push.SetState(TRUE);
  EXPECT_EQ(PixelOf(push, 1, 1), GetSysColor(COLOR_BTNSHADOW));  // pressed: sunken
  // The check box: an empty white square, then the mark's pixels.
  const int top = (20 - 13) / 2;
  EXPECT_EQ(PixelOf(box, 6, top + 8), white);
  box.SetCheck(BST_CHECKED);
  EXPECT_EQ(PixelOf(box, 5, top + 8), GetSysColor(COLOR_WINDOWTEXT));
  // Pixel (40,10) lies right of the square, and the box has no caption, so it shows only the
  // button face.
  EXPECT_EQ(PixelOf(box, 40, 10), face);
  // The group box's frame; the label's text; the black rectangle.
  EXPECT_EQ(PixelOf(group, 50, 59), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(PixelOf(group, 50, 30), face);
  int dark = 0;
  // Counting pixels of text colour in the label's top-left 40x20 area avoids depending on the
  // font. More than 10 of them shows that the text was drawn.
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < 20; ++y) dark += PixelOf(label, x, y) == GetSysColor(COLOR_BTNTEXT);
  EXPECT_GT(dark, 10);
  EXPECT_EQ(PixelOf(black, 5, 5), RGB(0, 0, 0));
}

TEST_F(ControlsTest, SettingAControlsTextRedrawsIt) {
  CStatic label;
  ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE | SS_LEFT, RECT{0, 0, 80, 20}, &panel));
  auto dark = [&] {
    int n = 0;
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 20; ++y) n += PixelOf(label, x, y) == GetSysColor(COLOR_BTNTEXT);
    return n;
  };
  // An empty label has no text-coloured pixels, so the count rising after SetWindowText shows that
  // the label was repainted.
  EXPECT_EQ(dark(), 0);
  label.SetWindowText("Mass");
  EXPECT_GT(dark(), 10);
}

TEST_F(ControlsTest, AnOwnerDrawnButtonIsDrawnByItsObjectThroughTheParent) {
  Swatch swatch;
  ASSERT_TRUE(swatch.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, 0, 40, 40}, &panel, 9));
  // Only Swatch::WindowProc fills with the highlight colour, so this pixel proves the draw reached
  // the object.
  EXPECT_EQ(PixelOf(swatch, 20, 20), GetSysColor(COLOR_HIGHLIGHT));
  swatch.SetFocus();
  swatch.SetState(TRUE);
  // The pixel itself is not used. The call only forces the repaint through UpdateWindow, so that
  // lastState holds the selected and focused state.
  PixelOf(swatch, 0, 0);
  EXPECT_EQ(swatch.lastState, ODS_SELECTED | ODS_FOCUS);
}

TEST_F(ControlsTest, ANotifyingStaticReportsClicks) {
  CStatic quiet, notifying;
  ASSERT_TRUE(quiet.Create("q", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 20}, &panel, 5));
  ASSERT_TRUE(notifying.Create("n", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{0, 30, 50, 50}, &panel, 6));
  // The quiet static has no SS_NOTIFY, so only control 6 appears in the log.
  Click(quiet);
  Click(notifying);
  EXPECT_EQ(gLog, (std::vector<std::string>{"command 6 code 0"}));
}

TEST_F(ControlsTest, AListBoxSelectsByClickAndKeysAndReportsTheChange) {
  CListBox list;
  // The list is created with height 0 and resized once the item height is known. Three items plus
  // 2 pixels of border fill the new height, so only three of the four items show.
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | LBS_SORT, RECT{0, 0, 120, 0}, &panel, 8));
  const int h = list.GetItemHeight(0);
  ASSERT_GT(h, 0);
  list.MoveWindow(0, 0, 120, 3 * h + 2);  // three items show
  for (const char* t : {"spring", "Body", "anchor", "rope"}) list.AddString(t);
  std::string text;
  list.GetText(0, text);
  // LBS_SORT ignores case, which gives the order anchor, Body, rope, spring. FindString matches
  // the prefix "ro" at index 2, and FindStringExact finds "body" at index 1 despite the case.
  // Index 9 is out of range, so GetTextLen returns LB_ERR.
  EXPECT_EQ(text, "anchor");  // sorted without regard to case
  list.GetText(1, text);
  EXPECT_EQ(text, "Body");
  EXPECT_EQ(list.FindString(-1, "ro"), 2);
  EXPECT_EQ(list.FindStringExact(-1, "body"), 1);
  EXPECT_EQ(list.GetTextLen(9), LB_ERR);
  // The program's own selection sends nothing; a click sends the change when released.
  list.SetCurSel(0);
  EXPECT_TRUE(gLog.empty());
  // y = 1 + h + 2 skips the 1-pixel border and the first item, then goes 2 pixels into the second
  // item, so the click selects index 1.
  Click(list, 10, 1 + h + 2);
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"command 8 code 4", "command 8 code 1"}));  // set focus, selection
  gLog.clear();
  // The list already has the focus and item 1 is already selected, so a second click produces
  // neither code 4 nor code 1.
  Click(list, 10, 1 + h + 2);  // the same item again: no change
  EXPECT_TRUE(gLog.empty());
  // Keys move the selection and scroll it into view.
  InjectKeyInput(list.m_hWnd, VK_END, true, "");
  Pump();
  EXPECT_EQ(list.GetCurSel(), 3);
  // End selects index 3. With three rows visible, keeping index 3 in view needs a top index of 3 -
  // 3 + 1 = 1.
  EXPECT_EQ(list.GetTopIndex(), 1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"command 8 code 1"}));
  // The selected item is drawn highlighted.
  RECT item;
  list.GetItemRect(3, &item);
  EXPECT_EQ(PixelOf(list, item.right - 3, item.top + h / 2), GetSysColor(COLOR_HIGHLIGHT));
  list.DeleteString(3);
  // Deleting the selected item leaves no selection, and the count drops from 4 to 3.
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
  EXPECT_EQ(list.GetCount(), 3);
}

std::vector<int> SelectedItems(const CListBox& list) {
  // The buffer is sized to the item count, which is the most that can be selected. GetSelItems
  // returns how many indices it wrote, and the vector is cut to that. A negative result such as
  // LB_ERR is clamped to 0, which gives an empty vector.
  std::vector<int> items(static_cast<size_t>(std::max(0, list.GetCount())));
  items.resize(static_cast<size_t>(std::max(0, list.GetSelItems(static_cast<int>(items.size()), items.data()))));
  return items;
}

TEST_F(ControlsTest, AnExtendedListSelectsRunsFromItsAnchorAndTogglesWithControl) {
  CListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_EXTENDEDSEL, RECT{0, 0, 120, 150}, &panel, 8));
  for (const char* t : {"a", "b", "c", "d", "e"}) list.AddString(t);
  const int h = list.GetItemHeight(0);
  auto clickItem = [&](int i, WPARAM keys) {
    // This list has no border, so the middle of row i is at i*h + h/2. The modifier flags go into
    // both the press and the release.
    InjectMouseInput(list.m_hWnd, WM_LBUTTONDOWN, 10, i * h + h / 2, MK_LBUTTON | keys);
    InjectMouseInput(list.m_hWnd, WM_LBUTTONUP, 10, i * h + h / 2, keys);
    Pump();
  };
  clickItem(0, 0);
  clickItem(2, MK_SHIFT);
  // Shift extends from the anchor at 0 to the clicked item 2.
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{0, 1, 2}));
  clickItem(1, MK_CONTROL);
  // The Control click toggles item 1 off and moves both the caret and the anchor to 1. Each of the
  // three clicks changed the selection, so each sent code 1.
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{0, 2}));
  EXPECT_EQ(list.GetCaretIndex(), 1);
  EXPECT_EQ(list.GetAnchorIndex(), 1);
  EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "command 8 code 1"), 3);
  // Shift+Down runs from the anchor; a plain Down selects one item.
  InjectKeyInput(list.m_hWnd, VK_SHIFT, true, "");
  Pump();
  InjectKeyInput(list.m_hWnd, VK_DOWN, true, "");
  Pump();
  InjectKeyInput(list.m_hWnd, VK_SHIFT, false, "");
  Pump();
  // Shift+Down runs from the anchor 1 to the new caret 2. The plain Down that follows replaces
  // that run with the single item 3.
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{1, 2}));
  InjectKeyInput(list.m_hWnd, VK_DOWN, true, "");
  Pump();
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{3}));
  // The program's calls: ranges, all, and no single selection.
  EXPECT_EQ(list.SelItemRange(TRUE, 0, 1), LB_OKAY);
  // Adding items 0 and 1 to the selected item 3 gives 3 selected.
  EXPECT_EQ(list.GetSelCount(), 3);
  EXPECT_EQ(list.SendMessage(LB_SELITEMRANGEEX, 3, 0), LB_OKAY);  // from the end back: taken off
  // The first index being past the last reverses the range to 0..3, which takes off every selected
  // item.
  EXPECT_EQ(list.GetSelCount(), 0);
  // An index of -1 applies to every item, giving all 5. A single-selection call fails in an
  // extended list, and so does index 9, which is past the end.
  EXPECT_EQ(list.SetSel(-1, TRUE), LB_OKAY);
  EXPECT_EQ(list.GetSelCount(), 5);
  EXPECT_EQ(list.SetCurSel(1), LB_ERR);
  EXPECT_EQ(list.SetSel(9), LB_ERR);
  list.DeleteString(0);
  // After item 0 is deleted, the old item 1 ("b") moves up to index 0 and keeps its selection. The
  // old "c" moves up to index 1 and is still drawn highlighted.
  EXPECT_EQ(list.GetSel(0), 1);
  RECT second;
  list.GetItemRect(1, &second);
  EXPECT_EQ(PixelOf(list, second.right - 3, second.top + h / 2), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(ControlsTest, AListOfSeveralSelectionsTogglesByClickAndSpaceOnly) {
  CListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_MULTIPLESEL, RECT{0, 0, 120, 150}, &panel, 9));
  for (const char* t : {"a", "b", "c"}) list.AddString(t);
  const int h = list.GetItemHeight(0);
  Click(list, 10, h / 2);
  Click(list, 10, h + h / 2);
  Click(list, 10, h / 2);
  // Clicking items 0 and 1 selects both, and clicking 0 again toggles it off, which leaves only
  // item 1.
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{1}));
  gLog.clear();
  InjectKeyInput(list.m_hWnd, VK_DOWN, true, "");  // the focus moves; nothing is selected
  Pump();
  EXPECT_EQ(list.GetCaretIndex(), 1);
  EXPECT_TRUE(gLog.empty());
  InjectKeyInput(list.m_hWnd, VK_SPACE, true, " ");
  Pump();
  // Space toggles the caret item 1 off and sends one selection change. The earlier Down only moved
  // the caret and sent nothing.
  EXPECT_EQ(SelectedItems(list), (std::vector<int>{}));
  EXPECT_EQ(gLog, (std::vector<std::string>{"command 9 code 1"}));
}

TEST_F(ControlsTest, AClientEdgeSinksAListBoxAndMovesItsItemsTwoPixelsIn) {
  CListBox list;
  ASSERT_TRUE(list.CreateEx(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE, 0, 0, 120, 100, panel.m_hWnd, 8));
  list.AddString("a");
  RECT item;
  list.GetItemRect(0, &item);
  // The 2-pixel sunken edge moves the first item's origin to (2,2). The outer ring is the shadow
  // colour, the inner ring is the dark shadow, and the bottom-right pixel of the 120x100 list is
  // the highlight.
  EXPECT_EQ(item.left, 2);
  EXPECT_EQ(item.top, 2);
  EXPECT_EQ(PixelOf(list, 0, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(PixelOf(list, 1, 1), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(PixelOf(list, 119, 99), GetSysColor(COLOR_BTNHIGHLIGHT));
}

}  // namespace

namespace {

// A 2 x 2 BMP file of one colour (24 bits, rows padded to 4 bytes).
std::vector<uint8_t> SolidBmp(uint8_t r, uint8_t g, uint8_t b) {
  // The standard BMP header takes 54 bytes and is followed by two rows of 8 bytes: 2 pixels times
  // 3 bytes is 6, padded to 8.
  std::vector<uint8_t> out(54 + 16, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B', out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  put32(22, 2);
  out[26] = 1, out[28] = 24;
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 2; ++x) {
      // Each pixel is stored in the order blue, green, red, and each row starts 8 bytes after the
      // last.
      const size_t at = 54 + row * 8 + x * 3;
      out[at] = b, out[at + 1] = g, out[at + 2] = r;
    }
  return out;
}

TEST_F(ControlsTest, ABitmapButtonShowsItsSelectedFaceWhilePressed) {
  ResourceEntry up, down;
  up.typeNumber = down.typeNumber = RT_BITMAP;
  up.number = 1160, down.number = 3160;
  up.data = SolidBmp(255, 0, 0), down.data = SolidBmp(0, 0, 255);
  // The two solid bitmaps, red and blue, are installed as the program's resources under numbers
  // 1160 and 3160. LoadBitmaps then finds them through the module handle.
  SetProgramResourceImage(WriteResourceImage({up, down}));
  CBitmapButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{10, 10, 40, 40}, &panel, 7));
  // Neither 999 nor 998 is among the installed resources, so this load fails.
  EXPECT_FALSE(button.LoadBitmaps(GetModuleHandle(nullptr), 999, 998));
  ASSERT_TRUE(button.LoadBitmaps(GetModuleHandle(nullptr), 1160, 3160));
  EXPECT_EQ(button.GetBitmap(), button.NormalFace());
  InjectMouseInput(button.m_hWnd, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  Pump();
  // The selected face shows only while the button is held down, and the normal face returns on
  // release.
  EXPECT_EQ(button.GetBitmap(), button.SelectedFace());
  InjectMouseInput(button.m_hWnd, WM_LBUTTONUP, 5, 5, 0);
  Pump();
  EXPECT_EQ(button.GetBitmap(), button.NormalFace());
  // Installing an empty image afterwards keeps these bitmaps from leaking into other tests.
  SetProgramResourceImage(WriteResourceImage({}));
}

TEST_F(ControlsTest, AListBoxKeepsItsHorizontalExtent) {
  CListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 80}, &panel, 8));
  // The extent starts at 0 and keeps whatever value LB_SETHORIZONTALEXTENT last stored.
  EXPECT_EQ(list.SendMessage(LB_GETHORIZONTALEXTENT), 0);
  list.SendMessage(LB_SETHORIZONTALEXTENT, 250);
  EXPECT_EQ(list.SendMessage(LB_GETHORIZONTALEXTENT), 250);
}

}  // namespace
