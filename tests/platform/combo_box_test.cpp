/*
 * Drives CComboBox in its three styles, drop list, drop-down and simple, with injected keys and
 * mouse input, and checks selection, text, notifications and painted pixels. Each combo box is a
 * child of a ComboPanel, whose OnCommand turns every notification into a name in gComboLog, so the
 * tests compare that log with the expected sequence. Every input helper pumps the queue until it
 * is empty, so effects have happened by the next check. The fixture makes a new panel for each
 * test, and Make adds four unsorted strings and then clears the log so only later notifications
 * count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/combo_box.h"
#include "platform/keyboard.h"

using namespace platform;

namespace {

// Filled by ComboPanel::OnCommand and cleared by SetUp, by Make and by the tests before each step
// they check.
std::vector<std::string> gComboLog;

// A parent that writes down its combo box's notifications and draws its owner-drawn items.
class ComboPanel : public CWnd {
 public:
  // One itemState per draw request, in order; the last one tells which part was drawn last.
  std::vector<UINT> drawnStates;
  UINT measuredType = 0;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // Indexed directly by the notification code, so the order must follow the CBN values from 0 up
    // to CBN_SELENDCANCEL; any higher code is logged as its number.
    static const char* const names[] = {"?",      "selchange",  "dblclk",   "setfocus", "killfocus", "editchange",
                                        "editupdate", "dropdown", "closeup", "selendok", "selendcancel"};
    UINT code = HIWORD(wParam);
    gComboLog.push_back(code <= CBN_SELENDCANCEL ? names[code] : "code " + std::to_string(code));
    return CWnd::OnCommand(wParam, lParam);
  }
  void OnMeasureItem(int id, MEASUREITEMSTRUCT* item) override {
    measuredType = item->CtlType;
    // Every item is made 20 high, which the owner-drawn combo box then reports from
    // GetItemHeight(0).
    item->itemHeight = 20;
    CWnd::OnMeasureItem(id, item);
  }
  void OnDrawItem(int id, DRAWITEMSTRUCT* item) override {
    drawnStates.push_back(item->itemState);
    // A solid highlight fill, so a single pixel read shows whether the parent drew the item.
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
    CWnd::OnDrawItem(id, item);
  }
};

void PumpCombo() {
  MSG msg;
  // Drains the queue until it is empty, so messages posted while dispatching are handled too.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

void ComboKey(HWND w, int vk, const std::string& text = "") {
  // Text goes only with the key press; the release carries none.
  InjectKeyInput(w, vk, true, text);
  InjectKeyInput(w, vk, false, "");
  PumpCombo();
}

void ComboMouse(HWND w, UINT message, int x, int y) {
  // Only a button-down carries MK_LBUTTON; moves and releases report no button held.
  InjectMouseInput(w, message, x, y, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0);
  PumpCombo();
}

COLORREF ComboPixel(CWnd& w, int x, int y) {
  // Pending painting is done first, so the pixel shows the current state.
  w.UpdateWindow();
  HDC dc = w.GetDC();
  COLORREF c = GetPixel(dc, x, y);
  w.ReleaseDC(dc);
  return c;
}

using Log = std::vector<std::string>;

class ComboBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gComboLog.clear();
    ASSERT_TRUE(panel.CreateEx(0, nullptr, "panel", WS_OVERLAPPED | WS_VISIBLE, 100, 100, 300, 250, nullptr, 0));
  }
  CComboBox& Make(DWORD style) {
    // 200 high, which a drop list keeps as its dropped rectangle while its face shrinks to one
    // line.
    EXPECT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, RECT{10, 10, 160, 210}, &panel, 311));
    // Added unsorted, so with CBS_SORT the order becomes ice, Rubber, steel, wood, and without it
    // the order stays steel, Rubber, ice, wood.
    for (const char* t : {"steel", "Rubber", "ice", "wood"}) combo.AddString(t);
    gComboLog.clear();
    return combo;
  }
  // The middle of an item of the dropped list, in the combo box's client coordinates.
  POINT ItemPoint(int index) {
    RECT face;
    combo.GetClientRect(&face);
    int h = combo.GetItemHeight(0);
    // The list starts one pixel below the face. With a face 22 high and items 16 high, item 2's
    // middle is at 22 + 1 + 32 + 8 = 63.
    return POINT{40, face.bottom + 1 + index * h + h / 2};
  }
  ComboPanel panel;
  CComboBox combo;
};

TEST_F(ComboBoxTest, ADropListKeepsTheFacesHeightAndSelectsByKeys) {
  CComboBox& c = Make(CBS_DROPDOWNLIST | CBS_SORT);
  RECT face, dropped;
  c.GetClientRect(&face);
  // Item height plus 6, whatever height was asked for at creation.
  EXPECT_EQ(face.bottom, c.GetItemHeight(-1) + 6);
  c.GetDroppedControlRect(&dropped);
  EXPECT_EQ(dropped.bottom - dropped.top, 200);
  std::string text;
  c.GetLBText(1, text);
  EXPECT_EQ(text, "Rubber");  // sorted without regard to case
  EXPECT_EQ(c.GetLBTextLen(7), CB_ERR);
  // The program's selection tells nothing; the face shows it as the window's text.
  EXPECT_EQ(c.SetCurSel(0), 0);
  EXPECT_EQ(c.GetWindowText(), "ice");
  EXPECT_TRUE(gComboLog.empty());
  c.SetFocus();
  gComboLog.clear();
  ComboKey(c.m_hWnd, VK_DOWN);
  EXPECT_EQ(c.GetCurSel(), 1);
  EXPECT_EQ(c.GetWindowText(), "Rubber");
  // From Rubber at index 1, w finds wood at index 3.
  ComboKey(c.m_hWnd, 'W', "w");  // a letter selects the next item it starts
  EXPECT_EQ(c.GetCurSel(), 3);
  EXPECT_EQ(gComboLog, (Log{"selchange", "selchange"}));
  // F4 drops the list; the arrows move in it; Return chooses, Escape goes back.
  gComboLog.clear();
  ComboKey(c.m_hWnd, VK_F4);
  EXPECT_TRUE(c.GetDroppedState());
  EXPECT_EQ(c.SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
  ComboKey(c.m_hWnd, VK_UP);
  ComboKey(c.m_hWnd, VK_RETURN, "\r");
  EXPECT_FALSE(c.GetDroppedState());
  EXPECT_EQ(c.GetCurSel(), 2);
  EXPECT_EQ(gComboLog, (Log{"dropdown", "selchange", "selendok", "closeup"}));
  gComboLog.clear();
  ComboKey(c.m_hWnd, VK_F4);
  ComboKey(c.m_hWnd, VK_HOME);
  ComboKey(c.m_hWnd, VK_ESCAPE);
  EXPECT_EQ(c.GetCurSel(), 2);
  // Home moves to ice and is reported. Escape then restores steel at index 2, sends selendcancel
  // and closeup, and follows with one more selchange for the restored item.
  EXPECT_EQ(gComboLog, (Log{"dropdown", "selchange", "selendcancel", "closeup", "selchange"}));
  c.ResetContent();
  EXPECT_EQ(c.GetCount(), 0);
  EXPECT_EQ(c.GetCurSel(), CB_ERR);
  EXPECT_EQ(c.GetWindowText(), "");
}

TEST_F(ComboBoxTest, AClickDropsTheListAndReleasingOnAnItemChoosesIt) {
  CComboBox& c = Make(CBS_DROPDOWNLIST);
  ComboMouse(c.m_hWnd, WM_LBUTTONDOWN, 20, 5);
  ComboMouse(c.m_hWnd, WM_LBUTTONUP, 20, 5);  // released on the face: the list stays
  EXPECT_TRUE(c.GetDroppedState());
  EXPECT_EQ(GetFocus(), c.m_hWnd);
  POINT item = ItemPoint(2);
  ComboMouse(c.m_hWnd, WM_MOUSEMOVE, item.x, item.y);
  EXPECT_EQ(c.GetCurSel(), 2);  // followed, not yet told
  ComboMouse(c.m_hWnd, WM_LBUTTONUP, item.x, item.y);
  EXPECT_FALSE(c.GetDroppedState());
  EXPECT_EQ(c.GetWindowText(), "ice");
  // setfocus comes first, since the click gave the combo box the focus; the selchange for ice
  // follows closeup.
  EXPECT_EQ(gComboLog, (Log{"setfocus", "dropdown", "selendok", "closeup", "selchange"}));
  // A click outside the list cancels.
  gComboLog.clear();
  c.ShowDropDown(TRUE);
  item = ItemPoint(0);
  ComboMouse(c.m_hWnd, WM_MOUSEMOVE, item.x, item.y);
  // (250, 300) lies outside both the 150-wide face and the dropped list.
  ComboMouse(c.m_hWnd, WM_LBUTTONDOWN, 250, 300);
  EXPECT_FALSE(c.GetDroppedState());
  EXPECT_EQ(c.GetCurSel(), 2);
  EXPECT_EQ(gComboLog, (Log{"dropdown", "selendcancel", "closeup"}));
  // Destroyed while its list shows: the list and the mouse go with it.
  c.ShowDropDown(TRUE);
  // A shown list holds the mouse capture, and destroying the window must release it.
  ASSERT_EQ(GetCapture(), c.m_hWnd);
  c.DestroyWindow();
  EXPECT_EQ(GetCapture(), nullptr);
  // Handles whatever the destruction left in the queue before the fixture ends.
  PumpCombo();
}

TEST_F(ComboBoxTest, ADropDownsFieldIsTypedInAndShowsTheChosenItem) {
  CComboBox& c = Make(CBS_DROPDOWN | CBS_AUTOHSCROLL);
  // The field is the child with ID 1001, and the list is the one with 1000.
  HWND field = GetDlgItem(c.m_hWnd, 1001);
  ASSERT_NE(field, nullptr);
  c.SetFocus();
  // Focus given to the combo box passes on to its field.
  EXPECT_EQ(GetFocus(), field);
  EXPECT_EQ(gComboLog, (Log{"setfocus"}));
  gComboLog.clear();
  ComboKey(field, 'G', "g");
  EXPECT_EQ(c.GetWindowText(), "g");
  EXPECT_EQ(gComboLog, (Log{"editupdate", "editchange"}));
  gComboLog.clear();
  c.SetCurSel(3);
  EXPECT_EQ(GetWindowTextString(field), "wood");
  EXPECT_EQ(c.GetWindowText(), "wood");
  EXPECT_TRUE(gComboLog.empty());
  EXPECT_TRUE(c.LimitText(2));
  c.SetWindowText("");
  ComboKey(field, 'A', "a");
  ComboKey(field, 'B', "b");
  ComboKey(field, 'C', "c");
  // LimitText(2) refused the third character.
  EXPECT_EQ(c.GetWindowText(), "ab");
  // The field's arrows are the combo box's: they move the selection; F4 drops the list, Escape closes it.
  gComboLog.clear();
  ComboKey(field, VK_UP);
  EXPECT_EQ(c.GetCurSel(), 2);
  EXPECT_EQ(GetWindowTextString(field), "ice");
  ComboKey(field, VK_F4);
  EXPECT_TRUE(c.GetDroppedState());
  ComboKey(field, VK_ESCAPE);
  EXPECT_FALSE(c.GetDroppedState());
  EXPECT_EQ(gComboLog, (Log{"selchange", "dropdown", "selendcancel", "closeup"}));
  // A click on the face beside the button does not drop a drop-down's list; the button does.
  RECT face;
  c.GetClientRect(&face);
  // face.right - 5 lies on the drop button.
  ComboMouse(c.m_hWnd, WM_LBUTTONDOWN, face.right - 5, 5);
  EXPECT_TRUE(c.GetDroppedState());
}

TEST_F(ComboBoxTest, ASimpleComboBoxsListShowsUnderItsFieldAndSelectsByClickArrowsAndTyping) {
  CComboBox& c = Make(CBS_SIMPLE);
  HWND field = GetDlgItem(c.m_hWnd, 1001), list = GetDlgItem(c.m_hWnd, 1000);
  ASSERT_NE(field, nullptr);
  ASSERT_NE(list, nullptr);
  RECT whole, listRect, dropped;
  c.GetClientRect(&whole);
  EXPECT_EQ(whole.bottom, 200) << "the combo box keeps its height";
  EXPECT_TRUE(IsWindowVisible(list));
  GetWindowRect(list, &listRect);
  c.GetWindowRect(&dropped);
  // The list begins one face height, item height plus 6, below the window's top and reaches its
  // bottom.
  EXPECT_EQ(listRect.top - dropped.top, c.GetItemHeight(-1) + 6);
  EXPECT_EQ(listRect.bottom, dropped.bottom);
  // Nothing drops: the list is always there, inside the window.
  c.ShowDropDown(TRUE);
  EXPECT_FALSE(c.GetDroppedState());
  c.GetDroppedControlRect(&listRect);
  EXPECT_EQ(listRect, dropped);
  EXPECT_TRUE(gComboLog.empty());

  c.SetFocus();
  EXPECT_EQ(GetFocus(), field);
  gComboLog.clear();
  RECT item;
  SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  ComboMouse(list, WM_LBUTTONDOWN, 20, item.top + 2);
  ComboMouse(list, WM_LBUTTONUP, 20, item.top + 2);
  EXPECT_EQ(c.GetCurSel(), 2);
  EXPECT_EQ(GetWindowTextString(field), "ice");
  EXPECT_EQ(GetFocus(), field) << "the focus stays in the field";
  // Sent straight to the list, which passes it up as dblclk after the earlier selchange.
  SendMessage(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, item.top + 2));
  EXPECT_EQ(gComboLog, (Log{"selchange", "dblclk"}));

  gComboLog.clear();
  ComboKey(field, VK_DOWN);
  EXPECT_EQ(c.GetCurSel(), 3);
  EXPECT_EQ(c.GetWindowText(), "wood");
  EXPECT_EQ(gComboLog, (Log{"selchange"}));
  // Typed text selects the first item it begins, and none when no item does, without telling.
  gComboLog.clear();
  c.SetWindowText("");
  // r matches Rubber, index 1, regardless of case; rx then matches nothing.
  ComboKey(field, 'R', "r");
  EXPECT_EQ(c.GetCurSel(), 1);
  ComboKey(field, 'X', "x");
  EXPECT_EQ(c.GetCurSel(), CB_ERR);
  EXPECT_EQ(c.GetWindowText(), "rx");
  EXPECT_EQ(gComboLog, (Log{"editupdate", "editchange", "editupdate", "editchange"}));

  // Pixels: the face's sunken edge and field without a button; the list's chosen item highlighted.
  c.SetCurSel(0);
  RECT face;
  c.GetClientRect(&face);
  // The top-left corner is the sunken edge's shadow.
  EXPECT_EQ(ComboPixel(c, 0, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(ComboPixel(c, face.right - 3, 4), GetSysColor(COLOR_WINDOW)) << "no drop button";
  CWnd* listWnd = CWnd::FromHandle(list);
  SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(ComboPixel(*listWnd, item.right - 3, item.top + 1), GetSysColor(COLOR_HIGHLIGHT));
  SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(ComboPixel(*listWnd, item.right - 3, item.top + 1), GetSysColor(COLOR_WINDOW));
  // Counts text-coloured pixels in the first 30 columns of Rubber's item rather than checking any
  // glyph.
  int text = 0;
  for (int x = item.left; x < item.left + 30; ++x)
    for (int y = item.top; y < item.bottom; ++y) text += ComboPixel(*listWnd, x, y) == GetSysColor(COLOR_WINDOWTEXT);
  EXPECT_GT(text, 5) << "the second item's text";
  // Losing the focus to another window tells the parent once.
  gComboLog.clear();
  panel.SetFocus();
  EXPECT_EQ(gComboLog, (Log{"killfocus"}));
}

TEST_F(ComboBoxTest, TheFaceIsDrawnAndOwnerDrawnItemsAskTheParent) {
  CComboBox& plain = Make(CBS_DROPDOWNLIST);
  plain.SetCurSel(0);
  RECT face;
  plain.GetClientRect(&face);
  EXPECT_EQ(ComboPixel(plain, 0, 0), GetSysColor(COLOR_BTNSHADOW));  // sunken
  EXPECT_EQ(ComboPixel(plain, face.right - 6, 4), GetSysColor(COLOR_BTNFACE));  // the button
  EXPECT_EQ(ComboPixel(plain, face.right - 30, face.bottom / 2), GetSysColor(COLOR_WINDOW));
  plain.SetFocus();
  EXPECT_EQ(ComboPixel(plain, face.right - 30, face.bottom / 2), GetSysColor(COLOR_HIGHLIGHT));
  int dark = 0;
  // The middle of the drop button: 2 in from the right edge, then half a scroll bar's width.
  int cx = face.right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2;
  for (int x = cx - 5; x < cx + 5; ++x)
    for (int y = 0; y < face.bottom; ++y) dark += ComboPixel(plain, x, y) == GetSysColor(COLOR_BTNTEXT);
  EXPECT_GE(dark, 10);  // the arrow
  plain.DestroyWindow();

  CComboBox drawn;
  // An owner-drawn combo box asks its parent to measure at creation, before any string is added.
  ASSERT_TRUE(drawn.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, RECT{10, 10, 160, 100},
                           &panel, 312));
  EXPECT_EQ(panel.measuredType, static_cast<UINT>(ODT_COMBOBOX));
  drawn.AddString("a");
  EXPECT_EQ(drawn.GetItemHeight(0), 20);
  drawn.SetCurSel(0);
  EXPECT_EQ(ComboPixel(drawn, 20, 10), GetSysColor(COLOR_HIGHLIGHT));
  ASSERT_FALSE(panel.drawnStates.empty());
  // The last draw was the face, flagged with ODS_COMBOBOXEDIT.
  EXPECT_EQ(panel.drawnStates.back() & ODS_COMBOBOXEDIT, static_cast<UINT>(ODS_COMBOBOXEDIT));
}

}  // namespace
