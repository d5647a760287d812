/*
 * Implements RICHEDIT as a window procedure layered over the plain edit procedure, with one
 * RichState per window in a table keyed by handle. Formatting messages are answered from that
 * state. ApplyFormat merges a CHARFORMAT into it, builds an owned font, registers that font as the
 * control's and sets the edit's text colour, while alignment lives in the window's ES_* style
 * bits. Each message RichProc does not handle is forwarded to EditProc and followed by
 * RequestResize. The state appears with the first message and is freed, font included, at
 * WM_NCDESTROY.
 */
#include "rich_edit.h"

#include <cmath>
#include <cstring>
#include <map>

#include "control_paint.h"
#include "edit_internal.h"
#include "window_internal.h"

namespace platform {
namespace {

struct RichState {
  CHARFORMAT format;
  HFONT font = nullptr;  // made from the format, owned
  DWORD options = 0;
  // Holds -1 until a height has been reported.
  int lastHeight = -1;   // the needed height last reported
};

std::map<HWND, RichState>& Riches() {
  static std::map<HWND, RichState> riches;
  return riches;
}

constexpr int kTwipsPerInch = 1440;

// The density is measured once and cached; a screen reporting none falls back to 96.
int ScreenPixelsPerInch() {
  static const int ppi = [] {
    HDC screen = GetDC(nullptr);
    int value = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  return ppi;
}

// The format of the font the control starts with.
CHARFORMAT FormatOfFont(HFONT font) {
  LOGFONT lf;
  GetObject(font, sizeof lf, &lf);
  CHARFORMAT f;
  f.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_FACE | CFM_COLOR;
  f.dwEffects = CFE_AUTOCOLOR | (lf.lfWeight >= FW_BOLD ? CFE_BOLD : 0) | (lf.lfItalic ? CFE_ITALIC : 0) |
                (lf.lfUnderline ? CFE_UNDERLINE : 0) | (lf.lfStrikeOut ? CFE_STRIKEOUT : 0);
  // Converts pixels to twips: lfHeight -16 at 96 pixels per inch gives 16 * 1440 / 96 = 240 twips,
  // a 12-point font.
  f.yHeight = std::abs(lf.lfHeight) * kTwipsPerInch / ScreenPixelsPerInch();
  std::memcpy(f.szFaceName, lf.lfFaceName, sizeof f.szFaceName);
  // Forcing the last byte to NUL keeps the face a terminated string even when the source fills the
  // whole field.
  f.szFaceName[sizeof f.szFaceName - 1] = '\0';
  return f;
}

// Takes the fields the mask names from `in`, then makes the font and colour the text shows in.
void ApplyFormat(HWND w, RichState& s, const CHARFORMAT& in) {
  constexpr DWORD kEffects[][2] = {{CFM_BOLD, CFE_BOLD}, {CFM_ITALIC, CFE_ITALIC}, {CFM_UNDERLINE, CFE_UNDERLINE},
                                   {CFM_STRIKEOUT, CFE_STRIKEOUT}, {CFM_COLOR, CFE_AUTOCOLOR}};
  // Each mask bit replaces only its own effect bit. CFM_COLOR governs CFE_AUTOCOLOR, so a colour
  // change also decides whether automatic colour stays on.
  for (const auto& e : kEffects)
    if (in.dwMask & e[0]) s.format.dwEffects = (s.format.dwEffects & ~e[1]) | (in.dwEffects & e[1]);
  if (in.dwMask & CFM_SIZE) s.format.yHeight = in.yHeight;
  if (in.dwMask & CFM_COLOR) s.format.crTextColor = in.crTextColor;
  if (in.dwMask & CFM_FACE) {
    std::memcpy(s.format.szFaceName, in.szFaceName, sizeof s.format.szFaceName);
    s.format.szFaceName[sizeof s.format.szFaceName - 1] = '\0';
  }
  LOGFONT lf;
  // Converts twips back to pixels with rounding: 240 twips at 96 pixels per inch gives -16, and
  // the negative height asks GDI for that character height.
  lf.lfHeight = -static_cast<LONG>(std::lround(static_cast<double>(s.format.yHeight) * ScreenPixelsPerInch() / kTwipsPerInch));
  lf.lfWeight = (s.format.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (s.format.dwEffects & CFE_ITALIC) ? 1 : 0;
  lf.lfUnderline = (s.format.dwEffects & CFE_UNDERLINE) ? 1 : 0;
  lf.lfStrikeOut = (s.format.dwEffects & CFE_STRIKEOUT) ? 1 : 0;
  std::memcpy(lf.lfFaceName, s.format.szFaceName, sizeof lf.lfFaceName);
  // The new font is registered with the control before the old one is deleted, so the control
  // never holds a deleted handle.
  HFONT old = s.font;
  s.font = CreateFontIndirect(&lf);
  internal::ControlFonts()[w] = s.font;
  if (old) DeleteObject(old);
  // Stores CLR_INVALID while automatic colour is on, and the format's own colour otherwise.
  internal::EditLookOf(w).textColor = (s.format.dwEffects & CFE_AUTOCOLOR) ? CLR_INVALID : s.format.crTextColor;
  InvalidateRect(w, nullptr, TRUE);
}

void RequestResize(HWND w, RichState& s, bool always) {
  int height = internal::EditContentHeight(w);
  // Skips when the height is unchanged (unless forced) or the mask lacks ENM_REQUESTRESIZE.
  // Because lastHeight only moves when a notice can go out, turning the mask on later reports the
  // current height.
  if ((!always && height == s.lastHeight) || !(internal::EditLookOf(w).eventMask & ENM_REQUESTRESIZE)) return;
  s.lastHeight = height;
  HWND parent = GetParent(w);
  if (!parent) return;
  REQRESIZE request;
  request.nmhdr = NMHDR{w, static_cast<uintptr_t>(w->id), EN_REQUESTRESIZE};
  // Keeps the window's left, top and width, replacing only the height with the one the text needs.
  request.rc = RECT{w->rect.left(), w->rect.top(), w->rect.left() + w->rect.width(), w->rect.top() + height};
  // The notice is sent synchronously, so the parent may resize the control before this returns.
  SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&request));
}

LRESULT RichProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled before the lookup below, which would otherwise recreate the entry just erased.
  if (message == WM_NCDESTROY) {
    auto it = Riches().find(w);
    if (it != Riches().end() && it->second.font) DeleteObject(it->second.font);
    Riches().erase(w);
    return internal::EditProc(w, message, wParam, lParam);
  }
  RichState& s = Riches()[w];
  switch (message) {
    case WM_CREATE: {
      // Forces several lines and the rich look, and sets the 32,767-character limit before the
      // edit procedure sees WM_CREATE.
      w->style |= ES_MULTILINE;
      internal::EditLookOf(w).rich = true;
      internal::EditProc(w, EM_LIMITTEXT, 32767, 0);
      // The starting format is read from whatever font the control holds at creation.
      s.format = FormatOfFont(internal::ControlFont(w));
      return internal::EditProc(w, message, wParam, lParam);
    }
    case WM_SETFONT: {
      // The edit procedure takes the font first, so the format re-read below describes the new
      // font.
      LRESULT result = internal::EditProc(w, message, wParam, lParam);
      s.format = FormatOfFont(internal::ControlFont(w));
      return result;
    }
    // An lParam of 0 restores the 32,767-character default.
    case EM_EXLIMITTEXT: return internal::EditProc(w, EM_LIMITTEXT, static_cast<WPARAM>(lParam ? lParam : 32767), 0);
    case EM_EXGETSEL: {
      DWORD start = 0, end = 0;
      internal::EditProc(w, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      if (lParam) *reinterpret_cast<CHARRANGE*>(lParam) = CHARRANGE{static_cast<LONG>(start), static_cast<LONG>(end)};
      return 0;
    }
    case EM_EXSETSEL: {
      if (!lParam) return 0;
      const auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
      // Answers the selection end the edit reports afterwards, which may differ from the requested
      // cpMax.
      internal::EditProc(w, EM_SETSEL, static_cast<WPARAM>(range->cpMin), range->cpMax);
      DWORD end = 0;
      internal::EditProc(w, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
      return static_cast<LRESULT>(end);
    }
    case EM_GETEVENTMASK: return static_cast<LRESULT>(internal::EditLookOf(w).eventMask);
    case EM_SETEVENTMASK: {
      DWORD old = internal::EditLookOf(w).eventMask;
      internal::EditLookOf(w).eventMask = static_cast<DWORD>(lParam);
      return static_cast<LRESULT>(old);
    }
    case EM_GETCHARFORMAT:
      if (!lParam) return 0;
      *reinterpret_cast<CHARFORMAT*>(lParam) = s.format;
      return static_cast<LRESULT>(s.format.dwMask);
    case EM_SETCHARFORMAT:
      if (!lParam) return FALSE;
      ApplyFormat(w, s, *reinterpret_cast<const CHARFORMAT*>(lParam));
      RequestResize(w, s, false);
      return TRUE;
    case EM_GETPARAFORMAT: {
      if (!lParam) return 0;
      PARAFORMAT* p = reinterpret_cast<PARAFORMAT*>(lParam);
      // Alignment is kept only as the ES_CENTER and ES_RIGHT style bits; when neither is set, the
      // text is left-aligned.
      DWORD align = w->style & (ES_CENTER | ES_RIGHT);
      p->dwMask = PFM_ALIGNMENT;
      p->wAlignment = align == ES_CENTER ? PFA_CENTER : align == ES_RIGHT ? PFA_RIGHT : PFA_LEFT;
      return PFM_ALIGNMENT;
    }
    case EM_SETPARAFORMAT: {
      const auto* p = reinterpret_cast<const PARAFORMAT*>(lParam);
      if (!p) return FALSE;
      if (p->dwMask & PFM_ALIGNMENT) {
        // Any alignment other than centre or right becomes left.
        DWORD align = p->wAlignment == PFA_CENTER ? ES_CENTER : p->wAlignment == PFA_RIGHT ? ES_RIGHT : ES_LEFT;
        w->style = (w->style & ~(ES_CENTER | ES_RIGHT)) | align;
        InvalidateRect(w, nullptr, TRUE);
      }
      return TRUE;
    }
    case EM_SETOPTIONS: {
      DWORD o = static_cast<DWORD>(lParam);
      // An unknown operation leaves the options unchanged and still answers them.
      switch (wParam) {
        case ECOOP_SET: s.options = o; break;
        case ECOOP_OR: s.options |= o; break;
        case ECOOP_AND: s.options &= o; break;
        case ECOOP_XOR: s.options ^= o; break;
        default: break;
      }
      return static_cast<LRESULT>(s.options);
    }
    case EM_GETOPTIONS: return static_cast<LRESULT>(s.options);
    case EM_REQUESTRESIZE: RequestResize(w, s, true); return 0;
    default: {
      LRESULT result = internal::EditProc(w, message, wParam, lParam);
      // The forwarded message may have destroyed the window, so the height is only checked while
      // the window still exists.
      if (IsWindow(w)) RequestResize(w, s, false);
      return result;
    }
  }
}

}  // namespace

namespace internal {
void RegisterRichEditClass() { RegisterControlClass("RICHEDIT", RichProc); }
}  // namespace internal

IMPLEMENT_DYNAMIC(CRichEditCtrl, CTextControl)

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("RICHEDIT", "", style, rect, parent, id);
}
// RichProc ignores the SCF_DEFAULT or SCF_SELECTION choice, so these four methods all read or
// write the same single format.
DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& format) const {
  return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
}
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& format) const {
  return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& format) {
  return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
}
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& format) {
  return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}
DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT& format) const {
  return static_cast<DWORD>(SendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format)));
}
BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT& format) {
  return static_cast<BOOL>(SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format)));
}

}  // namespace platform
