// The editing core that polygons and curved slots share for their point
// tables as text: reading a clipboard point list whole before anything
// changes, the failures a paste reports, and copying a point list to the
// clipboard.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Vector2D.h"

class TPointSource;
class TThing;

inline constexpr int16_t kClipboardNotNumber = -25117, kPasteFailed = -25127;
// The action texts of string list 32609 shown with editing failures.
inline constexpr int16_t kActionList = 32609;
inline constexpr int16_t kActionReshape = 7, kActionAddPoint = 8, kActionDeletePoint = 9, kActionFromLines = 10,
                         kActionPaste = 16, kActionCopy = 18;
// Most points a point list may give.
inline constexpr int32_t kMaxListPoints = 2046;

inline constexpr int32_t MessageNumber(int16_t list, int16_t item) { return list * 65536 + item; }

// The points of the source, each through convert; more than 2046 fail with -108.
std::vector<Vector2D> ReadPointList(TPointSource& source, const std::function<void(Vector2D&)>& convert);
// Reads the clipboard's text through the thing's source and hands the
// points to apply; a token that is not a number fails with -25117, any
// other failure with -25127, both with the "paste data" action. Answers
// false when the clipboard has no text source.
bool PasteClipboardPoints(TThing& thing, const std::function<void(TPointSource&)>& apply);
// Puts the thing's vertex list on the clipboard as text.
void CopyVertexListToClipboard(TThing& thing);
