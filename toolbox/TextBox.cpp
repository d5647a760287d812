/*
 * Draws or measures word-wrapped text in a box by one of two paths. On the printer and while a
 * picture is recorded, LayOutTextBox breaks the text using a width callback and TextOut places
 * each line; on screen, DrawText wraps it. The screen path sets MM_TEXT and default alignment for
 * the call and restores both; the laid-out path resets alignment only while it draws.
 */
#include "TextBox.h"

#include <cstring>

#include "GrafPort.h"
#include "platform/gdi.h"

using namespace platform;

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The characters of a line starting at text: it stops at a line end, or
// where the next character would make it wider than width.
int ScanLine(const char* text, int remaining, int width, const TextMeasure& measure, bool& tooWide) {
  tooWide = false;
  for (int n = 0; n < remaining; ++n) {
    if (IsLineEnd(text[n])) return n;
    // The whole prefix is measured each time, so a first character that is already too wide
    // answers 0.
    if (measure(text, n + 1) > width) {
      tooWide = true;
      return n;
    }
  }
  return remaining;
}

// Where a line that is too wide is cut: after its last blank, else where it stopped.
int CutAtBlank(const char* text, int stop) {
  // The cut keeps the blank at the end of the line; "ab cd" stopping at 4 is cut at 3, leaving "ab
  // ".
  for (int i = stop - 1; i >= 0; --i)
    if (text[i] == ' ') return i + 1;
  return stop;
}

}  // namespace

TextBoxLayout LayOutTextBox(const char* text, int length, const ZN_CRect& box, int lineHeight,
                            const TextMeasure& measure) {
  TextBoxLayout layout;
  if (!text) return layout;
  const int width = box.right - box.left;
  // strnlen stops at an embedded terminator, and a negative length counts as none.
  int remaining = static_cast<int>(strnlen(text, length < 0 ? 0 : static_cast<size_t>(length)));
  int at = 0;
  int y = box.top;
  // A line whose top is exactly at the bottom is still laid out; layout stops once y passes the
  // bottom.
  while (remaining > 0 && y <= box.bottom) {
    const char* line = text + at;
    if (*line == '\n') {  // the LF of a line end already taken
      ++at, --remaining;
      continue;
    }
    if (*line == '\r') {  // an empty line
      ++at, --remaining;
      y += lineHeight;
      continue;
    }
    bool tooWide = false;
    int n = ScanLine(line, remaining, width, measure, tooWide);
    if (tooWide) n = n > 0 ? CutAtBlank(line, n) : 1;  // at least one character, so that layout moves on
    layout.lines.push_back({at, n, y});
    at += n, remaining -= n;
    // A line that ended at a line end consumes it (both characters of a CR LF pair).
    if (!tooWide && remaining > 0 && IsLineEnd(text[at])) {
      const bool pair = text[at] == '\r' && remaining > 1 && text[at + 1] == '\n';
      at += pair ? 2 : 1, remaining -= pair ? 2 : 1;
    }
    y += lineHeight;
  }
  // Two lines of height 12 from top 0 leave y at 24, giving height 36, one line more than was laid
  // out.
  layout.height = static_cast<int16_t>(y + lineHeight - box.top);
  return layout;
}

bool JustifiedLeft(int16_t justification, const ZN_CRect& box, int lineWidth, int& left) {
  const int w = box.right - box.left;
  switch (justification) {
    case kJustifyRight: left = box.left + w - lineWidth; return true;
    case kJustifyCentre: left = box.left + (w - lineWidth) / 2; return true;
    case kJustifyLeft: left = box.left; return true;
    // Any other value draws nothing on this path, while the screen path draws it left-aligned.
    default: return false;
  }
}

int16_t TextWidthOf(HDC hdc, const char* text, int count) {
  SIZE size;
  // A null context, null text, a zero count or a failed measurement answers width 0.
  if (!hdc || !text || count <= 0 || !GetTextExtentPoint32(hdc, text, count, &size)) return 0;
  return static_cast<int16_t>(size.cx);
}

namespace {

int16_t ScreenTextBox(HDC hdc, const char* text, int32_t length, const ZN_CRect& box, int16_t justification,
                      bool draw) {
  // SetMapMode and SetTextAlign answer the previous values, which are restored after DrawText.
  const int mapMode = SetMapMode(hdc, MM_TEXT);
  const UINT align = SetTextAlign(hdc, 0);
  RECT r{box.left, box.top, box.right, box.bottom};
  UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
  format |= justification == kJustifyCentre ? DT_CENTER : justification == kJustifyRight ? DT_RIGHT : DT_LEFT;
  // DT_CALCRECT measures without drawing; the height DrawText answers is returned in both cases.
  if (!draw) format |= DT_CALCRECT;
  const int n = static_cast<int>(strnlen(text, static_cast<size_t>(length < 0 ? 0 : length)));
  const int height = DrawText(hdc, text, n, &r, format);
  SetTextAlign(hdc, align);
  SetMapMode(hdc, mapMode);
  return static_cast<int16_t>(height);
}

int16_t LaidOutTextBox(HDC hdc, const char* text, int32_t length, const ZN_CRect& box, int16_t justification,
                       bool draw) {
  TEXTMETRIC metrics{};
  GetTextMetrics(hdc, &metrics);
  MoveToEx(hdc, box.left, box.top, nullptr);
  const TextMeasure measure = [hdc](const char* t, int n) { return TextWidthOf(hdc, t, n); };
  const TextBoxLayout layout = LayOutTextBox(text, length, box, metrics.tmHeight, measure);
  if (draw) {
    const UINT align = SetTextAlign(hdc, 0);
    for (const TextBoxLine& line : layout.lines) {
      int left = 0;
      if (JustifiedLeft(justification, box, TextWidthOf(hdc, text + line.start, line.count), left))
        TextOut(hdc, left, line.y, text + line.start, line.count);
    }
    SetTextAlign(hdc, align);
  }
  return layout.height;
}

}  // namespace

int16_t TextBox(HDC hdc, const char* text, int32_t length, const ZN_CRect& box, int16_t justification, bool draw) {
  if (!hdc || !text) return 0;
  if (IsPrinting() || IsRecordingPicture()) return LaidOutTextBox(hdc, text, length, box, justification, draw);
  return ScreenTextBox(hdc, text, length, box, justification, draw);
}
