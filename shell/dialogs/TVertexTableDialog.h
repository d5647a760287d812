// The vertex table dialog (window template 10200): the vertex table of the
// selected polygon, curved polygon or curved slot in the grid "pptb", with
// three choice buttons for the coordinate list the grid shows (mode 0 "mpSH"
// "hpLV", 1 "mpWO" "ppLV", 2 "mpSE" "lpLV"). The grid lives in the dialog's
// expandable part, so the dialog finds it lazily and forgets it when it goes.
#pragma once

#include "TTemplateDialogKinds.h"

class TGridItem;

class TVertexTableDialog : public TFloatDialog {
  ZN_CLASS_ID(TFloatDialog, 543)

public:
  static constexpr uint32_t kGridCode = FourCC("pptb");

  void IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record) override;
  int16_t DoItemHit(TDialogItem* item) override;
  void DismissIfBlank() override;
  void ScheduleUpdate(int16_t full) override;
  void LoadItemValue(TDialogItem* item, bool redraw) override;
  void RemoveGroup(TDialogItem* item) override;
  int16_t ShowGroup(int16_t n, int16_t show) override;
  void ShowDefaultGroup(int16_t n) override;
  void ShowStateChanged(bool shown) override;

  virtual bool IsGridCellField(TDialogItem* item);
  // Commits the current entry, then shows the mode's coordinate list; refused while the entry is invalid.
  virtual void SetMode(int32_t mode);

  void ForgetGrid(TGridItem* grid);
  TGridItem* Grid() const { return fGrid; }
  int32_t Mode() const { return fMode; }

  int32_t fMode = 1;

private:
  TGridItem* FindGrid();
  TGridItem* fGrid = nullptr;
};
