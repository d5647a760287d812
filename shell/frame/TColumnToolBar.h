// A tool bar whose buttons stand in a fixed number of columns: every n-th
// button (separators count) wraps, so the bar shows a block of rows.
#pragma once

#include <cstdint>

#include "platform/tool_bar.h"

class TColumnToolBar : public platform::CToolBar {
public:
  TColumnToolBar() = default;

  // Lays the buttons out in n columns and has the frame lay its bars out
  // again; a count below 1 puts every button in one row.
  void SetColumnCount(int32_t n);
  int32_t GetColumnCount() const { return fColumnCount; }

private:
  int32_t fColumnCount = 2;
};
