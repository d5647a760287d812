/*
 * Drives single-line, multiline and rich edit fields inside a parent panel by injecting key and
 * mouse input and pumping the queue, then checks text, selection, scroll position, clipboard
 * contents and drawn pixels. EditPanel appends every notification its children send to the shared
 * gEditLog, so tests can compare the exact order of EN_ codes. The fixture clears that log after
 * making the panel and again after making a field, so creation noise never reaches a comparison.
 * The input helpers build on one another: Key presses, releases and pumps; KeyWith wraps Key in a
 * held modifier; Type calls Key once per character.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/caret.h"
#include "platform/clipboard.h"
#include "platform/edit.h"
#include "platform/keyboard.h"
#include "platform/rich_edit.h"
#include "platform/scroll_bar.h"

using namespace platform;

namespace {

// Written by EditPanel and read by the tests; tests clear it again before any step whose
// notifications they compare exactly.
std::vector<std::string> gEditLog;

// A parent that writes down its fields' notifications, WM_NOTIFY ones with their rectangle.
class EditPanel : public CWnd {
 public:
  // Set only by an EN_REQUESTRESIZE notification and stays all-zero until one arrives.
  RECT requested{0, 0, 0, 0};

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // A control's notification code is in the high word of wParam; the control id in the low word
    // is not kept, so codes from every field share one log.
    gEditLog.push_back(CodeName(HIWORD(wParam)));
    return CWnd::OnCommand(wParam, lParam);
  }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // Every WM_NOTIFY payload begins with an NMHDR, so the code is read first to recognise a
    // REQRESIZE before casting to the larger structure.
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == EN_REQUESTRESIZE) {
      requested = reinterpret_cast<const REQRESIZE*>(lParam)->rc;
      gEditLog.push_back("resize");
    }
    return CWnd::OnNotify(wParam, lParam, result);
  }

 private:
  static std::string CodeName(UINT code) {
    switch (code) {
      case EN_SETFOCUS: return "setfocus";
      case EN_KILLFOCUS: return "killfocus";
      case EN_CHANGE: return "change";
      case EN_UPDATE: return "update";
      case EN_MAXTEXT: return "maxtext";
      // Unknown codes are logged as numbers rather than dropped, so an unexpected notification
      // makes a log comparison fail visibly.
      default: return "code " + std::to_string(code);
    }
  }
};

// Dispatches everything queued so far and returns when the queue is empty; TranslateMessage runs
// before dispatch as in a normal message loop.
void PumpEdit() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// The character text goes only with the key down and the release carries none; navigation keys
// such as VK_HOME are sent with no text.
void Key(HWND w, int vk, const std::string& text = "") {
  InjectKeyInput(w, vk, true, text);
  InjectKeyInput(w, vk, false, "");
  PumpEdit();
}

// A key with a modifier (VK_SHIFT or VK_CONTROL) held down.
void KeyWith(HWND w, int modifier, int vk) {
  // Pumping after the modifier goes down lets the field see it held before the main key arrives;
  // pumping after the release means the next call starts with no modifier down.
  InjectKeyInput(w, modifier, true, "");
  PumpEdit();
  Key(w, vk);
  InjectKeyInput(w, modifier, false, "");
  PumpEdit();
}

void Type(HWND w, const std::string& text) {
  // The virtual key is the upper-case letter while the text keeps its case, so "aB" sends keys 'A'
  // and 'B' with texts "a" and "B"; the unsigned cast keeps toupper from receiving a negative
  // char.
  for (char c : text) Key(w, std::toupper(static_cast<unsigned char>(c)), std::string(1, c));
}

std::pair<int, int> Sel(const CTextControl& e) {
  int a = 0, b = 0;
  e.GetSel(a, b);
  return {a, b};
}

// UpdateWindow finishes any pending paint before the pixel is read, so the result reflects the
// latest state.
COLORREF EditPixel(CWnd& w, int x, int y) {
  w.UpdateWindow();
  HDC dc = w.GetDC();
  COLORREF c = GetPixel(dc, x, y);
  w.ReleaseDC(dc);
  return c;
}

// Columns of the client area with a pixel of the given colour.
std::vector<int> ColumnsWith(CWnd& w, COLORREF colour) {
  RECT rc;
  w.GetClientRect(&rc);
  std::vector<int> columns;
  // Each column stops at its first matching pixel, so it appears at most once and the list runs
  // left to right: front() is the leftmost inked column and back() the rightmost.
  for (int x = 0; x < rc.right; ++x)
    for (int y = 0; y < rc.bottom; ++y)
      if (EditPixel(w, x, y) == colour) {
        columns.push_back(x);
        break;
      }
  return columns;
}

class EditTest : public ::testing::Test {
 protected:
  // Each test gets a fresh visible 400 by 300 panel; the one CEdit member is created later by
  // Field as control id 21.
  void SetUp() override {
    gEditLog.clear();
    ASSERT_TRUE(panel.CreateEx(0, nullptr, "panel", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0));
  }
  // The default box is 200 wide and 24 high in panel coordinates.
  CEdit& Field(DWORD style, RECT r = RECT{10, 10, 210, 34}) {
    EXPECT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | style, r, &panel, 21));
    gEditLog.clear();
    return edit;
  }
  EditPanel panel;
  CEdit edit;
};

TEST_F(EditTest, TypingInsertsAtTheCaretAndTellsTheParentOfEachChange) {
  CEdit& e = Field(ES_AUTOHSCROLL);
  e.SetFocus();
  EXPECT_EQ(gEditLog, (std::vector<std::string>{"setfocus"}));
  gEditLog.clear();
  Type(e.m_hWnd, "mas");
  EXPECT_EQ(e.GetWindowText(), "mas");
  // Each typed character yields an update followed by a change, so three characters give three
  // pairs.
  EXPECT_EQ(gEditLog, (std::vector<std::string>{"update", "change", "update", "change", "update", "change"}));
  EXPECT_TRUE(e.GetModify());
  // Home, then Shift+Right twice selects "ma"; typing replaces it; Backspace and Delete remove.
  Key(e.m_hWnd, VK_HOME);
  KeyWith(e.m_hWnd, VK_SHIFT, VK_RIGHT);
  KeyWith(e.m_hWnd, VK_SHIFT, VK_RIGHT);
  EXPECT_EQ(Sel(e), std::make_pair(0, 2));
  Type(e.m_hWnd, "g");
  EXPECT_EQ(e.GetWindowText(), "gs");
  // After "g" replaced the selected "ma", the caret sits after g: Backspace removes g, and Delete
  // then removes the "s" after the caret.
  Key(e.m_hWnd, VK_BACK, "\b");
  EXPECT_EQ(e.GetWindowText(), "s");
  Key(e.m_hWnd, VK_DELETE);
  EXPECT_EQ(e.GetWindowText(), "");
  // Ctrl+A selects everything; Ctrl+Z gives back what the last change took.
  e.SetWindowText("spring");
  KeyWith(e.m_hWnd, VK_CONTROL, 'A');
  EXPECT_EQ(Sel(e), std::make_pair(0, 6));
  Key(e.m_hWnd, VK_DELETE);
  // Ctrl+A selected all six characters and Delete emptied the field; one undo restores them.
  KeyWith(e.m_hWnd, VK_CONTROL, 'Z');
  EXPECT_EQ(e.GetWindowText(), "spring");
  // The focus leaving is told; the caret goes with it.
  gEditLog.clear();
  SetFocus(panel.m_hWnd);
  EXPECT_EQ(gEditLog, (std::vector<std::string>{"killfocus"}));
  POINT caret;
  // GetCaretPos fails once the field has lost focus, because the caret was destroyed with it.
  EXPECT_FALSE(GetCaretPos(&caret));
}

TEST_F(EditTest, SelectionReplacementAndUndoThroughMessages) {
  CEdit& e = Field(ES_AUTOHSCROLL);
  e.SetWindowText("pendulum");  // through WM_SETTEXT: told as a change, but not a modification
  EXPECT_EQ(gEditLog, (std::vector<std::string>{"update", "change"}));
  EXPECT_FALSE(e.GetModify());
  EXPECT_FALSE(e.CanUndo());
  EXPECT_EQ(Sel(e), std::make_pair(0, 0));
  // EM_SETSEL: the end past the text is cut to it, -1 is the end, a start of -1 takes the selection away.
  struct Case {
    int start, end;
    std::pair<int, int> sel;
  };
  // The cases run in order on the same field, so each starts from the previous selection: (5,2) is
  // reordered to (2,5), 99 is cut to the length 8, and a start of -1 leaves an empty selection at
  // the previous end, 8.
  for (const Case& c : {Case{2, 5, {2, 5}}, Case{5, 2, {2, 5}}, Case{0, 99, {0, 8}}, Case{3, -1, {3, 8}},
                        Case{-1, 0, {8, 8}}}) {
    e.SendMessage(EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    EXPECT_EQ(Sel(e), c.sel) << c.start << " " << c.end;
  }
  // The no-argument GetSel packs the start into the low word and the end into the high word.
  EXPECT_EQ(e.GetSel(), static_cast<DWORD>(MAKELONG(8, 8)));
  // EM_REPLACESEL puts the caret after the text; one EM_UNDO takes it back, a second gives it again.
  e.SetSel(0, 4);
  // "pend" (0 to 4) becomes "modu", giving "modu" + "ulum"; the caret lands after the inserted
  // text, at 4.
  e.ReplaceSel("modu", TRUE);
  EXPECT_EQ(e.GetWindowText(), "moduulum");
  EXPECT_EQ(Sel(e), std::make_pair(4, 4));
  EXPECT_TRUE(e.CanUndo());
  EXPECT_TRUE(e.Undo());
  EXPECT_EQ(e.GetWindowText(), "pendulum");
  // Undo reselects the restored text, and a second Undo acts as redo.
  EXPECT_EQ(Sel(e), std::make_pair(0, 4));
  EXPECT_TRUE(e.Undo());
  EXPECT_EQ(e.GetWindowText(), "moduulum");
  e.EmptyUndoBuffer();
  EXPECT_FALSE(e.Undo());
  e.SetModify(FALSE);
  EXPECT_FALSE(e.GetModify());
}

TEST_F(EditTest, TheLimitAndANonScrollingBoxRefuseTypedText) {
  CEdit& e = Field(ES_AUTOHSCROLL);
  // Typing "abcd" keeps "abc", and the refused fourth character leaves EN_MAXTEXT as the last
  // logged code.
  e.LimitText(3);
  EXPECT_EQ(e.GetLimitText(), 3u);
  e.SetFocus();
  Type(e.m_hWnd, "abcd");
  EXPECT_EQ(e.GetWindowText(), "abc");
  EXPECT_EQ(gEditLog.back(), "maxtext");
  e.LimitText(0);  // no limit
  EXPECT_GT(e.GetLimitText(), 1000000u);
  // A field without ES_AUTOHSCROLL keeps its text inside its box.
  CEdit narrow;
  // This field is only 30 pixels wide, so sixteen W's cannot all fit.
  ASSERT_TRUE(narrow.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 50, 40, 74}, &panel, 22));
  narrow.SetFocus();
  Type(narrow.m_hWnd, "wwwwwwwwwwwwwwww");
  EXPECT_LT(narrow.GetWindowText().size(), 16u);
  EXPECT_GT(narrow.GetWindowText().size(), 0u);
  EXPECT_EQ(gEditLog.back(), "maxtext");
  // One that scrolls takes it all, the caret kept in view.
  e.SetFocus();
  // Sixty more W's after "abc" make 63 characters.
  Type(e.m_hWnd, std::string(60, 'w'));
  EXPECT_EQ(e.GetWindowText().size(), 63u);
  // For a single-line field this reports the first visible character, so above zero means the text
  // scrolled left.
  EXPECT_GT(e.GetFirstVisibleLine(), 0);
  POINT caret;
  ASSERT_TRUE(GetCaretPos(&caret));
  // The caret stays inside the field's 200-pixel width.
  EXPECT_LT(caret.x, 200);
}

TEST_F(EditTest, CutCopyPasteAndClearGoThroughTheClipboard) {
  CEdit& e = Field(ES_AUTOHSCROLL);
  e.SetWindowText("one two");
  e.SetSel(0, 3);
  // Copy puts "one" on the clipboard and the paste at 7 appends it; Cut then takes " two" (3 to 7)
  // onto the clipboard, which the later paste at 0 inserts.
  e.Copy();
  e.SetSel(7, 7);
  e.Paste();
  EXPECT_EQ(e.GetWindowText(), "one twoone");
  e.SetSel(3, 7);
  e.Cut();
  EXPECT_EQ(e.GetWindowText(), "oneone");
  e.SetSel(0, 0);
  e.Paste();
  EXPECT_EQ(e.GetWindowText(), " twooneone");
  e.SetSel(0, 4);
  // Clear removes " two" (0 to 4) without touching the clipboard.
  e.Clear();
  EXPECT_EQ(e.GetWindowText(), "oneone");
  // A read-only field copies but is not changed.
  e.SetReadOnly(TRUE);
  e.SetSel(0, 3);
  // Cut on a read-only field copies without removing, and Paste and typing leave the text alone.
  e.Cut();
  e.Paste();
  Type(e.m_hWnd, "x");
  EXPECT_EQ(e.GetWindowText(), "oneone");
  // Pasting several lines into one line keeps the first.
  e.SetReadOnly(FALSE);
  ASSERT_TRUE(OpenClipboard(e.m_hWnd));
  EmptyClipboard();
  // The length 14 is the 13 characters plus the terminating NUL.
  SetClipboardData(CF_TEXT, "first\r\nsecond", 14);
  CloseClipboard();
  // An end of -1 selects to the end, so the paste replaces all of "oneone".
  e.SetSel(0, -1);
  e.Paste();
  EXPECT_EQ(e.GetWindowText(), "first");
}

TEST_F(EditTest, SeveralLinesAreCountedIndexedAndScrolled) {
  CEdit& e = Field(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, RECT{10, 10, 210, 60});
  e.SetWindowText("mass\r\nlength\r\n\r\nangle");
  EXPECT_EQ(e.GetLineCount(), 4);
  EXPECT_EQ(e.LineIndex(1), 6);
  EXPECT_EQ(e.LineIndex(2), 14);
  EXPECT_EQ(e.LineIndex(3), 16);
  EXPECT_EQ(e.LineIndex(4), -1);
  EXPECT_EQ(e.LineFromChar(8), 1);
  // LineLength takes a character index; 7 lies inside "length", so 6.
  EXPECT_EQ(e.LineLength(7), 6);
  char line[16] = {};
  // GetLine returns the copied count and the buffer is not read past it, so the comparison uses
  // exactly six characters.
  EXPECT_EQ(e.GetLine(1, line, sizeof line), 6);
  EXPECT_EQ(std::string(line, 6), "length");
  // Return starts a line; the arrows move between lines.
  e.SetFocus();
  e.SetSel(4, 4);
  Key(e.m_hWnd, VK_RETURN, "\r");
  EXPECT_EQ(e.GetWindowText(), "mass\r\n\r\nlength\r\n\r\nangle");
  Key(e.m_hWnd, VK_DOWN);
  // An index of -1 means the line holding the caret.
  EXPECT_EQ(e.LineFromChar(-1), 2);
  KeyWith(e.m_hWnd, VK_CONTROL, VK_END);
  // Ctrl+End goes to the text end: 4+2+2+6+2+2+5 = 23.
  EXPECT_EQ(Sel(e), std::make_pair(23, 23));
  // The box shows two lines or so: the caret's line was scrolled into view.
  EXPECT_GT(e.GetFirstVisibleLine(), 0);
  e.LineScroll(-10);
  EXPECT_EQ(e.GetFirstVisibleLine(), 0);
  LRESULT scrolled = e.SendMessage(EM_SCROLL, SB_LINEDOWN);
  // The low word of EM_SCROLL's result is the count of lines scrolled.
  EXPECT_EQ(LOWORD(scrolled), 1);
  EXPECT_EQ(e.GetFirstVisibleLine(), 1);
  // Positions and characters convert both ways.
  POINT p = e.PosFromChar(6);
  // Offsets of 1 and 2 pixels keep the point inside character 6's cell.
  EXPECT_EQ(LOWORD(e.CharFromPos(POINT{p.x + 1, p.y + 2})), 6);
}

TEST_F(EditTest, LongLinesWrapAtWordBreaksWithoutHorizontalScrolling) {
  // An 80-pixel multiline field without ES_AUTOHSCROLL must wrap.
  CEdit& e = Field(ES_MULTILINE, RECT{10, 10, 90, 200});
  e.SetWindowText("spring rope rod pin slot gear");
  int lines = e.GetLineCount();
  EXPECT_GT(lines, 2);
  for (int i = 1; i < lines; ++i) {
    int start = e.LineIndex(i);
    // The character before each line start is a space, so every break fell after a word.
    EXPECT_EQ(e.GetWindowText()[static_cast<size_t>(start - 1)], ' ') << i;  // each line starts a word
  }
  // Not in view: nothing more may be typed once the box is full (no ES_AUTOVSCROLL).
  CEdit tiny;
  // A 40 by 20 box without ES_AUTOVSCROLL refuses text that would need a second line.
  ASSERT_TRUE(tiny.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, RECT{100, 10, 140, 30}, &panel, 23));
  tiny.SetFocus();
  Type(tiny.m_hWnd, "ab cd ef gh ij kl");
  EXPECT_EQ(tiny.GetLineCount(), 1);
}

TEST_F(EditTest, ClicksPlaceTheCaretDragsSelectAndDoubleClicksTakeAWord) {
  CEdit& e = Field(ES_AUTOHSCROLL);
  e.SetWindowText("rod spring");
  POINT at5 = e.PosFromChar(5), at2 = e.PosFromChar(2);
  // The 3-pixel drop puts the point inside the text row rather than on its top edge.
  InjectMouseInput(e.m_hWnd, WM_LBUTTONDOWN, at2.x, at2.y + 3, MK_LBUTTON);
  InjectMouseInput(e.m_hWnd, WM_MOUSEMOVE, at5.x, at5.y + 3, MK_LBUTTON);
  InjectMouseInput(e.m_hWnd, WM_LBUTTONUP, at5.x, at5.y + 3, 0);
  PumpEdit();
  EXPECT_EQ(GetFocus(), e.m_hWnd);
  // Pressing the button gives the field focus, and dragging from character 2 to 5 selects between
  // them.
  EXPECT_EQ(Sel(e), std::make_pair(2, 5));
  e.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at5.x, at5.y + 3));
  // In "rod spring" the double-click at 5 takes the word "spring", characters 4 to 10.
  EXPECT_EQ(Sel(e), std::make_pair(4, 10));
  POINT caret;
  ASSERT_TRUE(GetCaretPos(&caret));
  EXPECT_EQ(caret.x, e.PosFromChar(10).x);
}

TEST_F(EditTest, TheFieldDrawsItsFrameTextAndSelection) {
  CEdit& e = Field(ES_AUTOHSCROLL);
  e.SetWindowText("WWWW");
  // Pixel 0,0 is expected in the frame colour, and 150,12, past the four W's, in the window
  // background.
  EXPECT_EQ(EditPixel(e, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(EditPixel(e, 150, 12), GetSysColor(COLOR_WINDOW));
  EXPECT_FALSE(ColumnsWith(e, GetSysColor(COLOR_WINDOWTEXT)).empty());
  // The selection shows highlighted only while the field has the focus.
  e.SetSel(0, 2);
  // A selection shows no highlight until the field has focus.
  EXPECT_TRUE(ColumnsWith(e, GetSysColor(COLOR_HIGHLIGHT)).empty());
  e.SetFocus();
  std::vector<int> band = ColumnsWith(e, GetSysColor(COLOR_HIGHLIGHT));
  ASSERT_FALSE(band.empty());
  // The highlighted band lies between the positions of characters 0 and 2.
  EXPECT_LE(band.back(), e.PosFromChar(2).x);
  EXPECT_GE(band.front(), e.PosFromChar(0).x);
  // Right alignment moves the text to the right edge.
  CEdit right;
  ASSERT_TRUE(right.Create(WS_CHILD | WS_VISIBLE | ES_RIGHT, RECT{10, 50, 210, 74}, &panel, 24));
  right.SetWindowText("42");
  // With ES_RIGHT the leftmost inked column lies past 150 of the 200-pixel width.
  EXPECT_GT(ColumnsWith(right, GetSysColor(COLOR_WINDOWTEXT)).front(), 150);
  // A field without ES_MULTILINE asks for characters and arrows but not for all keys.
  EXPECT_EQ(right.SendMessage(WM_GETDLGCODE), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

TEST_F(EditTest, PasswordNumberAndCaseStylesShapeWhatIsShownAndTaken) {
  CEdit& secret = Field(ES_AUTOHSCROLL | ES_PASSWORD);
  CEdit stars;
  ASSERT_TRUE(stars.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, RECT{10, 50, 210, 74}, &panel, 25));
  stars.SetWindowText("***");
  secret.SetFocus();
  Type(secret.m_hWnd, "abc");
  EXPECT_EQ(secret.GetWindowText(), "abc");
  EXPECT_EQ(secret.GetPasswordChar(), '*');
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  stars.SetFocus();  // neither shows a selection
  // Equal ink columns for the typed "abc" and the literal "***" show the password field draws one
  // asterisk per character.
  EXPECT_EQ(ColumnsWith(secret, ink), ColumnsWith(stars, ink));
  // Its text never reaches the clipboard.
  ASSERT_TRUE(OpenClipboard(secret.m_hWnd));
  EmptyClipboard();
  // Five bytes: "kept" and its NUL; after Copy and Cut it must still be there.
  SetClipboardData(CF_TEXT, "kept", 5);
  CloseClipboard();
  secret.SetSel(0, -1);
  secret.Copy();
  secret.Cut();
  EXPECT_EQ(secret.GetWindowText(), "abc");
  ASSERT_TRUE(OpenClipboard(secret.m_hWnd));
  auto data = GetClipboardData(CF_TEXT);
  CloseClipboard();
  ASSERT_TRUE(data.has_value());
  EXPECT_STREQ(reinterpret_cast<const char*>(data->data()), "kept");
  // A password character of 0 turns masking off, so the field then draws the same as a plain
  // "abc".
  secret.SetPasswordChar(0);
  stars.SetWindowText("abc");
  EXPECT_EQ(ColumnsWith(secret, ink), ColumnsWith(stars, ink));

  CEdit digits, upper, lower;
  ASSERT_TRUE(digits.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_NUMBER, RECT{10, 90, 210, 114}, &panel, 26));
  ASSERT_TRUE(upper.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_UPPERCASE, RECT{10, 130, 210, 154}, &panel, 27));
  ASSERT_TRUE(lower.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_LOWERCASE, RECT{10, 170, 210, 194}, &panel, 28));
  digits.SetFocus();
  // ES_NUMBER drops the letter and the minus sign.
  Type(digits.m_hWnd, "1a2-3");
  EXPECT_EQ(digits.GetWindowText(), "123");
  upper.SetFocus();
  Type(upper.m_hWnd, "aB");
  EXPECT_EQ(upper.GetWindowText(), "AB");
  // The case styles apply to WM_SETTEXT and EM_REPLACESEL as well as to typing.
  upper.SetWindowText("mixed Case");
  EXPECT_EQ(upper.GetWindowText(), "MIXED CASE");
  lower.ReplaceSel("Mixed Case");
  EXPECT_EQ(lower.GetWindowText(), "mixed case");
}

TEST_F(EditTest, AFieldWithScrollBarsShowsThemAndTheyScrollItsLines) {
  CEdit& e = Field(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL, RECT{10, 10, 210, 110});
  std::string text;
  // The last line has no trailing CRLF, so the field holds exactly 20 lines.
  for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + (i < 19 ? "\r\n" : "");
  e.SetWindowText(text.c_str());
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  // The bars sit inside the border at the right and bottom; the text keeps clear of them.
  HWND vertical = WindowFromPoint(POINT{10 + 200 - 1 - cx / 2, 10 + 30});
  HWND horizontal = WindowFromPoint(POINT{10 + 30, 10 + 100 - 1 - cy / 2});
  // The bars are separate child windows of the field, not painted by the field itself.
  ASSERT_NE(vertical, e.m_hWnd);
  ASSERT_NE(horizontal, e.m_hWnd);
  EXPECT_EQ(GetParent(vertical), e.m_hWnd);
  RECT format;
  e.GetRect(&format);
  // The format rectangle stops short of both bars.
  EXPECT_LE(format.right, 200 - 1 - cx);
  EXPECT_LE(format.bottom, 100 - 1 - cy);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  GetScrollInfo(vertical, SB_CTL, &info);
  // The range runs 0 to 19, one step per line, with nPage the count of lines in view.
  EXPECT_EQ(info.nMax, 19);
  const int shown = static_cast<int>(info.nPage);
  EXPECT_GT(shown, 1);
  EXPECT_EQ(info.nPos, 0);
  // A click on the down arrow scrolls one line; the field's own scrolling moves the bar.
  RECT bar;
  GetClientRect(vertical, &bar);
  // Three pixels above the bar's bottom lands on its down arrow.
  InjectMouseInput(vertical, WM_LBUTTONDOWN, bar.right / 2, bar.bottom - 3, MK_LBUTTON);
  InjectMouseInput(vertical, WM_LBUTTONUP, bar.right / 2, bar.bottom - 3, 0);
  PumpEdit();
  EXPECT_EQ(e.GetFirstVisibleLine(), 1);
  e.LineScroll(5);
  GetScrollInfo(vertical, SB_CTL, &info);
  // One line from the click plus five from LineScroll gives 6.
  EXPECT_EQ(info.nPos, 6);
  // Dragging past the end stops at the last page.
  e.SendMessage(WM_VSCROLL, MAKELONG(SB_BOTTOM, 0), reinterpret_cast<LPARAM>(vertical));
  EXPECT_EQ(e.GetFirstVisibleLine(), 20 - shown);
  // The arrow's raised face shows at the bar's top.
  HDC dc = GetDC(vertical);
  // Pixel 0,0 of the bar is the top-left of its up arrow.
  EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  ReleaseDC(vertical, dc);
}

class RichEditTest : public EditTest {
 protected:
  // A 200 by 30 multiline rich edit, control id 651, with the log cleared after creation.
  CRichEditCtrl& Rich() {
    EXPECT_TRUE(rich.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, RECT{10, 10, 210, 40}, &panel, 651));
    gEditLog.clear();
    return rich;
  }
  CRichEditCtrl rich;
};

TEST_F(RichEditTest, ChangesAreToldOnlyAsTheEventMaskAsks) {
  CRichEditCtrl& r = Rich();
  EXPECT_FALSE(r.IsKindOf(RUNTIME_CLASS(CEdit)));
  // The rich edit's default limit is 32767.
  EXPECT_EQ(r.SendMessage(EM_GETLIMITTEXT), 32767);
  r.SetWindowText("abc");
  // The event mask starts empty, so no change is told; SetEventMask returns that earlier mask.
  EXPECT_TRUE(gEditLog.empty());
  EXPECT_EQ(r.SetEventMask(ENM_CHANGE), ENM_NONE);
  r.SetWindowText("abcd");
  EXPECT_EQ(gEditLog, (std::vector<std::string>{"change"}));
  CHARRANGE range{1, 3};
  r.SetSel(range);
  CHARRANGE got;
  r.GetSel(got);
  EXPECT_EQ(got.cpMin, 1);
  EXPECT_EQ(got.cpMax, 3);
  r.SetOptions(ECOOP_OR, ECO_AUTOWORDSELECTION);
  // ECOOP_OR adds to the options already set, which here were none.
  EXPECT_EQ(r.GetOptions(), ECO_AUTOWORDSELECTION);
}

TEST_F(RichEditTest, GrowingTextRequestsAResizeInTheParentsCoordinates) {
  CRichEditCtrl& r = Rich();
  r.SetEventMask(ENM_REQUESTRESIZE);
  r.SetWindowText("one");
  ASSERT_EQ(gEditLog, (std::vector<std::string>{"resize"}));
  RECT one = panel.requested;
  // The requested rectangle is in panel coordinates, so it starts at the control's own 10,10 and
  // keeps its right edge, 210.
  EXPECT_EQ(one.left, 10);
  EXPECT_EQ(one.top, 10);
  EXPECT_EQ(one.right, 210);
  gEditLog.clear();
  r.SetWindowText("one");  // the same height: nothing asked
  EXPECT_TRUE(gEditLog.empty());
  r.SetWindowText("one\r\ntwo\r\nthree");
  ASSERT_EQ(gEditLog, (std::vector<std::string>{"resize"}));
  // Character 5 begins "two" after "one\r\n", so the difference is one line's height.
  int lineHeight = r.PosFromChar(5).y - r.PosFromChar(0).y;
  // Two added lines grow the requested bottom by two line heights.
  EXPECT_EQ(panel.requested.bottom - one.bottom, 2 * lineHeight);
}

TEST_F(RichEditTest, TheCharacterFormatSetsFontSizeColourAndAlignmentOfAllText) {
  CRichEditCtrl& r = Rich();
  r.SetWindowText("MM\r\nMM");
  // Character 4 begins the second "MM" after "MM\r\n".
  int before = r.PosFromChar(4).y - r.PosFromChar(0).y;
  CHARFORMAT format;
  format.dwMask = CFM_SIZE | CFM_COLOR | CFM_BOLD;
  format.dwEffects = CFE_BOLD;
  format.yHeight = 24 * 20;  // 24 points in twips: 32 pixels at 96 per inch
  format.crTextColor = RGB(200, 0, 0);
  ASSERT_TRUE(r.SetDefaultCharFormat(format));
  CHARFORMAT got;
  r.GetDefaultCharFormat(got);
  EXPECT_EQ(got.yHeight, 480);
  // Setting a colour clears CFE_AUTOCOLOR, while the bold effect is kept.
  EXPECT_EQ(got.dwEffects & (CFE_BOLD | CFE_AUTOCOLOR), CFE_BOLD);
  EXPECT_GT(r.PosFromChar(4).y - r.PosFromChar(0).y, before);
  EXPECT_FALSE(ColumnsWith(r, RGB(200, 0, 0)).empty());
  PARAFORMAT para;
  para.dwMask = PFM_ALIGNMENT;
  para.wAlignment = PFA_RIGHT;
  r.SetParaFormat(para);
  // Right alignment pushes the red text past x 100 in the 200-pixel box.
  EXPECT_GT(ColumnsWith(r, RGB(200, 0, 0)).front(), 100);
  PARAFORMAT back;
  r.GetParaFormat(back);
  EXPECT_EQ(back.wAlignment, PFA_RIGHT);
}

}  // namespace
