// A cursor by resource number: 0 is the standard arrow; any other number is
// a cursor of resource library 1. Cursor handles are shared and never freed.
#pragma once

#include <cstdint>

#include "platform/windef.h"

class CursorRef {
public:
  CursorRef() = default;
  CursorRef(const CursorRef& other) { Assign(other); }
  CursorRef& operator=(const CursorRef& other) {
    Assign(other);
    return *this;
  }

  void SetId(int16_t number);
  void Assign(const CursorRef& other) { SetId(other.fNumber); }
  // Takes a cursor already found: its number and handle, or the standard
  // arrow (number 0) when the handle is null.
  void SetFound(int16_t number, platform::HCURSOR cursor);

  int16_t Number() const { return fNumber; }
  bool IsStandardArrow() const { return fStandardArrow; }
  platform::HCURSOR Cursor() const { return fCursor; }

private:
  int16_t fNumber = 0;
  bool fStandardArrow = true;
  platform::HCURSOR fCursor = nullptr;
};
