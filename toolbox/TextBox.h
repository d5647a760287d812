// Word-wrapped text in a rectangle. On the printer and in pictures the lines
// are laid out here, so that the output matches the page; on the screen the
// platform's formatted text drawing does it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ZN_CRect.h"
#include "platform/windef.h"

// Justification: 1 left, 0 centred, -1 right.
inline constexpr int16_t kJustifyLeft = 1, kJustifyCentre = 0, kJustifyRight = -1;

struct TextBoxLine {
  int start = 0, count = 0;  // characters of the text
  int y = 0;                 // top of the line
};

struct TextBoxLayout {
  std::vector<TextBoxLine> lines;
  int16_t height = 0;
};

// The width of the first n characters of a text.
using TextMeasure = std::function<int(const char* text, int n)>;

// Lays the text out line by line: a line ends at a CR or LF (a CR LF pair
// counts as one end), or after the last blank that fits (at the last
// character that fits when there is none). A CR at a line's start is an empty
// line. Layout stops once a line would start below the bottom.
TextBoxLayout LayOutTextBox(const char* text, int length, const ZN_CRect& box, int lineHeight,
                            const TextMeasure& measure);
// The left edge of a line of the given width for the justification, or
// nothing for a justification that draws nothing.
bool JustifiedLeft(int16_t justification, const ZN_CRect& box, int lineWidth, int& left);

// Draws (or with draw false only measures) the text word-wrapped in the
// rectangle and answers its height.
int16_t TextBox(platform::HDC hdc, const char* text, int32_t length, const ZN_CRect& box, int16_t justification,
                bool draw);
// The width of the first characters of the text in the context's font.
int16_t TextWidthOf(platform::HDC hdc, const char* text, int count);
