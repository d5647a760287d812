/*
 * Implements the EDIT window class: a single- or multi-line text field whose state lives in a map
 * keyed by window handle, looked up by EditProc on each message and erased on WM_NCDESTROY. Layout
 * is never stored but recomputed on demand: a Measure selects the field's font, Lines splits the
 * text into shown lines, and PointOf and CharAt map between character positions and pixels using
 * the scroll offsets firstLine and xOffset. Typing, deletion, cut, paste and EM_REPLACESEL go
 * through Replace, which applies the case, limit and fit rules, takes one undo snapshot, scrolls
 * to the caret and notifies the parent. CTextControl and CEdit wrap the EM_ messages as methods.
 */
#include "edit.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "caret.h"
#include "clipboard.h"
#include "control_paint.h"
#include "edit_internal.h"
#include "keyboard.h"
#include "keystate.h"
#include "scroll_bar.h"
#include "window_internal.h"

namespace platform {
namespace {

// One shown line: characters [start, end) of the text, without its line break.
struct Line {
  // Positions index the window's text; the shown (masked) text has the same length, so the same
  // indexes serve both.
  int start = 0, end = 0;
};

// The single-level undo record: the whole text and selection before a change. Undo swaps it with
// the current state, so a second undo reverses the first.
struct Snapshot {
  std::string text;
  int anchor = 0, caret = 0;
};

// Per-field state. Anchor and caret are character indexes kept within [0, length] by SetSelection,
// Replace and Undo; the anchor may lie after the caret.
struct EditState {
  int anchor = 0, caret = 0;  // the selection runs from the anchor to the caret
  // Replace cuts inserted text so the total stays within this; EM_LIMITTEXT with 0 sets kMostText.
  size_t limit = 30000;
  // Set by Changed; WM_SETTEXT clears it again after its own Changed call.
  bool modified = false;
  bool canUndo = false;
  bool typing = false;  // the undo record already holds the text before this run of typing
  Snapshot undo;
  int xOffset = 0;    // pixels scrolled off to the left
  int firstLine = 0;  // the top line shown (several lines)
  // When false, FormatRect derives the rectangle from the client area; WM_SIZE clears it, so a
  // resize drops an EM_SETRECT rectangle.
  bool formatSet = false;
  RECT format{0, 0, 0, 0};  // EM_SETRECT's rectangle
  bool selecting = false;   // the mouse drags out a selection
  int passwordChar = -1;    // shown for every character; -1: '*' with ES_PASSWORD, else none
  HWND bars[2] = {nullptr, nullptr};  // the field's own scroll bars (WS_VSCROLL, WS_HSCROLL), children of it
  internal::EditLook look;
};

// A function-local static map built on first use. operator[] creates default state for any handle
// first asked about, so a message before WM_CREATE still finds defaults.
std::map<HWND, EditState>& Edits() {
  static std::map<HWND, EditState> edits;
  return edits;
}

constexpr size_t kMostText = 0x7FFFFFFE;

bool Multi(HWND w) { return w->style & ES_MULTILINE; }
// Single-line fields never wrap; multiline fields wrap long lines unless ES_AUTOHSCROLL is set.
bool Wraps(HWND w) { return Multi(w) && !(w->style & ES_AUTOHSCROLL); }
bool ReadOnly(HWND w) { return w->style & ES_READONLY; }
int Length(HWND w) { return static_cast<int>(w->text.size()); }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// An EM_SETPASSWORDCHAR value takes precedence, and since 0 gives '\0' it turns masking off even
// with ES_PASSWORD. Callers treat '\0' as "not masked".
char PasswordChar(HWND w, const EditState& s) {
  if (s.passwordChar >= 0) return static_cast<char>(s.passwordChar);
  return (w->style & ES_PASSWORD) && !Multi(w) ? '*' : '\0';
}

// The text as the field shows it: a password field's characters all alike.
std::string ShownText(HWND w) {
  char hidden = PasswordChar(w, Edits()[w]);
  return hidden ? std::string(w->text.size(), hidden) : w->text;
}

// Text going into the field in the case its style asks for.
std::string Cased(HWND w, std::string text) {
  // Only one case rule applies and ES_UPPERCASE is checked first; each byte goes through unsigned
  // char so bytes above 127 stay valid arguments.
  if (w->style & ES_UPPERCASE)
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  else if (w->style & ES_LOWERCASE)
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The part of the client area inside the border, less the field's scroll bars.
RECT InsideBorder(HWND w, const EditState& s) {
  RECT rc;
  GetClientRect(w, &rc);
  const int b = internal::ControlBorder(w);
  RECT inside{rc.left + b, rc.top + b, rc.right - b, rc.bottom - b};
  if (s.bars[0]) inside.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (s.bars[1]) inside.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  // On a window smaller than its border and bars this collapses to an empty rectangle instead of
  // an inverted one.
  inside.right = std::max(inside.left, inside.right);
  inside.bottom = std::max(inside.top, inside.bottom);
  return inside;
}

// EM_SETRECT's rectangle if one is set, else the inside inset by one pixel each side. Example: a
// 100x24 client with border 2 and no bars gives inside {2,2,98,22} and format {3,3,97,21}.
RECT FormatRect(HWND w, const EditState& s) {
  if (s.formatSet) return s.format;
  RECT in = InsideBorder(w, s);
  return RECT{in.left + 1, in.top + 1, std::max(in.left + 1, in.right - 1), std::max(in.top + 1, in.bottom - 1)};
}

// A context for measuring the field's text in its font.
class Measure {
 public:
  // The shown text is copied at construction, so a Measure measures the text as it was then;
  // FitsBox swaps the candidate text in before making one. Height and width are at least 1 so
  // dividing by them never divides by zero.
  explicit Measure(HWND w) : w_(w), dc_(GetDC(w)), shown_(ShownText(w)) {
    SelectObject(dc_, internal::ControlFont(w));
    TEXTMETRIC tm;
    GetTextMetrics(dc_, &tm);
    lineHeight_ = std::max<int>(1, tm.tmHeight);
    charWidth_ = std::max<int>(1, tm.tmAveCharWidth);
  }
  ~Measure() { ReleaseDC(w_, dc_); }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;
  // Pixel width of shown characters [from, to); 0 when the range is empty or reversed.
  int Width(int from, int to) const {
    SIZE size{0, 0};
    if (to > from) GetTextExtentPoint32(dc_, shown_.c_str() + from, to - from, &size);
    return size.cx;
  }
  int lineHeight() const { return lineHeight_; }
  int charWidth() const { return charWidth_; }

 private:
  HWND w_;
  HDC dc_;
  std::string shown_;
  int lineHeight_ = 1, charWidth_ = 1;
};

// Splits [start, end) into lines no wider than `width`, breaking after spaces where it can.
void Wrap(const Measure& m, const std::string& t, int start, int end, int width, std::vector<Line>& out) {
  // Each pass binary-searches the longest prefix that fits, pulls the cut back to a space
  // boundary, emits that line and continues from the cut.
  while (end - start > 0 && m.Width(start, end) > width) {
    // lo starts one past start so a single character wider than the line still takes a line, and
    // the loop always advances.
    int lo = start + 1, hi = end;  // the most characters that fit (at least one)
    while (lo < hi) {
      // Rounding up makes lo = mid progress; with lo 4 and hi 5, mid is 5, not 4.
      int mid = (lo + hi + 1) / 2;
      if (m.Width(start, mid) <= width) lo = mid;
      else hi = mid - 1;
    }
    int cut = lo;
    // Scans back from the fitted length for a position at or just after a space; with no space in
    // reach the cut stays at lo, splitting the word.
    for (int k = lo; k > start; --k)
      if (t[static_cast<size_t>(k)] == ' ' || t[static_cast<size_t>(k - 1)] == ' ') {
        cut = k;
        break;
      }
    while (cut < end && t[static_cast<size_t>(cut)] == ' ') ++cut;  // spaces stay at the end of the line
    out.push_back(Line{start, cut});
    start = cut;
  }
  // The remainder, possibly empty, so an empty paragraph still yields one Line.
  out.push_back(Line{start, end});
}

// The result is never empty. Multiline: one pass where a lone '\r', a lone '\n' or a "\r\n" pair
// each end a line, and the loop runs to i == n so the text after the last break (empty after a
// trailing break) is still a line. Example: "ab\r\ncd" gives {0,2} and {4,6}.
std::vector<Line> Lines(HWND w, const EditState& s, const Measure& m) {
  const std::string& t = w->text;
  std::vector<Line> lines;
  if (!Multi(w)) return {Line{0, Length(w)}};
  RECT f = FormatRect(w, s);
  int start = 0, n = Length(w);
  for (int i = 0; i <= n; ++i) {
    if (i < n && !IsBreak(t[static_cast<size_t>(i)])) continue;
    if (Wraps(w)) Wrap(m, t, start, i, f.right - f.left, lines);
    else lines.push_back(Line{start, i});
    if (i < n && t[static_cast<size_t>(i)] == '\r' && i + 1 < n && t[static_cast<size_t>(i + 1)] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

int LineOf(const std::vector<Line>& lines, int pos) {
  int i = 0;
  for (int k = 0; k < static_cast<int>(lines.size()); ++k)
    if (lines[static_cast<size_t>(k)].start <= pos) i = k;
  return i;
}

// Where the line's text begins, from its alignment.
int LineLeft(HWND w, const RECT& f, const Measure& m, const Line& line) {
  // ES_LEFT is 0, so neither bit means left. room is negative on an overlong line, which then
  // starts at the left. Example: width 100, text 40: right starts at f.left + 60, center at f.left
  // + 30.
  DWORD align = w->style & (ES_CENTER | ES_RIGHT);
  int room = (f.right - f.left) - m.Width(line.start, line.end);
  if (align == ES_RIGHT) return f.left + std::max(0, room);
  if (align == ES_CENTER) return f.left + std::max(0, room / 2);
  return f.left;
}

// x is the line's alignment start plus the width of its characters before pos, minus the
// horizontal scroll; y counts lines from firstLine, so lines above the top get negative y. A pos
// inside a break is placed at the line's end.
POINT PointOf(HWND w, const EditState& s, const Measure& m, const std::vector<Line>& lines, int pos) {
  RECT f = FormatRect(w, s);
  int i = LineOf(lines, pos);
  const Line& line = lines[static_cast<size_t>(i)];
  int x = LineLeft(w, f, m, line) + m.Width(line.start, std::min(pos, line.end)) - s.xOffset;
  return POINT{x, f.top + (i - s.firstLine) * m.lineHeight()};
}

// The -1 for points above the top makes the division round down instead of toward zero: with
// lineHeight 16 and f.top 3, y 0 gives line firstLine - 1. The line index is clamped, then each
// boundary on it is tried and the nearest wins, ties keeping the earlier.
int CharAt(HWND w, const EditState& s, const Measure& m, const std::vector<Line>& lines, POINT p) {
  RECT f = FormatRect(w, s);
  int i = std::clamp(s.firstLine + (p.y - f.top) / m.lineHeight() - (p.y < f.top ? 1 : 0), 0,
                     static_cast<int>(lines.size()) - 1);
  const Line& line = lines[static_cast<size_t>(i)];
  int x = p.x + s.xOffset - LineLeft(w, f, m, line);
  int best = line.start;
  for (int c = line.start; c <= line.end; ++c) {
    if (std::abs(m.Width(line.start, c) - x) < std::abs(m.Width(line.start, best) - x)) best = c;
  }
  return best;
}

// Whole lines that fit the format rectangle, never below 1.
int VisibleLines(HWND w, const EditState& s, const Measure& m) {
  RECT f = FormatRect(w, s);
  return std::max(1, (f.bottom - f.top) / m.lineHeight());
}

// Tells the field's scroll bars what shows: the lines (the top line's place
// among them) and the widest line's pixels (the offset into them).
void SyncBars(HWND w, const EditState& s) {
  // Nothing is measured for a field without bars. Vertical: range over line indexes with a page of
  // visible lines; horizontal: range over the widest line's pixels with a page of the format
  // width.
  if (!s.bars[0] && !s.bars[1]) return;
  Measure m(w);
  std::vector<Line> lines = Lines(w, s, m);
  RECT f = FormatRect(w, s);
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  if (s.bars[0]) {
    info.nMax = static_cast<int>(lines.size()) - 1;
    info.nPage = static_cast<UINT>(VisibleLines(w, s, m));
    info.nPos = s.firstLine;
    SetScrollInfo(s.bars[0], SB_CTL, &info, TRUE);
  }
  if (s.bars[1]) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, m.Width(line.start, line.end));
    info.nMax = widest;
    info.nPage = static_cast<UINT>(std::max(1, static_cast<int>(f.right - f.left)));
    info.nPos = s.xOffset;
    SetScrollInfo(s.bars[1], SB_CTL, &info, TRUE);
  }
}

// Invalidates the whole client area with erase, then brings the bars in line with the current
// lines and offsets.
void Redraw(HWND w) {
  InvalidateRect(w, nullptr, TRUE);
  SyncBars(w, Edits()[w]);
}

// The field's scroll bars, made with it and kept along its right and bottom edges inside the border.
void MakeBars(HWND w, EditState& s) {
  // Made zero-sized on WM_CREATE; PlaceBars sizes them on each WM_SIZE.
  if (w->style & WS_VSCROLL)
    s.bars[0] = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, w, nullptr, nullptr,
                               nullptr);
  if (w->style & WS_HSCROLL)
    s.bars[1] = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0, w, nullptr, nullptr,
                               nullptr);
}

// InsideBorder has already taken the bars' sizes off, so each bar lands in the strip it reserved.
void PlaceBars(HWND w, const EditState& s) {
  const RECT in = InsideBorder(w, s);
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  if (s.bars[0]) MoveWindow(s.bars[0], in.right, in.top, cx, in.bottom - in.top, TRUE);
  if (s.bars[1]) MoveWindow(s.bars[1], in.left, in.bottom, in.right - in.left, cy, TRUE);
}


// The caret exists only while the field has focus (Focus creates and destroys it), so it is moved
// only then.
void PlaceCaret(HWND w, EditState& s) {
  if (GetFocus() != w) return;
  Measure m(w);
  POINT p = PointOf(w, s, m, Lines(w, s, m), s.caret);
  SetCaretPos(p.x, p.y);
}

// A press on one of the field's scroll bars scrolls the lines or the columns.
void ScrollByBar(HWND w, EditState& s, bool vertical, UINT code, int position) {
  // at refers to firstLine for vertical and xOffset for horizontal, so one switch serves both. A
  // line step is one line or one average character width in pixels; a page is the visible lines or
  // the format width.
  Measure m(w);
  const int lineCount = static_cast<int>(Lines(w, s, m).size()), page = VisibleLines(w, s, m);
  const RECT f = FormatRect(w, s);
  const int width = std::max(1, static_cast<int>(f.right - f.left));
  int& at = vertical ? s.firstLine : s.xOffset;
  const int step = vertical ? 1 : m.charWidth(), pageStep = vertical ? page : width;
  switch (code) {
    case SB_LINEUP: at -= step; break;
    case SB_LINEDOWN: at += step; break;
    case SB_PAGEUP: at -= pageStep; break;
    case SB_PAGEDOWN: at += pageStep; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: at = position; break;
    case SB_TOP: at = 0; break;
    // A large value that the clamp below brings down to the last position.
    case SB_BOTTOM: at = INT32_MAX / 2; break;
    default: return;
  }
  int widest = 0;
  if (!vertical)
    for (const Line& line : Lines(w, s, m)) widest = std::max(widest, m.Width(line.start, line.end));
  // Vertical stops where the last page is full: 50 lines with 10 visible gives firstLine in [0,
  // 40]. Horizontal stops once the widest line's end is inside.
  at = std::clamp(at, 0, std::max(0, vertical ? lineCount - page : widest - width + 1));
  Redraw(w);
  PlaceCaret(w, s);
}

// Scrolls so that the caret shows.
void ScrollToCaret(HWND w, EditState& s) {
  Measure m(w);
  std::vector<Line> lines = Lines(w, s, m);
  RECT f = FormatRect(w, s);
  int line = LineOf(lines, s.caret), shown = VisibleLines(w, s, m);
  if (line < s.firstLine) s.firstLine = line;
  if (line >= s.firstLine + shown) s.firstLine = line - shown + 1;
  const Line& l = lines[static_cast<size_t>(line)];
  // x is measured from the format's left edge, the same origin as xOffset.
  int x = LineLeft(w, f, m, l) + m.Width(l.start, std::min(s.caret, l.end)) - f.left;
  int width = f.right - f.left;
  if (x < s.xOffset) s.xOffset = std::max(0, x - width / 4);
  if (x >= s.xOffset + width) s.xOffset = x - width + 1 + width / 4;
  // Offsets are never negative, so this resets the scroll to 0 whenever the caret lies within the
  // first width of the line; with width 200, a caret at 150 gives offset 0.
  if (x < width) s.xOffset = std::min(s.xOffset, 0);
  Redraw(w);
  PlaceCaret(w, s);
}

// Rich fields send EN_CHANGE and EN_UPDATE only when their event mask asks; plain fields always
// send.
void Notify(HWND w, const EditState& s, UINT code) {
  if (s.look.rich && ((code == EN_CHANGE && !(s.look.eventMask & ENM_CHANGE)) ||
                      (code == EN_UPDATE && !(s.look.eventMask & ENM_UPDATE))))
    return;
  internal::NotifyParent(w, code);
}

// The repaint and bar update come before the parent hears of the change, and EN_UPDATE always
// precedes EN_CHANGE.
void Changed(HWND w, EditState& s) {
  s.modified = true;
  Redraw(w);
  Notify(w, s, EN_UPDATE);
  Notify(w, s, EN_CHANGE);
}

void SetSelection(HWND w, EditState& s, int anchor, int caret) {
  int n = Length(w);
  s.anchor = std::clamp(anchor, 0, n);
  s.caret = std::clamp(caret, 0, n);
  Redraw(w);
  PlaceCaret(w, s);
}

int SelStart(const EditState& s) { return std::min(s.anchor, s.caret); }
int SelEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

// Whether the text (about to replace the field's) still fits a field that does not scroll.
bool FitsBox(HWND w, EditState& s, const std::string& text) {
  bool scrolls = Multi(w) ? (w->style & ES_AUTOVSCROLL) : (w->style & ES_AUTOHSCROLL);
  if (scrolls) return true;
  std::string kept = w->text;
  w->text = text;
  Measure m(w);
  RECT f = FormatRect(w, s);
  bool fits = Multi(w) ? static_cast<int>(Lines(w, s, m).size()) <= VisibleLines(w, s, m)
                       : m.Width(0, Length(w)) <= f.right - f.left;
  w->text = kept;
  return fits;
}

// A run of typing keeps the snapshot from its first keystroke, so one undo removes the whole run.
// Caret moves, clicks, EM_SETSEL and Undo clear typing, so the next keystroke starts a new record.
void Remember(HWND w, EditState& s, bool typing) {
  if (typing && s.typing && s.canUndo) return;
  s.undo = Snapshot{w->text, s.anchor, s.caret};
  s.canUndo = true;
  s.typing = typing;
}

// Puts the text in place of the selection. A user's text is cut to the
// limit and refused when it does not fit; false when nothing changed.
bool Replace(HWND w, EditState& s, std::string text, bool byUser, bool canUndo, bool typing = false) {
  // A single-line field keeps only what comes before the first break: "ab\ncd" becomes "ab".
  if (!Multi(w)) text = text.substr(0, text.find_first_of("\r\n"));
  text = Cased(w, std::move(text));
  int start = SelStart(s), end = SelEnd(s);
  // kept counts the characters outside the selection. Example: limit 10, text 8 with 2 selected
  // gives kept 6, so 7 inserted characters are cut to 4.
  size_t kept = w->text.size() - static_cast<size_t>(end - start);
  bool cut = kept + text.size() > s.limit;
  if (cut) text.resize(s.limit > kept ? s.limit - kept : 0);
  std::string result = w->text.substr(0, static_cast<size_t>(start)) + text + w->text.substr(static_cast<size_t>(end));
  // A refused user edit leaves text and selection untouched and only sends EN_MAXTEXT. Typing and
  // pasting pass byUser; deletes and EM_REPLACESEL do not, so they skip this check.
  if (byUser && !FitsBox(w, s, result)) {
    Notify(w, s, EN_MAXTEXT);
    return false;
  }
  // Inserting nothing over an empty selection changes nothing, though EN_MAXTEXT still reports
  // text cut away entirely by the limit.
  if (text.empty() && start == end) {
    if (cut) Notify(w, s, EN_MAXTEXT);
    return false;
  }
  // The snapshot is taken before the text is written, so it holds the text as it was.
  if (canUndo) Remember(w, s, typing);
  w->text = result;
  // The selection collapses to just after the inserted text.
  s.anchor = s.caret = start + static_cast<int>(text.size());
  ScrollToCaret(w, s);
  Changed(w, s);
  if (cut) Notify(w, s, EN_MAXTEXT);
  return true;
}

std::string Selected(HWND w, const EditState& s) {
  return w->text.substr(static_cast<size_t>(SelStart(s)), static_cast<size_t>(SelEnd(s) - SelStart(s)));
}

// A password field never gives its text away.
bool CopyToClipboard(HWND w, const EditState& s) {
  // Fails for a masked field, an empty selection or an unopened clipboard; cut relies on this
  // false to skip deleting. The size counts the terminating NUL.
  if (PasswordChar(w, s) || SelStart(s) == SelEnd(s) || !OpenClipboard(w)) return false;
  std::string text = Selected(w, s);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, text.c_str(), text.size() + 1);
  CloseClipboard();
  return true;
}

void PasteFromClipboard(HWND w, EditState& s) {
  if (ReadOnly(w) || !OpenClipboard(w)) return;
  auto data = GetClipboardData(CF_TEXT);
  CloseClipboard();
  // Read up to the first NUL, then inserted as a user's undoable edit, so the case, limit, fit and
  // line-break rules apply.
  if (data) Replace(w, s, std::string(reinterpret_cast<const char*>(data->data())), true, true);
}

// Swaps the current text and selection with the snapshot, leaving canUndo set.
void Undo(HWND w, EditState& s) {
  Snapshot now{w->text, s.anchor, s.caret};
  w->text = s.undo.text;
  s.anchor = std::clamp(s.undo.anchor, 0, Length(w));  // the selection as it was before the change
  s.caret = std::clamp(s.undo.caret, 0, Length(w));
  s.undo = now;
  s.typing = false;
  ScrollToCaret(w, s);
  Changed(w, s);
}

// The character position a key moves the caret to.
int KeyTarget(HWND w, EditState& s, WPARAM key, bool control) {
  Measure m(w);
  std::vector<Line> lines = Lines(w, s, m);
  const std::string& t = w->text;
  int n = Length(w), pos = s.caret, line = LineOf(lines, pos);
  // Skips spaces backward, then the word; line breaks stop it. In "ab  cd" from 6 it gives 4.
  auto wordStart = [&](int p) {
    while (p > 0 && t[static_cast<size_t>(p - 1)] == ' ') --p;
    while (p > 0 && t[static_cast<size_t>(p - 1)] != ' ' && !IsBreak(t[static_cast<size_t>(p - 1)])) --p;
    return p;
  };
  // Skips the word, then its trailing spaces: in "ab  cd" from 0 it gives 4.
  auto wordEnd = [&](int p) {
    while (p < n && t[static_cast<size_t>(p)] != ' ' && !IsBreak(t[static_cast<size_t>(p)])) ++p;
    while (p < n && t[static_cast<size_t>(p)] == ' ') ++p;
    return p;
  };
  auto step = [&](int p, int d) {  // one character, a line break counting as one
    if (d < 0) return p >= 2 && t.compare(static_cast<size_t>(p - 2), 2, "\r\n") == 0 ? p - 2 : std::max(0, p - 1);
    return p + 2 <= n && t.compare(static_cast<size_t>(p), 2, "\r\n") == 0 ? p + 2 : std::min(n, p + 1);
  };
  // Keeps the caret's x and asks CharAt for the nearest character on the target line; a target
  // outside the lines leaves the caret where it is.
  auto verticalTo = [&](int target) {
    if (target < 0 || target >= static_cast<int>(lines.size())) return pos;
    POINT p = PointOf(w, s, m, lines, pos);
    RECT f = FormatRect(w, s);
    p.y = f.top + (target - s.firstLine) * m.lineHeight();
    return CharAt(w, s, m, lines, p);
  };
  switch (key) {
    case VK_LEFT: return control ? wordStart(pos) : step(pos, -1);
    case VK_RIGHT: return control ? wordEnd(pos) : step(pos, 1);
    case VK_UP: return verticalTo(line - 1);
    case VK_DOWN: return verticalTo(line + 1);
    case VK_PRIOR: return verticalTo(std::max(0, line - VisibleLines(w, s, m)));
    case VK_NEXT: return verticalTo(std::min(static_cast<int>(lines.size()) - 1, line + VisibleLines(w, s, m)));
    case VK_HOME: return control ? 0 : lines[static_cast<size_t>(line)].start;
    case VK_END: return control ? n : lines[static_cast<size_t>(line)].end;
    default: return -1;
  }
}

void KeyDown(HWND w, EditState& s, WPARAM key) {
  bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
  // Shift+Delete acts as cut, Shift+Insert as paste and Ctrl+Insert as copy; plain Insert becomes
  // key 0, which matches no branch and moves nothing.
  if (key == VK_DELETE && shift) key = 'X', control = true;
  if (key == VK_INSERT) key = shift ? 'V' : control ? 'C' : 0, control = true;
  if (control && key == 'C') CopyToClipboard(w, s);
  else if (control && key == 'X') {
    if (!ReadOnly(w) && CopyToClipboard(w, s)) Replace(w, s, "", false, true);
  } else if (control && key == 'V') PasteFromClipboard(w, s);
  else if (control && key == 'Z') {
    if (!ReadOnly(w)) Undo(w, s);
  } else if (control && key == 'A') SetSelection(w, s, 0, Length(w));
  else if (key == VK_DELETE) {
    if (ReadOnly(w)) return;
    // With nothing selected the caret first steps one character right (a "\r\n" counts as one) so
    // Replace deletes it.
    if (s.anchor == s.caret) s.caret = KeyTarget(w, s, VK_RIGHT, false);
    Replace(w, s, "", false, true);
  } else {
    int target = KeyTarget(w, s, key, control);
    if (target < 0) return;
    s.typing = false;
    // Shift moves only the caret, extending the selection from the fixed anchor.
    if (shift) s.caret = target;
    else s.anchor = s.caret = (s.anchor != s.caret && (key == VK_LEFT || key == VK_RIGHT) && !control)
                                  ? (key == VK_LEFT ? SelStart(s) : SelEnd(s))
                                  : target;
    ScrollToCaret(w, s);
  }
}

void Char(HWND w, EditState& s, WPARAM c) {
  if (ReadOnly(w)) return;
  if (c == VK_BACK) {
    // Backspace mirrors Delete: the anchor steps one character left, then the range is deleted.
    if (s.anchor == s.caret) s.anchor = KeyTarget(w, s, VK_LEFT, false);
    Replace(w, s, "", false, true);
    return;
  }
  if (c == VK_RETURN) {
    // Enter inserts "\r\n" as typing in multiline fields and is ignored in single-line ones.
    if (Multi(w)) Replace(w, s, "\r\n", true, true, true);
    return;
  }
  if (c < 0x20 || c == 0x7F) return;  // other control characters (Ctrl+letters are the keys' business)
  // ES_NUMBER accepts only the digits 0 to 9 and beeps on anything else.
  if ((w->style & ES_NUMBER) && !std::isdigit(static_cast<int>(c))) {
    MessageBeep(0);
    return;
  }
  Replace(w, s, std::string(1, static_cast<char>(c)), true, true, true);
}

// Expands both ways over characters that are neither spaces nor breaks; on a space this gives an
// empty selection at pos.
void SelectWordAt(HWND w, EditState& s, int pos) {
  const std::string& t = w->text;
  int a = pos, b = pos, n = Length(w);
  auto inWord = [&](int i) { return t[static_cast<size_t>(i)] != ' ' && !IsBreak(t[static_cast<size_t>(i)]); };
  while (a > 0 && inWord(a - 1)) --a;
  while (b < n && inWord(b)) ++b;
  SetSelection(w, s, a, b);
}

// Disabled and read-only fields paint with static colors on COLOR_BTNFACE. Text is clipped to the
// format rectangle; the selection is drawn by filling a highlight band over the already drawn line
// and redrawing its characters in the highlight text color.
void Paint(HWND w, HDC dc) {
  EditState& s = Edits()[w];
  RECT rc;
  GetClientRect(w, &rc);
  bool plain = IsWindowEnabled(w) && !ReadOnly(w);
  HBRUSH back = internal::PrepareControlDC(w, dc, plain ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                                           plain ? COLOR_WINDOW : COLOR_BTNFACE);
  COLORREF textColor = GetTextColor(dc);
  if (s.look.textColor != CLR_INVALID) textColor = s.look.textColor;
  // Gray text for a disabled field wins over any color the look sets.
  if (!IsWindowEnabled(w)) textColor = GetSysColor(COLOR_GRAYTEXT);
  FillRect(dc, &rc, back);
  internal::DrawControlBorder(w, dc, rc);
  Measure m(w);
  std::vector<Line> lines = Lines(w, s, m);
  RECT f = FormatRect(w, s);
  SaveDC(dc);
  IntersectClipRect(dc, f.left, f.top, f.right, f.bottom);
  bool showSelection = GetFocus() == w || (w->style & ES_NOHIDESEL);
  int selStart = SelStart(s), selEnd = SelEnd(s);
  // One extra line so a partly shown line at the bottom is drawn too.
  int last = std::min(static_cast<int>(lines.size()), s.firstLine + VisibleLines(w, s, m) + 1);
  for (int i = s.firstLine; i < last; ++i) {
    const Line& line = lines[static_cast<size_t>(i)];
    int x = LineLeft(w, f, m, line) - s.xOffset, y = f.top + (i - s.firstLine) * m.lineHeight();
    const std::string shown = ShownText(w);
    const char* text = shown.c_str();
    SetTextColor(dc, textColor);
    TextOut(dc, x, y, text + line.start, line.end - line.start);
    int a = std::max(selStart, line.start), b = std::min(selEnd, line.end);
    // The selection shows only while focused or with ES_NOHIDESEL.
    if (!showSelection || a >= b) continue;
    RECT band{x + m.Width(line.start, a), y, x + m.Width(line.start, b), y + m.lineHeight()};
    FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOut(dc, band.left, y, text + a, b - a);
  }
  RestoreDC(dc, -1);
}

LRESULT DialogCode(HWND w) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  // Multiline fields with ES_WANTRETURN ask for all keys so a dialog does not take Enter.
  return Multi(w) && (w->style & ES_WANTRETURN) ? code | DLGC_WANTALLKEYS : code;
}

void Focus(HWND w, EditState& s, bool gained) {
  if (gained) {
    Measure m(w);
    // A one-pixel caret as tall as a line, created on each focus gain and destroyed on loss.
    CreateCaret(w, nullptr, 1, m.lineHeight());
    PlaceCaret(w, s);
    ShowCaret(w);
  } else {
    // Losing focus ends any mouse drag.
    s.selecting = false;
    DestroyCaret();
  }
  // Selection visibility depends on focus, so the field repaints either way.
  Redraw(w);
  internal::NotifyParent(w, gained ? EN_SETFOCUS : EN_KILLFOCUS);
}

LRESULT LineMessage(HWND w, EditState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  Measure m(w);
  std::vector<Line> lines = Lines(w, s, m);
  // Lines are measured once per message; wParam is read as a signed index so -1 comes through.
  int count = static_cast<int>(lines.size()), index = static_cast<int>(static_cast<intptr_t>(wParam));
  switch (message) {
    case EM_GETLINECOUNT: return count;
    case EM_LINEINDEX:
      // -1 asks for the caret's line; an index past the lines gives -1.
      if (index == -1) index = LineOf(lines, s.caret);
      return index >= 0 && index < count ? lines[static_cast<size_t>(index)].start : -1;
    // -1 means the line holding the selection start; other positions are clamped into the text.
    case EM_LINEFROMCHAR: return LineOf(lines, index == -1 ? SelStart(s) : std::clamp(index, 0, Length(w)));
    case EM_LINELENGTH: {
      if (index != -1) {
        const Line& l = lines[static_cast<size_t>(LineOf(lines, std::clamp(index, 0, Length(w))))];
        return l.end - l.start;
      }
      // The characters not selected on the lines the selection touches.
      const Line& first = lines[static_cast<size_t>(LineOf(lines, SelStart(s)))];
      const Line& lastLine = lines[static_cast<size_t>(LineOf(lines, SelEnd(s)))];
      return (SelStart(s) - first.start) + std::max(0, lastLine.end - SelEnd(s));
    }
    case EM_GETLINE: {
      // The caller's first WORD gives the buffer's capacity; the raw text is copied without a
      // terminator and its length returned. A single-line field ignores the index.
      if (!lParam || (Multi(w) && (index < 0 || index >= count))) return 0;
      const Line& l = lines[static_cast<size_t>(Multi(w) ? index : 0)];
      WORD size;
      std::memcpy(&size, reinterpret_cast<void*>(lParam), sizeof size);  // the buffer's first word holds its size
      int n = std::min<int>(size, l.end - l.start);
      std::memcpy(reinterpret_cast<char*>(lParam), w->text.data() + l.start, static_cast<size_t>(n));
      return n;
    }
    case EM_GETFIRSTVISIBLELINE:
      if (Multi(w)) return s.firstLine;
      // Single-line: the first character whose right edge passes the horizontal scroll.
      for (int c = 0; c < Length(w); ++c)
        if (m.Width(0, c + 1) > s.xOffset) return c;
      return Length(w);
    case EM_LINESCROLL:
      if (!Multi(w)) return FALSE;
      // lParam counts lines and wParam (as index) characters, each an average character width in
      // pixels.
      s.firstLine = std::clamp(s.firstLine + static_cast<int>(lParam), 0, count - 1);
      s.xOffset = std::max(0, s.xOffset + index * m.charWidth());
      Redraw(w);
      PlaceCaret(w, s);
      return TRUE;
    case EM_SCROLL: {
      if (!Multi(w)) return 0;
      int page = VisibleLines(w, s, m), before = s.firstLine;
      int delta = wParam == SB_LINEUP ? -1 : wParam == SB_LINEDOWN ? 1 : wParam == SB_PAGEUP ? -page
                  : wParam == SB_PAGEDOWN ? page : 0;
      s.firstLine = std::clamp(s.firstLine + delta, 0, std::max(0, count - 1));
      Redraw(w);
      PlaceCaret(w, s);
      // The low word holds the lines moved, truncated to 16 bits, and the high word TRUE.
      return MAKELONG(static_cast<WORD>(s.firstLine - before), TRUE);
    }
    case EM_POSFROMCHAR: {
      if (index < 0 || index > Length(w)) return -1;
      POINT p = PointOf(w, s, m, lines, index);
      // Coordinates are packed into 16 bits each; PosFromChar sign-extends them back.
      return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int c = CharAt(w, s, m, lines, p);
      // Low word the character, high word its line.
      return MAKELONG(static_cast<WORD>(c), static_cast<WORD>(LineOf(lines, c)));
    }
    default: return 0;
  }
}

}  // namespace

namespace internal {

// A reference into the map, creating default state if the window has none yet.
EditLook& EditLookOf(HWND hwnd) { return Edits()[hwnd].look; }

// All lines' height plus the client area's margins around the format rectangle: 5 lines of 16 with
// client height 30 and format height 22 gives 88.
int EditContentHeight(HWND w) {
  EditState& s = Edits()[w];
  Measure m(w);
  RECT rc, f = FormatRect(w, s);
  GetClientRect(w, &rc);
  return static_cast<int>(Lines(w, s, m).size()) * m.lineHeight() + (rc.bottom - rc.top) - (f.bottom - f.top);
}

// The state reference stays valid until WM_NCDESTROY erases it, and that branch returns without
// touching it again.
LRESULT EditProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleFontMessage(w, message, wParam, lParam, &result)) {
    // A new font changes measurements, so the caret position is recomputed.
    if (message == WM_SETFONT) PlaceCaret(w, Edits()[w]);
    return result;
  }
  EditState& s = Edits()[w];
  switch (message) {
    case WM_NCDESTROY:
      if (GetFocus() == w) DestroyCaret();
      Edits().erase(w);
      return 0;
    case WM_GETDLGCODE: return DialogCode(w);
    // Paint fills the whole background itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return PaintControl(w, Paint);
    case WM_CREATE: MakeBars(w, s); return 0;
    case WM_SIZE:
      s.formatSet = false;
      PlaceBars(w, s);
      Redraw(w);
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // Only the field's own bars scroll it; bars without a window handle in lParam are ignored.
      // The thumb position is read as signed 16 bits.
      if (lParam && (reinterpret_cast<HWND>(lParam) == s.bars[0] || reinterpret_cast<HWND>(lParam) == s.bars[1]))
        ScrollByBar(w, s, message == WM_VSCROLL, LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)));
      return 0;
    case WM_ENABLE: Redraw(w); return 0;
    case WM_SETFOCUS: Focus(w, s, true); return 0;
    case WM_KILLFOCUS: Focus(w, s, false); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Focus comes first so the caret exists when the selection moves. A double-click selects the
      // word under it without capturing the mouse.
      if (GetFocus() != w) SetFocus(w);
      Measure m(w);
      int c = CharAt(w, s, m, Lines(w, s, m), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (message == WM_LBUTTONDBLCLK) {
        SelectWordAt(w, s, c);
        return 0;
      }
      SetCapture(w);
      s.selecting = true;
      s.typing = false;
      // Shift-click keeps the anchor and extends the selection to the click.
      SetSelection(w, s, (wParam & MK_SHIFT) ? s.anchor : c, c);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s.selecting && GetCapture() == w) {
        Measure m(w);
        // Dragging moves only the caret, and ScrollToCaret follows it past the edges.
        s.caret = CharAt(w, s, m, Lines(w, s, m), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        ScrollToCaret(w, s);
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == w) ReleaseCapture();
      s.selecting = false;
      return 0;
    case WM_KEYDOWN: KeyDown(w, s, wParam); return 0;
    case WM_CHAR: Char(w, s, wParam); return 0;
    case WM_SETTEXT:
      // DefWindowProc stores the text; only the case rule is applied afterward, not the limit or
      // line-break stripping. Selection, scroll and undo are reset, the parent is notified, and
      // modified is cleared after Changed sets it.
      result = DefWindowProc(w, message, wParam, lParam);
      w->text = Cased(w, w->text);
      s.anchor = s.caret = s.xOffset = s.firstLine = 0;
      s.canUndo = s.typing = false;
      Changed(w, s);
      s.modified = false;
      PlaceCaret(w, s);
      return result;
    case WM_CUT:
      if (!ReadOnly(w) && CopyToClipboard(w, s)) Replace(w, s, "", false, true);
      return 0;
    case WM_COPY: CopyToClipboard(w, s); return 0;
    case EM_SETPASSWORDCHAR:
      // Only the low byte is kept; 0 turns masking off.
      s.passwordChar = static_cast<int>(wParam & 0xFF);
      Redraw(w);
      PlaceCaret(w, s);
      return 0;
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(PasswordChar(w, s));
    case WM_PASTE: PasteFromClipboard(w, s); return 0;
    case WM_CLEAR:
      if (!ReadOnly(w)) Replace(w, s, "", false, true);
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      // Fails when nothing was recorded or the field is read-only.
      if (!s.canUndo || ReadOnly(w)) return FALSE;
      Undo(w, s);
      return TRUE;
    case EM_CANUNDO: return s.canUndo;
    case EM_EMPTYUNDOBUFFER: s.canUndo = s.typing = false; return 0;
    case EM_GETMODIFY: return s.modified;
    case EM_SETMODIFY: s.modified = wParam != 0; return 0;
    case EM_SETREADONLY:
      // Paint and the edit paths read this style bit, so the change takes effect at once.
      w->style = wParam ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY);
      Redraw(w);
      return TRUE;
    case EM_GETSEL: {
      DWORD start = static_cast<DWORD>(SelStart(s)), end = static_cast<DWORD>(SelEnd(s));
      // The out-pointers get full positions while the return packs each into 16 bits, capped at
      // 0xFFFF: a start of 70000 reads as 0xFFFF.
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
      return MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(end, 0xFFFF)));
    }
    case EM_SETSEL: {
      // A negative end selects to the end of the text, so (0, -1) selects everything.
      int start = static_cast<int>(static_cast<intptr_t>(wParam)), end = static_cast<int>(lParam);
      s.typing = false;
      if (start == -1) SetSelection(w, s, s.caret, s.caret);  // -1 takes the selection away
      else SetSelection(w, s, start, end < 0 ? Length(w) : end);
      return 0;
    }
    case EM_REPLACESEL:
      // Not treated as user input, so no fit check; wParam decides whether it can be undone, and a
      // null string inserts nothing.
      Replace(w, s, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false, wParam != 0);
      return 0;
    case EM_SCROLLCARET: ScrollToCaret(w, s); return TRUE;
    case EM_LIMITTEXT:
      // Text already longer than the new limit is left as it is.
      s.limit = wParam ? static_cast<size_t>(wParam) : kMostText;
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s.limit);
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(w, s);
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      // A null rectangle reverts to the computed one; EM_SETRECTNP skips the repaint.
      s.formatSet = lParam != 0;
      if (lParam) s.format = *reinterpret_cast<const RECT*>(lParam);
      if (message == EM_SETRECT) Redraw(w);
      PlaceCaret(w, s);
      return 0;
    case EM_GETLINECOUNT: case EM_LINEINDEX: case EM_LINEFROMCHAR: case EM_LINELENGTH: case EM_GETLINE:
    case EM_GETFIRSTVISIBLELINE: case EM_LINESCROLL: case EM_SCROLL: case EM_POSFROMCHAR: case EM_CHARFROMPOS:
      return LineMessage(w, s, message, wParam, lParam);
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

void RegisterEditClass() { RegisterControlClass("EDIT", EditProc); }

}  // namespace internal

IMPLEMENT_DYNAMIC(CTextControl, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CTextControl)

void CTextControl::GetSel(int& start, int& end) const {
  // Reads the full 32-bit positions through the out-pointers instead of the packed 16-bit return.
  DWORD a = 0, b = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  start = static_cast<int>(a);
  end = static_cast<int>(b);
}
// The packed form: start in the low word, end in the high, each capped at 0xFFFF.
DWORD CTextControl::GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }
void CTextControl::SetSel(int start, int end, BOOL noScroll) {
  SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
  if (!noScroll) SendMessage(EM_SCROLLCARET);
}
void CTextControl::ReplaceSel(LPCSTR text, BOOL canUndo) {
  SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
}
int CTextControl::GetLine(int line, LPSTR buffer, int size) const {
  // The buffer must hold at least the capacity word EM_GETLINE reads.
  if (!buffer || size < static_cast<int>(sizeof(WORD))) return 0;
  // The capacity is capped to fit a WORD and written over the buffer's start; the copied line is
  // not NUL-terminated.
  WORD room = static_cast<WORD>(std::min(size, 0xFFFF));
  std::memcpy(buffer, &room, sizeof room);
  return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
}
POINT CTextControl::PosFromChar(UINT index) const {
  LRESULT r = SendMessage(EM_POSFROMCHAR, index);
  // The 16-bit halves are sign-extended so points left of or above the field come back negative.
  return POINT{static_cast<int16_t>(LOWORD(r)), static_cast<int16_t>(HIWORD(r))};
}
int CTextControl::CharFromPos(POINT point) const {
  // Returns the packed result: character in the low word, line in the high.
  return static_cast<int>(SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(point.x, point.y)));
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // A window of the "EDIT" class that RegisterEditClass registers, starting empty.
  return CWnd::Create("EDIT", "", style, rect, parent, id);
}

}  // namespace platform
