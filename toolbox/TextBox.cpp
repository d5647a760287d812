#include "TextBox.h"

#include <cstring>

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The characters of a line starting at text: it stops at a line end, or
// where the next character would make it wider than width.
int ScanLine(const char* text, int remaining, int width, const TextMeasure& measure, bool& tooWide) {
  tooWide = false;
  for (int n = 0; n < remaining; ++n) {
    if (IsLineEnd(text[n])) return n;
    if (measure(text, n + 1) > width) {
      tooWide = true;
      return n;
    }
  }
  return remaining;
}

// Where a line that is too wide is cut: after its last blank, else where it stopped.
int CutAtBlank(const char* text, int stop) {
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
  int remaining = static_cast<int>(strnlen(text, length < 0 ? 0 : static_cast<size_t>(length)));
  int at = 0;
  int y = box.top;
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
  layout.height = static_cast<int16_t>(y + lineHeight - box.top);
  return layout;
}

bool JustifiedLeft(int16_t justification, const ZN_CRect& box, int lineWidth, int& left) {
  const int w = box.right - box.left;
  switch (justification) {
    case kJustifyRight: left = box.left + w - lineWidth; return true;
    case kJustifyCentre: left = box.left + (w - lineWidth) / 2; return true;
    case kJustifyLeft: left = box.left; return true;
    default: return false;
  }
}
