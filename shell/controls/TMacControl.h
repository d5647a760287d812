// The control windows of dialog items: one class per kind of control, each
// owned by its dialog item and owning it back (whichever is destroyed first
// unlinks and frees the other). They turn what the user does into calls on
// the item and on the dialog window that hosts both: reflected notifications
// (a control's WM_COMMAND comes back to it as 0xBD11), owner drawing, clicks.
// The calls on the dialog window (its font, ItemHit, RemoveItem) are made
// only when the parent is a TWindowsDialog.
//
// A control is made in one of two forms: the rectangle form (not yet created;
// Create makes the window from title, style, bounds, parent and id) or the
// template form, which takes over the control with that id that the dialog
// template already made.
#pragma once

#include <cstdint>
#include <string>

#include "platform/control_messages.h"
#include "platform/cwnd.h"

class TDialogItem;
class TWindowsDialog;

// The control-window styles the rectangle forms preset.
inline constexpr platform::DWORD kChildVisible = 0x50000000;

class TMacControl : public platform::CWnd {
public:
  // The rectangle form: left, top, width and height in the parent's client pixels.
  TMacControl(platform::CWnd* parent, TDialogItem* item, uint16_t id, const char* title, int16_t left, int16_t top,
              int16_t width, int16_t height, platform::DWORD style);
  // The template form: takes over the parent's control with the id (raises the memory failure when there is none).
  TMacControl(platform::CWnd* parent, uint16_t id, TDialogItem* item);
  ~TMacControl() override;

  // The program's class id of the control (0 for the statics, which have none).
  virtual int16_t GetClassId() const = 0;
  bool IsMemberClass(int16_t id) const { return id != 0 && id == GetClassId(); }
  void SetStyle(platform::DWORD style) { fStyle = style; }
  platform::DWORD Style() const { return fStyle; }
  // Creates the window; null when it was refused.
  TMacControl* Create();
  TDialogItem* GetItem() const { return fItem; }
  void UnlinkItem() { fItem = nullptr; }
  uint16_t Id() const { return fId; }
  platform::RECT& Bounds() { return fBounds; }
  // The parent when it is a dialog window, else null.
  TWindowsDialog* DialogWindow() const;

  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

protected:
  virtual const char* WindowClassName() const = 0;
  // The statics are freed by their owners; every other control frees itself when its window is gone.
  virtual bool FreesItselfWhenDestroyed() const { return true; }
  // A reflected WM_COMMAND notification; true when handled.
  virtual bool OnReflectedCommand(platform::UINT /*code*/) { return false; }
  // A reflected scroll notification; true when handled.
  virtual bool OnReflectedScroll(platform::UINT /*code*/, platform::UINT /*position*/) { return false; }
  int OnCreate(platform::CREATESTRUCT* cs) override;
  void OnDestroy() override;
  void PostNcDestroy() override;
  // The default mouse-down with gDialogBusy set (radio, push button, grid).
  void BusyMouseDown();
  // A click of a check box or radio button: the item's next value, then the item hit.
  void ToggleAndReportHit();
  void ReportHit();

  std::string fTitle;
  platform::CWnd* fParent = nullptr;
  platform::DWORD fStyle = kChildVisible;
  uint16_t fId = 0xFFFF;
  TDialogItem* fItem = nullptr;
  platform::RECT fBounds{0, 0, 0, 0};

private:
  void RouteDraw(platform::DRAWITEMSTRUCT* draw);
  bool fFreeing = false;
};

class TMacStatic : public TMacControl {
public:
  TMacStatic(platform::CWnd* parent, TDialogItem* item, const char* title, int16_t left, int16_t top, int16_t width,
             int16_t height);
  TMacStatic(platform::CWnd* parent, uint16_t id, TDialogItem* item) : TMacControl(parent, id, item) {}
  int16_t GetClassId() const override { return 0; }

protected:
  const char* WindowClassName() const override { return "STATIC"; }
  bool FreesItselfWhenDestroyed() const override { return false; }
  bool OnReflectedCommand(platform::UINT code) override;
};

// A static owned by an item that is not its item (a label or a units text beside another control).
class TDummyStatic : public TMacStatic {
public:
  TDummyStatic(platform::CWnd* parent, TDialogItem* owner, const char* title, int16_t left, int16_t top,
               int16_t width, int16_t height);
  TDummyStatic(platform::CWnd* parent, uint16_t id, TDialogItem* owner);
  ~TDummyStatic() override;
  TDialogItem* Owner() const { return fOwner; }

protected:
  bool OnReflectedCommand(platform::UINT code) override;

private:
  TDialogItem* fOwner;
};

// The label of a field: a click focuses the field (its buddy) and selects its text.
class TLabelStatic : public TDummyStatic {
public:
  static constexpr int16_t kLabelCursor = 1015;
  TLabelStatic(platform::CWnd* parent, TDialogItem* owner, uint16_t buddy, const char* title, int16_t left,
               int16_t top, int16_t width, int16_t height);
  TLabelStatic(platform::CWnd* parent, uint16_t buddy, uint16_t id, TDialogItem* owner);
  void SetBuddy(uint16_t buddy) { fBuddy = buddy; }
  uint16_t Buddy() const { return fBuddy; }

protected:
  bool OnReflectedCommand(platform::UINT code) override;
  platform::BOOL OnSetCursor(platform::CWnd* window, platform::UINT hitTest, platform::UINT message) override;

private:
  uint16_t fBuddy;
};

class TMacRadio : public TMacControl {
public:
  TMacRadio(platform::CWnd* parent, TDialogItem* item, uint16_t id, const char* title, int16_t left, int16_t top,
            int16_t width, int16_t height)
      : TMacControl(parent, item, id, title, left, top, width, height, kChildVisible | platform::BS_RADIOBUTTON) {}
  TMacRadio(platform::CWnd* parent, uint16_t id, TDialogItem* item) : TMacControl(parent, id, item) {}
  int16_t GetClassId() const override { return 315; }

protected:
  const char* WindowClassName() const override { return "BUTTON"; }
  bool OnReflectedCommand(platform::UINT code) override;
  void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
};

class TMacCheckBox : public TMacControl {
public:
  TMacCheckBox(platform::CWnd* parent, TDialogItem* item, uint16_t id, const char* title, int16_t left, int16_t top,
               int16_t width, int16_t height)
      : TMacControl(parent, item, id, title, left, top, width, height, kChildVisible | platform::BS_CHECKBOX) {}
  TMacCheckBox(platform::CWnd* parent, uint16_t id, TDialogItem* item) : TMacControl(parent, id, item) {}
  int16_t GetClassId() const override { return 316; }

protected:
  const char* WindowClassName() const override { return "BUTTON"; }
  bool OnReflectedCommand(platform::UINT code) override;
};

class TMacButton : public TMacControl {
public:
  TMacButton(platform::CWnd* parent, TDialogItem* item, uint16_t id, const char* title, int16_t left, int16_t top,
             int16_t width, int16_t height, bool isDefault)
      : TMacControl(parent, item, id, title, left, top, width, height,
                    kChildVisible | (isDefault ? platform::BS_DEFPUSHBUTTON : platform::BS_PUSHBUTTON)) {}
  TMacButton(platform::CWnd* parent, uint16_t id, TDialogItem* item) : TMacControl(parent, id, item) {}
  int16_t GetClassId() const override { return 313; }

protected:
  const char* WindowClassName() const override { return "BUTTON"; }
  bool OnReflectedCommand(platform::UINT code) override;
  void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
};

class TMacCluster : public TMacControl {
public:
  TMacCluster(platform::CWnd* parent, TDialogItem* item, uint16_t id, const char* title, int16_t left, int16_t top,
              int16_t width, int16_t height)
      : TMacControl(parent, item, id, title, left, top, width, height, kChildVisible | platform::BS_GROUPBOX) {}
  TMacCluster(platform::CWnd* parent, uint16_t id, TDialogItem* item) : TMacControl(parent, id, item) {}
  int16_t GetClassId() const override { return 308; }

protected:
  const char* WindowClassName() const override { return "BUTTON"; }
};

class TMacCombobox : public TMacControl {
public:
  TMacCombobox(platform::CWnd* parent, TDialogItem* item, uint16_t id, int16_t left, int16_t top, int16_t width,
               int16_t height, platform::DWORD style)
      : TMacControl(parent, item, id, "", left, top, width, height, style) {}
  TMacCombobox(platform::CWnd* parent, uint16_t id, TDialogItem* item) : TMacControl(parent, id, item) {}
  int16_t GetClassId() const override { return 311; }

protected:
  const char* WindowClassName() const override { return "COMBOBOX"; }
  bool OnReflectedCommand(platform::UINT code) override;
};

// What the slider control asks of its item (the slider item implements it).
class TSliderTarget {
public:
  virtual ~TSliderTarget() = default;
  virtual void SetValueFromPosition(int32_t position) = 0;
  virtual void CommitValue() = 0;
  virtual void TrackPosition(int32_t position) = 0;
};

class TMacSlider : public TMacControl {
public:
  TMacSlider(platform::CWnd* parent, TDialogItem* item, uint16_t id, int16_t left, int16_t top, int16_t width,
             int16_t height, bool horizontal)
      : TMacControl(parent, item, id, "", left, top, width, height, kChildVisible | (horizontal ? 0u : 0x2u)) {}
  TMacSlider(platform::CWnd* parent, uint16_t id, TDialogItem* item) : TMacControl(parent, id, item) {}
  int16_t GetClassId() const override { return 309; }

protected:
  const char* WindowClassName() const override { return "msctls_trackbar32"; }
  bool OnReflectedScroll(platform::UINT code, platform::UINT position) override;
  void OnKillFocus(platform::CWnd* newFocus) override;

private:
  TSliderTarget* Target() const;
  void CommitPosition(TSliderTarget* target);
};

class TGridView : public TMacControl {
public:
  TGridView(platform::CWnd* parent, TDialogItem* item, uint16_t id, int16_t left, int16_t top, int16_t width,
            int16_t height)
      : TMacControl(parent, item, id, "", left, top, width, height, kChildVisible) {}
  TGridView(platform::CWnd* parent, uint16_t id, TDialogItem* item) : TMacControl(parent, id, item) {}
  int16_t GetClassId() const override { return 312; }

protected:
  const char* WindowClassName() const override { return "LISTBOX"; }
  void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
  platform::BOOL OnEraseBkgnd(platform::HDC dc) override;
};
