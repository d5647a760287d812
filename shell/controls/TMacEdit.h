// The edit control of the text-entry items. It decides when the entry is
// checked: when the field loses the focus, and when the user ends the entry
// with Return (the key-up that follows the dialog's IDOK). The check is the
// item's (Validate), reporting a bad entry the dialog object's
// (ReportItemError); gReportingItemError keeps it to one alert at a time.
#pragma once

#include "TMacControl.h"

class TMacDialog;

class TMacEdit : public TMacControl {
public:
  TMacEdit(platform::CWnd* parent, TDialogItem* item, uint16_t id, const char* title, int16_t left, int16_t top,
           int16_t width, int16_t height)
      : TMacControl(parent, item, id, title, left, top, width, height, kChildVisible) {}
  TMacEdit(platform::CWnd* parent, uint16_t id, TDialogItem* item) : TMacControl(parent, id, item) {}
  int16_t GetClassId() const override { return 310; }
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

  int16_t fHasFocus = 0;
  int16_t fSelectionEnd = 0;
  int16_t fSelectionStart = 0;

protected:
  const char* WindowClassName() const override { return "EDIT"; }
  void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
  void OnSetFocus(platform::CWnd* oldFocus) override;
  void OnKillFocus(platform::CWnd* newFocus) override;
  void OnKeyUp(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;

private:
  TMacDialog* MacDialog() const;
  // The invalid entry's alert, unless one is already showing.
  void ReportError(TMacDialog* dialog, int16_t error);
  void NoteCommitting(TMacDialog* dialog);
  platform::LRESULT OnHitTest(platform::LPARAM lParam);
};
