#include "ToolboxSubstitutes.h"

#include <cstring>
#include <new>

#include "GetResource.h"
#include "TCollection.h"
#include "ZNException.h"
#include "GrafPort.h"
#include "QDRect.h"
#include "platform/application.h"
#include "platform/keystate.h"
#include "platform/window.h"

namespace {
constexpr int32_t kStringBlockSize = 256;
}

int32_t TickCount() { return platform::GetTickCount60(); }

void HideWindow(GrafPort* port) {
  if (port && port->WindowHandle()) platform::ShowWindow(port->WindowHandle(), platform::SW_HIDE);
}

void MacShowWindow(GrafPort* port) {
  if (port && port->WindowHandle()) platform::ShowWindow(port->WindowHandle(), platform::SW_SHOW);
}

void InvalRect(const ZN_CRect& rect) {
  const platform::RECT r = ToRECT(rect);
  if (platform::HWND window = GetCurrentWindow()) platform::InvalidateRect(window, &r, platform::TRUE);
}

void ValidRect(const ZN_CRect& rect) {
  const platform::RECT r = ToRECT(rect);
  if (platform::HWND window = GetCurrentWindow()) platform::ValidateRect(window, &r);
}

bool Button() { return platform::GetAsyncKeyState(platform::VK_LBUTTON) & 0x8000; }

void GetIndString(Str255& destination, int16_t list, int16_t index) { GetStringListItem(destination, list, index); }

Handle NewString(const Str255& text) {
  Handle h = NewHandle(kStringBlockSize);
  if (h) std::memcpy(*h, text.AsStringPtr(), kStringBlockSize);
  return h;
}

void InitToolboxSubstitutes() {}

TStringCollector::~TStringCollector() {
  if (!fList) return;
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
    fList->InsertElementsBefore(fList->GetSize() + 1, &text, 1);
  } catch (ZNException* failure) {
    delete failure;
    DisposePtr(text);
    return 0;
  }
  return 1;
}
