/*
 * Supplies toolbox-style calls for ticks, cursors, showing and hiding windows, invalidation, the
 * mouse button and strings on top of the platform and the program's resource libraries. Cursor
 * lookups search the resource libraries in order and then the program module. TStringCollector
 * owns a list of zeroed 256-byte text blocks and frees each block and then the list when it is
 * destroyed.
 */
#include "ToolboxSubstitutes.h"

#include <cstring>
#include <new>

#include "CursorRef.h"
#include "GetResource.h"
#include "TCollection.h"
#include "ZNException.h"
#include "GrafPort.h"
#include "QDRect.h"
#include "platform/application.h"
#include "platform/cursor.h"
#include "platform/module.h"
#include "platform/keystate.h"
#include "platform/window.h"

namespace {
constexpr int32_t kStringBlockSize = 256;
// Cursors of the program's own numbering that a library keeps under a number 26000 apart.
constexpr int32_t kCursorNumberShift = 26000;

platform::HCURSOR LoadCursorFrom(platform::HMODULE library, int32_t id) {
  // Ids outside 1 to 65535 cannot be integer resource names, so they answer null without a lookup.
  if (!library || id < 1 || id > 0xFFFF) return nullptr;
  return platform::LoadCursor(library, platform::MAKEINTRESOURCE(static_cast<uint16_t>(id)));
}
}  // namespace

int32_t TickCount() { return platform::GetTickCount60(); }

platform::HCURSOR LoadCursorFromApp(int32_t id) {
  const platform::HMODULE chain[] = {GetResourceLibrary1(), GetResourceLibrary2(), GetResourceLibrary3(),
                                     platform::GetModuleHandle(nullptr)};
  for (platform::HMODULE library : chain)
    if (platform::HCURSOR cursor = LoadCursorFrom(library, id)) return cursor;
  return nullptr;
}

void GetCursor(CursorRef& record, int16_t id) {
  int32_t number = id;
  platform::HCURSOR cursor = LoadCursorFrom(GetResourceLibrary1(), number);
  if (!cursor) {
    // Id 5 missing from the first library is looked for as 26005 along the whole chain, and id
    // 26005 as 5; the record keeps the number last tried, even when no cursor was found.
    number = id <= kCursorNumberShift ? id + kCursorNumberShift : id - kCursorNumberShift;
    cursor = LoadCursorFromApp(number);
  }
  record.SetFound(static_cast<int16_t>(number), cursor);
}

void HideWindow(GrafPort* port) {
  if (port && port->WindowHandle()) platform::ShowWindow(port->WindowHandle(), platform::SW_HIDE);
}

void MacShowWindow(GrafPort* port) {
  if (port && port->WindowHandle()) platform::ShowWindow(port->WindowHandle(), platform::SW_SHOW);
}

void InvalRect(const ZN_CRect& rect) {
  const platform::RECT r = ToRECT(rect);
  // Without a current window nothing is invalidated; TRUE also erases the background.
  if (platform::HWND window = GetCurrentWindow()) platform::InvalidateRect(window, &r, platform::TRUE);
}

void ValidRect(const ZN_CRect& rect) {
  const platform::RECT r = ToRECT(rect);
  if (platform::HWND window = GetCurrentWindow()) platform::ValidateRect(window, &r);
}

// The high bit of GetAsyncKeyState is set while the button is down.
bool Button() { return platform::GetAsyncKeyState(platform::VK_LBUTTON) & 0x8000; }

void GetIndString(Str255& destination, int16_t list, int16_t index) { GetStringListItem(destination, list, index); }

Handle NewString(const Str255& text) {
  Handle h = NewHandle(kStringBlockSize);
  // A full 256-byte block is copied whatever the string's length.
  if (h) std::memcpy(*h, text.AsStringPtr(), kStringBlockSize);
  return h;
}

void InitToolboxSubstitutes() {}

TStringCollector::~TStringCollector() {
  if (!fList) return;
  // The list's elements are numbered from 1.
  for (int32_t i = 1; i <= fList->GetSize(); ++i) {
    Ptr text = nullptr;
    fList->GetElementsAt(i, &text, 1);
    DisposePtr(text);
  }
  fList->Free();
}

int16_t TStringCollector::AddString() {
  if (!fList) return 0;
  Ptr text = NewPtr(kStringBlockSize);
  if (!text) return 0;
  std::memset(text, 0, kStringBlockSize);
  try {
    // Appends after the last element; on a failure the block is freed and 0 answered, so the block
    // is not lost.
    fList->InsertElementsBefore(fList->GetSize() + 1, &text, 1);
  } catch (ZNException* failure) {
    // The caught failure is deleted here by the handler.
    delete failure;
    DisposePtr(text);
    return 0;
  }
  return 1;
}
