/*
 * Checks that CWnd unpacks each raw window message into its typed handler's arguments and passes
 * the handler's result back as the message's result. Decoded overrides the handlers to write their
 * name and decoded arguments into last, and a table of messages is sent through SendMessage and
 * compared with it. The second test uses a window of a class with its own procedure, and checks
 * that base handlers and unknown messages reach that procedure unchanged, along with its results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cwnd.h"
#include "platform/menu.h"

using namespace platform;

namespace {

// Formats a point as "x,y".
std::string P(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
std::string N(uintptr_t v) { return std::to_string(v); }

// Writes each typed handler's call with its unpacked arguments.
class Decoded : public CWnd {
 public:
  std::string last;
  // Handlers that receive a CWnd* compare its handle with this one. That proves the raw handle in
  // the message was mapped back to a window object.
  HWND other = nullptr;  // the window the handlers that name one should see

 protected:
  // The recorded string includes the window name, so it shows the CREATESTRUCT was passed through.
  int OnCreate(CREATESTRUCT* cs) override { last = std::string("OnCreate ") + cs->lpszName; return 0; }
  void OnDestroy() override { last = "OnDestroy"; }
  void OnSize(UINT type, int cx, int cy) override { last = "OnSize " + N(type) + " " + N(cx) + "x" + N(cy); }
  void OnMove(int x, int y) override { last = "OnMove " + std::to_string(x) + "," + std::to_string(y); }
  // Validating the client area ends the paint, so WM_PAINT does not keep arriving.
  void OnPaint() override { last = "OnPaint"; ValidateRect(nullptr); }
  BOOL OnEraseBkgnd(HDC dc) override { last = "OnEraseBkgnd " + N(reinterpret_cast<uintptr_t>(dc)); return TRUE; }
  void OnMouseMove(UINT f, POINT p) override { last = "OnMouseMove " + N(f) + " " + P(p); }
  void OnLButtonDown(UINT f, POINT p) override { last = "OnLButtonDown " + N(f) + " " + P(p); }
  void OnLButtonUp(UINT f, POINT p) override { last = "OnLButtonUp " + N(f) + " " + P(p); }
  void OnLButtonDblClk(UINT f, POINT p) override { last = "OnLButtonDblClk " + N(f) + " " + P(p); }
  void OnRButtonDown(UINT f, POINT p) override { last = "OnRButtonDown " + N(f) + " " + P(p); }
  void OnRButtonUp(UINT f, POINT p) override { last = "OnRButtonUp " + N(f) + " " + P(p); }
  void OnMButtonDown(UINT f, POINT p) override { last = "OnMButtonDown " + N(f) + " " + P(p); }
  BOOL OnMouseWheel(UINT f, short d, POINT p) override {
    last = "OnMouseWheel " + N(f) + " " + std::to_string(d) + " " + P(p);
    return TRUE;
  }
  void OnKeyDown(UINT k, UINT r, UINT f) override { last = "OnKeyDown " + N(k) + " " + N(r) + " " + N(f); }
  void OnKeyUp(UINT k, UINT r, UINT f) override { last = "OnKeyUp " + N(k) + " " + N(r) + " " + N(f); }
  void OnChar(UINT c, UINT r, UINT f) override { last = "OnChar " + N(c) + " " + N(r) + " " + N(f); }
  void OnTimer(uintptr_t id) override { last = "OnTimer " + N(id); }
  void OnSetFocus(CWnd* w) override { last = std::string("OnSetFocus ") + (w && w->m_hWnd == other ? "other" : "?"); }
  void OnKillFocus(CWnd* w) override { last = std::string("OnKillFocus ") + (w && w->m_hWnd == other ? "other" : "?"); }
  void OnActivate(UINT s, CWnd* w, BOOL m) override {
    last = "OnActivate " + N(s) + (w && w->m_hWnd == other ? " other " : " ? ") + N(m);
  }
  BOOL OnSetCursor(CWnd* w, UINT hit, UINT m) override {
    // Comparing with this shows that the window's own handle maps back to the same object.
    last = std::string("OnSetCursor ") + (w == this ? "self " : "? ") + N(hit) + " " + N(m);
    return TRUE;
  }
  BOOL OnCommand(WPARAM w, LPARAM) override { last = "OnCommand " + N(LOWORD(w)) + " " + N(HIWORD(w)); return TRUE; }
  BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
    last = "OnNotify " + N(w) + " " + N(reinterpret_cast<NMHDR*>(l)->code);
    *r = 7;
    return TRUE;
  }
  void OnHScroll(UINT c, UINT pos, CWnd* bar) override { last = "OnHScroll " + N(c) + " " + N(pos) + (bar ? " bar" : " -"); }
  void OnVScroll(UINT c, UINT pos, CWnd* bar) override { last = "OnVScroll " + N(c) + " " + N(pos) + (bar ? " bar" : " -"); }
  void OnDrawItem(int id, DRAWITEMSTRUCT* d) override { last = "OnDrawItem " + N(id) + " " + N(d->itemID); }
  // Written back through the struct, and checked after the table loop.
  void OnMeasureItem(int id, MEASUREITEMSTRUCT* m) override { last = "OnMeasureItem " + N(id); m->itemHeight = 17; }
  void OnClose() override { last = "OnClose"; }
  void OnGetMinMaxInfo(MINMAXINFO* i) override { last = "OnGetMinMaxInfo"; i->ptMinTrackSize = {50, 60}; }
  void OnInitMenu(HMENU m) override { last = "OnInitMenu " + N(reinterpret_cast<uintptr_t>(m)); }
  void OnInitMenuPopup(HMENU m, UINT i, BOOL s) override {
    last = "OnInitMenuPopup " + N(reinterpret_cast<uintptr_t>(m)) + " " + N(i) + " " + N(s);
  }
  void OnMenuSelect(UINT item, UINT flags, HMENU) override { last = "OnMenuSelect " + N(item) + " " + N(flags); }
  void OnContextMenu(CWnd*, POINT p) override { last = "OnContextMenu " + P(p); }
};

TEST(CWndHandlers, EachMessageReachesItsTypedHandlerWithItsArgumentsUnpacked) {
  Decoded w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "decoded", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, 0));
  // Creation delivers several messages. OnMove is the last handler they reach, so it is the one
  // left in last.
  EXPECT_EQ(w.last, "OnMove 0,0");  // the last of the creation messages
  CWnd other;
  // A child window gives the focus, activation and scroll messages a real handle to pass.
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_CHILD, 0, 0, 10, 10, w.m_hWnd, 5));
  w.other = other.m_hWnd;
  const WPARAM otherW = reinterpret_cast<WPARAM>(other.m_hWnd);
  const LPARAM otherL = reinterpret_cast<LPARAM>(other.m_hWnd);
  NMHDR header{other.m_hWnd, 5, 42};
  DRAWITEMSTRUCT draw;
  draw.CtlType = ODT_BUTTON;
  draw.itemID = 3;
  MEASUREITEMSTRUCT measure;
  MINMAXINFO minmax{};
  struct Row {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string expected;
    LRESULT result;
  };
  // Worked flags: MK_SHIFT is 4 and MK_LBUTTON|MK_CONTROL is 9. The wheel's high word of 0xFF88
  // comes back as -120 through the short, and negative coordinates survive MAKELPARAM. For the key
  // messages, the repeat count is the low word of lParam and the flags are the high word, so
  // 0xC01E gives 49182. HTCLIENT is 1 and WM_MOUSEMOVE is 512. The handlers that return TRUE
  // produce a result of 1.
  const std::vector<Row> rows = {
      {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(30, 40), "OnSize 2 30x40", 0},
      {WM_MOVE, 0, MAKELPARAM(-5, 7), "OnMove -5,7", 0},
      {WM_PAINT, 0, 0, "OnPaint", 0},
      {WM_ERASEBKGND, 99, 0, "OnEraseBkgnd 99", 1},
      {WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(-3, 4), "OnMouseMove 4 -3,4", 0},
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 2), "OnLButtonDown 1 1,2", 0},
      {WM_LBUTTONUP, 0, MAKELPARAM(3, 4), "OnLButtonUp 0 3,4", 0},
      {WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, MAKELPARAM(5, 6), "OnLButtonDblClk 9 5,6", 0},
      {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 8), "OnRButtonDown 2 7,8", 0},
      {WM_RBUTTONUP, 0, MAKELPARAM(9, 10), "OnRButtonUp 0 9,10", 0},
      {WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(11, 12), "OnMButtonDown 16 11,12", 0},
      {WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(MK_SHIFT, static_cast<WORD>(-120)))), MAKELPARAM(300, 200), "OnMouseWheel 4 -120 300,200", 1},
      {WM_KEYDOWN, 'A', MAKELPARAM(3, 0x1E), "OnKeyDown 65 3 30", 0},
      {WM_KEYUP, 'A', MAKELPARAM(1, 0xC01E), "OnKeyUp 65 1 49182", 0},
      {WM_CHAR, 'a', MAKELPARAM(1, 0x1E), "OnChar 97 1 30", 0},
      {WM_TIMER, 12, 0, "OnTimer 12", 0},
      {WM_SETFOCUS, otherW, 0, "OnSetFocus other", 0},
      {WM_KILLFOCUS, otherW, 0, "OnKillFocus other", 0},
      {WM_ACTIVATE, MAKELONG(WA_CLICKACTIVE, 1), otherL, "OnActivate 2 other 1", 0},
      {WM_SETCURSOR, reinterpret_cast<WPARAM>(w.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), "OnSetCursor self 1 512", 1},
      {WM_COMMAND, MAKELONG(100, 1), 0, "OnCommand 100 1", 1},
      {WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&header), "OnNotify 5 42", 7},
      {WM_HSCROLL, MAKELONG(5, 77), otherL, "OnHScroll 5 77 bar", 0},
      {WM_VSCROLL, MAKELONG(1, 0), 0, "OnVScroll 1 0 -", 0},
      {WM_DRAWITEM, 5, reinterpret_cast<LPARAM>(&draw), "OnDrawItem 5 3", 1},
      {WM_MEASUREITEM, 5, reinterpret_cast<LPARAM>(&measure), "OnMeasureItem 5", 1},
      {WM_CLOSE, 0, 0, "OnClose", 0},
      {WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&minmax), "OnGetMinMaxInfo", 0},
      {WM_INITMENU, 1234, 0, "OnInitMenu 1234", 0},
      {WM_INITMENUPOPUP, 1234, MAKELPARAM(2, 1), "OnInitMenuPopup 1234 2 1", 0},
      {WM_MENUSELECT, MAKELONG(101, MF_POPUP), 0, "OnMenuSelect 101 16", 0},
      {WM_CONTEXTMENU, otherW, MAKELPARAM(40, 50), "OnContextMenu 40,50", 0},
  };
  for (const Row& row : rows) {
    w.last.clear();
    EXPECT_EQ(w.SendMessage(row.message, row.wParam, row.lParam), row.result) << row.expected;
    EXPECT_EQ(w.last, row.expected);
  }
  EXPECT_EQ(measure.itemHeight, 17u);
  EXPECT_EQ(minmax.ptMinTrackSize, (POINT{50, 60}));
  // OnClose does not call the base handler, so WM_CLOSE does not destroy the window.
  EXPECT_TRUE(IsWindow(w.m_hWnd));  // OnClose did not pass the close on
  w.DestroyWindow();
  EXPECT_EQ(w.last, "OnDestroy");
}

// A window class with its own procedure, which records what reaches it.
std::vector<MSG> gClassProcSaw;
// Records every message it is handed. It answers WM_SETCURSOR with 55 so that a test can tell its
// result apart, and passes everything else to DefWindowProc.
LRESULT RecordingClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  gClassProcSaw.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
  return message == WM_SETCURSOR ? 55 : DefWindowProc(hwnd, message, wParam, lParam);
}

class PassesOn : public CWnd {
 public:
  int keys = 0;

 protected:
  // Counts the key and then calls the base handler, which must hand the current message on to the
  // class procedure.
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override {
    ++keys;
    CWnd::OnKeyDown(key, repeat, flags);
  }
};

TEST(CWndHandlers, DefaultPassesTheCurrentMessageToTheClassProcedure) {
  // The static local registers the class once per process, even if the test body runs more than
  // once.
  static const bool registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = RecordingClassProc;
    wc.lpszClassName = "RecordingClass";
    return RegisterClass(&wc);
  }();
  ASSERT_TRUE(registered);
  PassesOn w;
  ASSERT_TRUE(w.CreateEx(0, "RecordingClass", "w", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, 0));
  // Clearing after creation leaves only the messages sent from here on.
  gClassProcSaw.clear();
  w.SendMessage(WM_KEYDOWN, 'Q', MAKELPARAM(2, 0x10));
  EXPECT_EQ(w.keys, 1);
  ASSERT_EQ(gClassProcSaw.size(), 1u);
  EXPECT_EQ(gClassProcSaw[0].message, WM_KEYDOWN);
  EXPECT_EQ(gClassProcSaw[0].wParam, static_cast<WPARAM>('Q'));
  EXPECT_EQ(gClassProcSaw[0].lParam, MAKELPARAM(2, 0x10));
  // A handler's result comes back from the class procedure too.
  EXPECT_EQ(w.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(w.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 55);
  // A message the handlers do not know reaches the class procedure unchanged.
  gClassProcSaw.clear();
  w.SendMessage(WM_USER + 9, 1, 2);
  ASSERT_EQ(gClassProcSaw.size(), 1u);
  EXPECT_EQ(gClassProcSaw[0].message, WM_USER + 9);
  // The class procedure still hears the window's destruction through Default().
  gClassProcSaw.clear();
  w.DestroyWindow();
  ASSERT_GE(gClassProcSaw.size(), 1u);
  // The first message the class procedure sees during destruction is WM_DESTROY.
  EXPECT_EQ(gClassProcSaw[0].message, WM_DESTROY);
}

}  // namespace
