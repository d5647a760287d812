// The edit window of the grid's cell field, a child of the grid's list box:
// Tab, the arrows at the ends of the text, Up, Down and Return commit the
// entry and move to another cell; an invalid entry is reported once and the
// cell stays. While armed, losing the focus commits the entry too.
#pragma once

#include "TMacEdit.h"

class TGridItem;

class TGridEdit : public TMacEdit {
public:
  TGridEdit(platform::CWnd* parent, TDialogItem* item);
  // Validates and applies the entry; false when it was invalid (the error is shown once).
  bool Commit(TGridItem* grid, int16_t fromKeyUp);
  void SetArmed(int16_t armed) { fArmed = armed; }
  int16_t IsArmed() const { return fArmed; }
  // The grid whose list box holds the edit window.
  TGridItem* Grid() const;

protected:
  int OnCreate(platform::CREATESTRUCT* cs) override;
  void OnKeyDown(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;
  void OnKeyUp(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;
  void OnSetFocus(platform::CWnd* oldFocus) override;
  void OnKillFocus(platform::CWnd* newFocus) override;
  // The field leaves the dialog window's items with its window (the window is the list box's child).
  void OnDestroy() override;

private:
  bool WholeTextSelected();
  int16_t fArmed = 1;
};
