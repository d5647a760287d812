// The Macintosh-style object behind one control of a dialog: made by the
// dialog window's item factory from an entry of a "fltr" resource, it owns one
// control window (TMacControl), keeps the item's value, enabled and shown
// state and its four-character identifier, and answers the dialog's size
// changes. Subclasses choose the control and how the value shows.
//
// The entry bytes come from resource libraries and are read as untrusted:
// TItemCursor checks every read against the end of the resource and raises
// the silent failure when an entry runs past it, which stops the building.
#pragma once

#include <cstdint>

#include "PString.h"
#include "TEventHandler.h"
#include "ZN_CRect.h"
#include "platform/window.h"

namespace platform {
class CWnd;
class CDC;
}
class TMacControl;

// A read position in a resource, little-endian; a null cursor reads nothing.
class TItemCursor {
public:
  TItemCursor() = default;
  TItemCursor(const uint8_t* position, const uint8_t* end) : fPosition(position), fEnd(end) {}
  bool IsNull() const { return fPosition == nullptr; }
  const uint8_t* Position() const { return fPosition; }
  int16_t ReadShort();
  uint16_t ReadUShort() { return static_cast<uint16_t>(ReadShort()); }
  int32_t ReadLong();
  // A four-character code kept in memory order.
  uint32_t ReadCode();
  // A NUL-terminated title; the NUL must lie within the resource.
  Str255 ReadTitle();
  void Skip(int32_t count);

private:
  const uint8_t* Take(int32_t count);
  const uint8_t* fPosition = nullptr;
  const uint8_t* fEnd = nullptr;
};

// The item record of the standard kinds: control id, style, rectangle in dialog units, title.
struct TItemRecord {
  uint16_t controlId = 0;
  uint32_t style = 0;
  ZN_CRect bounds{0, 0, 0, 0};
  Str255 title;
};
// Dialog units a record's rectangle may reach on either side of the origin.
inline constexpr int16_t kMaxRecordExtent = 1024;
TItemRecord ReadItemRecord(TItemCursor& cursor);

class TDialogItem : public TEventHandler {
  ZN_CLASS_ID(TEventHandler, 297)

public:
  static constexpr int16_t kReady = 1234;

  TDialogItem() = default;
  ~TDialogItem() override;
  void Init(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);

  virtual void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) = 0;
  virtual void AttachControl(platform::CWnd* /*dialog*/, uint16_t /*format*/, TItemCursor& /*cursor*/) {}
  virtual void CreateWindow() {}
  virtual void ReadData(TItemCursor& cursor);
  virtual void SetState(int32_t value, int16_t enabled, bool redraw);
  virtual void SetValue(int32_t value, bool redraw);
  virtual void SetInactive(int16_t inactive, bool redraw);
  virtual void Redisplay() {}
  virtual void ForgetControl(platform::CWnd* /*window*/) {}
  virtual void DisableControl() {}
  // Widens a control whose window does not exist yet by the dialog's growth (h: width, v: height).
  virtual void GrowBy(ZN_CPoint /*growth*/) {}
  virtual platform::CWnd* GetDialogWindow() const;
  // 1 shows, 0 hides the control; other values are only stored.
  virtual void Show(int16_t shown) = 0;
  virtual int16_t LastEntryChosen() { return 0; }
  virtual void AfterResize() {}
  virtual uint32_t GetIdentifier() const { return fIdentifier; }
  virtual void Resize(int16_t dx, int16_t dy) = 0;
  virtual int16_t Validate() { return 0; }
  virtual void GetText(Str255& /*text*/) {}
  virtual void SetText(const Str255& /*text*/, bool /*show*/) {}
  virtual int16_t NextValue(int32_t value) { return value == 1 ? 0 : 1; }
  virtual void SetEnabled(int16_t enabled, int16_t unused);
  virtual void ValueChanged() {}
  virtual void DrawEntire(platform::DRAWITEMSTRUCT* /*draw*/) {}
  virtual void DrawFocus(platform::DRAWITEMSTRUCT* /*draw*/) {}
  virtual void DrawSelection(platform::DRAWITEMSTRUCT* /*draw*/) {}
  virtual void MeasureItem(platform::MEASUREITEMSTRUCT* /*measure*/) {}
  virtual void Click(uint32_t /*flags*/, int32_t /*x*/, int32_t /*y*/) {}
  virtual void ControlCreated() {}
  virtual int16_t IsEnabled() const { return fEnabled; }
  virtual int16_t EraseBackground(const platform::RECT& /*rect*/, platform::HDC /*dc*/) { return 0; }

  void SetControl(TMacControl* control) { fControl = control; }
  TMacControl* GetControl() const { return fControl; }
  bool IsFocused() const;
  // When the value differs from the saved one: *on = (value == 1), true.
  bool HasChanged(bool* on) const;

  TMacControl* fControl = nullptr;
  int16_t fPropertyKind = -1;
  int32_t fValue = 2;
  int32_t fSavedValue = 0;
  uint32_t fIdentifier = 0;
  int16_t fDialogNumber = 0;
  uint16_t fControlId = 0;
  int16_t fInactive = 0;
  int16_t fEnabled = 1;
  int16_t fHiddenByLink = 0;
  int16_t fGrowsHorizontally = 0;
  int16_t fTemplateMark = 0;
  int16_t fShown = 0;
  int16_t fEditable = 0;
  int16_t fSelector = 0;
  int16_t fAttached = 0;
  int16_t fReadyMark = 0;

protected:
  // The common behaviour of items with one standard control.
  // Makes the control from the record: rectangle into pixels, then make(record, pixels).
  template <class Make>
  void MakeControlFromRecord(platform::CWnd* dialog, TItemCursor& cursor, Make&& make);
  void ShowControl(int16_t shown);
  // Widens the control window by dx (and heightens it by dy) when the layout asks for it.
  void ResizeControl(int16_t dx, int16_t dy, bool growsVertically);
  void GrowStoredBounds(ZN_CPoint growth, bool growsVertically);
  void DisableControlWindow();
  void GetControlText(Str255& text);
  void SetControlText(const Str255& text);
  void CreateControlWindow();
  // Applies the enabled flag to the control again, through SetEnabled.
  void ReapplyEnabled();
  // Unlinks the control from this item and frees it.
  void FreeControl();
};

// The window's screen rectangle in the parent's client coordinates as left, top, width, height.
void WindowRectInParent(platform::HWND window, platform::RECT* out, platform::HWND parent);
// Dialog units into pixels through the dialog window's font; unchanged without a window.
void DialogUnitsToPixels(platform::CWnd* dialog, ZN_CRect& rect);
int ScreenLogPixelsY();
bool IsLargeFontScreen();

template <class Make>
void TDialogItem::MakeControlFromRecord(platform::CWnd* dialog, TItemCursor& cursor, Make&& make) {
  TItemRecord record = ReadItemRecord(cursor);
  fControlId = record.controlId;
  ZN_CRect pixels = record.bounds;
  DialogUnitsToPixels(dialog, pixels);
  make(record, pixels);
}
