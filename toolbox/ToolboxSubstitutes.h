// Small Toolbox calls carried out with what the platform offers, or doing
// nothing where they have no meaning here.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "PString.h"

#include "platform/windef.h"

class CursorRef;
class GrafPort;
class TElementArray;

// Sixtieths of a second: the platform's milliseconds times 0.06.
int32_t TickCount();
// True while the left mouse button is down.
bool Button();
// The cursor of that id from the whole resource chain (the resource
// libraries in their order, then the program), or null.
platform::HCURSOR LoadCursorFromApp(int32_t id);
// The cursor of that id from the first resource library; failing that, the
// cursor id + 26000 (for ids up to 26000) or id - 26000 from the resource
// chain; failing that, the standard arrow with the id 0.
void GetCursor(CursorRef& record, int16_t id);
void HideWindow(GrafPort* port);
void MacShowWindow(GrafPort* port);
// Add the rectangle to, or take it from, the update area of the current window.
void InvalRect(const struct ZN_CRect& rect);
void ValidRect(const struct ZN_CRect& rect);
inline GrafPort* GetWindowPort(GrafPort* port) { return port; }

void GetIndString(Str255& destination, int16_t list, int16_t index);
// A new handle whose block is a 256-byte copy of the string.
Handle NewString(const Str255& text);

inline void SystemTask() {}
inline void FlushEvents() {}
inline void DoNothing1(int32_t) {}
inline void DoNothing3(int32_t, int32_t, int32_t) {}
void InitToolboxSubstitutes();

// The holder of strings that the application's script object keeps. Only
// its third operation does something; nothing gives it a list so far.
class TStringCollector {
public:
  TStringCollector() = default;
  TStringCollector(const TStringCollector&) = delete;
  TStringCollector& operator=(const TStringCollector&) = delete;
  virtual ~TStringCollector();

  virtual void Operation1() {}
  virtual void Operation2() {}
  // Appends a new empty 256-byte string to the list; 1, or 0 without a list
  // or when the allocation fails.
  virtual int16_t AddString();
  virtual void Operation4() {}
  virtual void Operation5() {}

  // The list holds one pointer (Ptr) per string; the holder owns both.
  void SetList(TElementArray* list) { fList = list; }
  TElementArray* GetList() const { return fList; }

private:
  TElementArray* fList = nullptr;
};
