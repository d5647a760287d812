/*
 * Builds dialog windows from parsed dialog templates, runs them modeless or modal, and moves the
 * keyboard focus between their controls. Each dialog's procedure, owned font, base units, end flag
 * and result live in a map keyed by window handle. The entry is filled in
 * CreateDialogIndirectParam and erased at WM_NCDESTROY. Template positions are in dialog units and
 * are turned into pixels with the font's base units. DialogBoxIndirectParam disables the owner and
 * pumps messages through IsDialogMessage until EndDialog marks the dialog ended, then re-enables
 * the owner and destroys the window. CDialog loads its template from resources and routes IDOK and
 * IDCANCEL to OnOK and OnCancel.
 */
#include "dialog.h"

#include <map>

#include "button.h"
#include "control_paint.h"
#include "keyboard.h"
#include "message_box.h"
#include "modal_loop.h"
#include "resource.h"
#include "resource_image.h"
#include "win_app.h"
#include "window_internal.h"

namespace platform {
namespace {

constexpr const char* kDialogClass = "#32770";
constexpr const char* kDialogFace = "DejaVu Sans";

// One entry per live dialog in Dialogs(), from creation until WM_NCDESTROY; the font is deleted
// there.
struct DialogState {
  DLGPROC proc = nullptr;
  HFONT font = nullptr;  // owned
  SIZE units{};          // the base units of the dialog's font
  bool ended = false;
  INT_PTR result = 0;
};

std::map<HWND, DialogState>& Dialogs() {
  static std::map<HWND, DialogState> dialogs;
  return dialogs;
}

std::string& ErrorText() {
  static std::string text;
  return text;
}

bool IsDialog(HWND w) { return Dialogs().count(w) != 0; }

// The dialog font at a size in points (pixel heights at 96 dots per inch).
HFONT DialogFont(UINT points) {
  LOGFONT lf;
  // Points to pixels at 96 per inch, rounded to nearest: 8 points gives (768+36)/72 = 11; zero is
  // raised to 1 point.
  lf.lfHeight = static_cast<LONG>((std::max(1u, points) * 96 + 36) / 72);
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", kDialogFace);
  return CreateFontIndirect(&lf);
}

// Average width of the letters and the height of the font.
SIZE BaseUnits(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT old = SelectObject(dc, font);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  GetTextExtentPoint32(dc, kLetters, 52, &extent);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The 52 letters measure twice 26 average widths, so extent/26 is twice the average, and +1 then
  // /2 rounds it: an extent of 364 gives 14, then 15/2 = 7.
  return SIZE{(extent.cx / 26 + 1) / 2, tm.tmHeight};
}

RECT ToPixels(const SIZE& units, int x, int y, int cx, int cy) {
  // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
  // height: with units {7,15}, x=40 gives 70 and y=16 gives 30.
  int left = x * units.cx / 4, top = y * units.cy / 8;
  return RECT{left, top, left + cx * units.cx / 4, top + cy * units.cy / 8};
}

LRESULT DialogWndProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = Dialogs().find(w);
  // The dialog procedure sees each message first; a nonzero answer is returned as is, while zero
  // falls through to the default handling below.
  if (it != Dialogs().end() && it->second.proc) {
    if (INT_PTR answer = it->second.proc(w, message, wParam, lParam)) return answer;
  }
  switch (message) {
    case WM_CLOSE:
      // Closing acts as a Cancel command, so the dialog's own command handling decides whether and
      // how it ends.
      SendMessage(w, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(w, IDCANCEL)));
      return 0;
    case WM_GETFONT: return it != Dialogs().end() ? reinterpret_cast<LRESULT>(it->second.font) : 0;
    // The font is freed and the entry dropped once, as the window goes away.
    case WM_NCDESTROY:
      if (it != Dialogs().end()) {
        DeleteObject(it->second.font);
        Dialogs().erase(it);
      }
      return 0;
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

void RegisterDialogClass() {
  // The static initializer registers the class once per process, however many dialogs are made.
  static const bool registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = DialogWndProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kDialogClass;
    return RegisterClass(&wc);
  }();
  (void)registered;
}

// Records the reason for LastDialogError and destroys a half-built dialog; the null return lets
// callers pass it straight back.
HWND Fail(const std::string& why, HWND made) {
  ErrorText() = why;
  if (made) DestroyWindow(made);
  return nullptr;
}

// A control of its own visible and enabled (its dialog may still be hidden).
bool Focusable(HWND c) { return IsWindow(c) && c->visible && c->enabled; }

std::vector<HWND> Controls(HWND dialog) {
  std::vector<HWND> list;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) list.push_back(c);
  return list;
}

// The next (or previous) control after `from` in `list`, going round, that `wanted` accepts.
template <class Pred>
HWND Around(const std::vector<HWND>& list, HWND from, bool previous, Pred wanted) {
  if (list.empty()) return nullptr;
  auto at = std::find(list.begin(), list.end(), from);
  // When `from` is not in the list, the scan begins at the first control going forward and at the
  // last going back. Because k runs to n, `from` itself is tested last, so a lone acceptable
  // control finds itself.
  size_t n = list.size(), start = at == list.end() ? (previous ? 0 : n - 1) : static_cast<size_t>(at - list.begin());
  for (size_t k = 1; k <= n; ++k) {
    HWND c = list[(previous ? start + n - k : start + k) % n];
    if (wanted(c)) return c;
  }
  return nullptr;
}

// The control of the dialog that holds `w` (w itself or its ancestor).
HWND ControlOf(HWND dialog, HWND w) {
  while (w && GetParent(w) != dialog) w = GetParent(w);
  // Null when `w` is not inside the dialog.
  return w;
}

// The first default push button in child order that is visible and enabled.
HWND DefaultButton(HWND dialog) {
  for (HWND c : Controls(dialog))
    if (c->className == "BUTTON" && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && Focusable(c)) return c;
  return nullptr;
}

void SendCommand(HWND dialog, int id, HWND control) {
  // The control id goes in the low word and BN_CLICKED in the high word of wParam.
  SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(MAKELONG(static_cast<WORD>(id), BN_CLICKED)),
              reinterpret_cast<LPARAM>(control));
}

// Gives the control the focus; a field's text is then all selected.
void FocusControl(HWND control) {
  SetFocus(control);
  if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
}

bool HandleKey(HWND dialog, MSG* msg) {
  HWND focus = GetFocus();
  // The focused control answers WM_GETDLGCODE with the keys it handles itself; DLGC_WANTALLKEYS
  // keeps every key from navigation.
  LRESULT code = focus ? SendMessage(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
  if (code & DLGC_WANTALLKEYS) return false;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (msg->wParam) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return false;
      // Tab goes to the next tab stop and Shift+Tab to the previous one. The search starts from
      // the dialog child that holds the focus, so focus inside a nested window still works.
      if (HWND next = GetNextDlgTabItem(dialog, ControlOf(dialog, focus), shift)) FocusControl(next);
      return true;
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: {
      if (code & DLGC_WANTARROWS) return false;
      bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
      HWND next = GetNextDlgGroupItem(dialog, ControlOf(dialog, focus), back);
      // Arrows stay within the focused control's group; an auto radio button is clicked so that
      // the selection follows the focus.
      if (!next) return true;
      SetFocus(next);
      if (next->className == "BUTTON" && (next->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessage(next, BM_CLICK, 0, 0);
      return true;
    }
    case VK_RETURN: {
      HWND button = DefaultButton(dialog);
      // Without a default button, Enter still sends IDOK, with a null control.
      SendCommand(dialog, button ? GetDlgCtrlID(button) : IDOK, button);
      return true;
    }
    case VK_ESCAPE: SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL)); return true;
    default: return false;
  }
}

}  // namespace

HWND CreateDialogIndirectParam(HINSTANCE, const uint8_t* bytes, size_t size, HWND parent, DLGPROC proc,
                               LPARAM param) {
  DialogTemplate t;
  std::string error;
  if (!ParseDialogTemplate(bytes, size, &t, &error)) return Fail(error, nullptr);
  RegisterDialogClass();
  HFONT font = DialogFont(t.pointSize);
  SIZE units = BaseUnits(font);
  RECT r = ToPixels(units, t.x, t.y, t.cx, t.cy);
  POINT origin{r.left, r.top};
  // Template positions are relative to the parent's client area; the dialog is a popup, so they
  // are turned into screen coordinates.
  if (parent) ClientToScreen(parent, &origin);
  // WS_VISIBLE is taken off so the dialog appears only after WM_INITDIALOG has run.
  DWORD style = (t.style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
  HWND dialog = CreateWindowEx(0, kDialogClass, t.caption.c_str(), style, origin.x, origin.y, r.right - r.left,
                               r.bottom - r.top, parent, nullptr, nullptr, nullptr);
  if (!dialog) {
    DeleteObject(font);
    return Fail("the dialog window could not be made", nullptr);
  }
  // The state is stored before the controls are made, so messages sent meanwhile find the
  // procedure and font.
  DialogState& s = Dialogs()[dialog];
  s.proc = proc;
  s.font = font;
  s.units = units;
  for (const DialogItemTemplate& item : t.items) {
    RECT c = ToPixels(units, item.x, item.y, item.cx, item.cy);
    HWND control = CreateWindowEx(0, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, c.left, c.top,
                                  c.right - c.left, c.bottom - c.top, dialog,
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), nullptr, nullptr);
    // Destroying the dialog also frees the font and state through WM_NCDESTROY.
    if (!control) return Fail("the control of class \"" + item.className + "\" could not be made", dialog);
    SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  }
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  // A nonzero WM_INITDIALOG answer asks for focus on the first tab stop, but only if the handler
  // has not destroyed it.
  if (SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(first)) FocusControl(first);
  if (IsWindow(dialog) && (t.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
  // The WM_INITDIALOG handler may have destroyed the dialog, so null is answered then.
  return IsWindow(dialog) ? dialog : nullptr;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const uint8_t* bytes, size_t size, HWND parent, DLGPROC proc,
                               LPARAM param) {
  HWND dialog = CreateDialogIndirectParam(instance, bytes, size, parent, proc, param);
  if (!dialog) return -1;
  // Disabling the owner keeps input on the dialog; the owner is re-enabled only if it was enabled
  // before.
  bool ownerWasEnabled = parent && IsWindowEnabled(parent);
  if (ownerWasEnabled) EnableWindow(parent, FALSE);
  // A modal dialog is shown even without WS_VISIBLE, unless EndDialog already ran during
  // WM_INITDIALOG.
  if (!Dialogs()[dialog].ended) ShowWindow(dialog, SW_SHOW);
  bool finished = internal::PumpWhile([dialog] { return IsWindow(dialog) && !Dialogs()[dialog].ended; },
                                      [dialog](MSG* msg) { return IsWindow(dialog) && IsDialogMessage(dialog, msg); });
  // -1 when the pump did not finish normally or the dialog was destroyed instead of ended.
  INT_PTR result = finished && IsWindow(dialog) ? Dialogs()[dialog].result : -1;
  if (ownerWasEnabled) EnableWindow(parent, TRUE);
  if (parent) SetActiveWindow(parent);
  DestroyWindow(dialog);
  return result;
}

const std::string& LastDialogError() { return ErrorText(); }

// Only marks and hides the dialog; DialogBoxIndirectParam destroys it after its loop sees the
// flag.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  if (!IsWindow(dialog) || !IsDialog(dialog)) return FALSE;
  DialogState& s = Dialogs()[dialog];
  s.ended = true;
  s.result = result;
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  // Computed once, for the 8-point dialog font.
  static const LONG units = [] {
    HFONT font = DialogFont(8);
    SIZE s = BaseUnits(font);
    DeleteObject(font);
    return MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy));
  }();
  return units;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  if (!rect || !IsWindow(dialog) || !IsDialog(dialog)) return FALSE;
  *rect = ToPixels(Dialogs()[dialog].units, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  return Around(Controls(dialog), control, previous, [](HWND c) { return Focusable(c) && (c->style & WS_TABSTOP); });
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  // The group runs from the nearest WS_GROUP control at or before `control` up to the next
  // WS_GROUP control. With styles [G,-,-,G,-] and control 2, the group is controls 0 to 2.
  std::vector<HWND> all = Controls(dialog), group;
  auto at = std::find(all.begin(), all.end(), control);
  if (at == all.end()) return nullptr;
  auto first = at;
  while (first != all.begin() && !((*first)->style & WS_GROUP)) --first;
  auto last = at + 1;
  while (last != all.end() && !((*last)->style & WS_GROUP)) ++last;
  group.assign(first, last);
  return Around(group, control, previous, Focusable);
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  // Messages for windows outside the dialog get FALSE, so the caller dispatches them itself.
  if (!msg || !IsWindow(dialog) || !(msg->hwnd == dialog || IsChild(dialog, msg->hwnd))) return FALSE;
  // Navigation keys are consumed; any other message is translated and dispatched here, and TRUE is
  // answered.
  if (msg->message == WM_KEYDOWN && HandleKey(dialog, msg)) return TRUE;
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::CDialog(LPCSTR templateName, CWnd* parent) : parent_(parent) {
  // IDOK and IDCANCEL commands go to the virtual OnOK and OnCancel.
  SetTemplate(templateName);
  HandleCommand(IDOK, [this] { OnOK(); });
  HandleCommand(IDCANCEL, [this] { OnCancel(); });
}

CDialog::CDialog(UINT templateId, CWnd* parent) : CDialog(MAKEINTRESOURCE(templateId), parent) {}

void CDialog::SetTemplate(LPCSTR name) {
  // Integer ids are kept in id_ and names in name_; a null name leaves both empty.
  id_ = IS_INTRESOURCE(name) ? static_cast<UINT>(reinterpret_cast<uintptr_t>(name)) : 0;
  name_ = id_ || !name ? std::string() : std::string(name);
}

bool CDialog::Template(std::vector<uint8_t>* bytes) const {
  HMODULE module = AfxGetResourceHandle();
  HRSRC r = FindResource(module, id_ ? MAKEINTRESOURCE(id_) : name_.c_str(), RT_DIALOG);
  const auto* data = r ? static_cast<const uint8_t*>(LockResource(LoadResource(module, r))) : nullptr;
  if (!data) {
    ErrorText() = "no dialog resource " + (id_ ? std::to_string(id_) : name_);
    return false;
  }
  // The bytes are copied out of the resource for the dialog functions to parse.
  bytes->assign(data, data + SizeofResource(module, r));
  return true;
}

INT_PTR CDialog::DoModal() {
  std::vector<uint8_t> bytes;
  // Refuses to run while this object already has a window.
  if (m_hWnd || !Template(&bytes)) return -1;
  modal_ = true;
  // This object is marked as the window being created only for the duration of the call.
  SetWindowBeingCreated(this);
  INT_PTR result = DialogBoxIndirectParam(nullptr, bytes.data(), bytes.size(), parent_ ? parent_->m_hWnd : nullptr,
                                          nullptr, 0);
  SetWindowBeingCreated(nullptr);
  modal_ = false;
  return result;
}

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent) {
  if (templateName) SetTemplate(templateName);
  if (parent) parent_ = parent;
  std::vector<uint8_t> bytes;
  if (m_hWnd || !Template(&bytes)) return FALSE;
  SetWindowBeingCreated(this);
  HWND made = CreateDialogIndirectParam(nullptr, bytes.data(), bytes.size(), parent_ ? parent_->m_hWnd : nullptr,
                                        nullptr, 0);
  SetWindowBeingCreated(nullptr);
  return made != nullptr;
}

void CDialog::EndDialog(int result) {
  // A modal dialog is only marked ended, for DoModal's loop to finish; a modeless one is destroyed
  // at once.
  if (modal_) platform::EndDialog(m_hWnd, result);
  else DestroyWindow();
}

void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // OnInitDialog's answer decides, in CreateDialogIndirectParam, whether the first tab stop gets
  // the focus.
  if (message == WM_INITDIALOG) return OnInitDialog();
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace platform
