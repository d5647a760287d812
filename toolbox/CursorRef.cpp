/*
 * Resolves a cursor number to a handle: 0 gives the system arrow, and any other number is loaded
 * from resource library 1. SetFound takes a handle already loaded, falling back to the arrow and
 * number 0 when that handle is null.
 */
#include "CursorRef.h"

#include "GetResource.h"
#include "platform/cursor.h"

void CursorRef::SetId(int16_t number) {
  fNumber = number;
  fStandardArrow = number == 0;
  fCursor = fStandardArrow
                ? platform::LoadCursor(nullptr, platform::IDC_ARROW)
                : platform::LoadCursor(GetResourceLibrary1(), platform::MAKEINTRESOURCE(static_cast<uint16_t>(number)));
}

void CursorRef::SetFound(int16_t number, platform::HCURSOR cursor) {
  fStandardArrow = cursor == nullptr;
  fNumber = fStandardArrow ? 0 : number;
  fCursor = fStandardArrow ? platform::LoadCursor(nullptr, platform::IDC_ARROW) : cursor;
}
