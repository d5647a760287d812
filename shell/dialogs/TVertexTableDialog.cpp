/*
 * Ties the vertex dialog's three mode buttons to the grid's coordinate list and keeps a cached
 * grid pointer in step with the dialog's groups. FindGrid looks the grid up by kGridCode only
 * while the cache is null. RemoveGroup, ShowDefaultGroup and ForgetGrid clear the cache, and
 * ShowGroup reapplies the current mode once a newly shown group brings the grid back. A mode
 * change first commits the current entry, then sets the grid's list code and schedules an update,
 * which also clears the grid's objects.
 */
#include "TVertexTableDialog.h"

#include "TGridCellField.h"
#include "TGridItem.h"
#include "TWindowsDialog.h"

namespace {

struct VertexMode {
  uint32_t button, listCode;
};
// The index is the mode, so a hit on "mpWO" gives mode 1 and the grid gets list code "ppLV".
constexpr VertexMode kVertexModes[] = {
    {FourCC("mpSH"), FourCC("hpLV")}, {FourCC("mpWO"), FourCC("ppLV")}, {FourCC("mpSE"), FourCC("lpLV")}};

// The mode of a choice button, or -1.
int32_t ModeOfButton(uint32_t code) {
  // A linear search over the three entries; any other code gives -1, which callers take as "not a
  // mode button".
  for (int32_t mode = 0; mode < 3; ++mode)
    if (kVertexModes[mode].button == code) return mode;
  return -1;
}

// Hits on these four codes leave the mode alone but mark the grid for redraw before the base
// dialog handles them.
bool IsCurveChoice(uint32_t code) {
  return code == FourCC("_oPn") || code == FourCC("_cLd") || code == FourCC("carS") || code == FourCC("polS");
}

// A bare list code ("..LV") in the cell field, before a cell was placed.
bool IsBareListCode(uint32_t code) { return (code >> 16) == (FourCC("xxLV") >> 16); }

}  // namespace

void TVertexTableDialog::IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record) {
  fGrid = nullptr;
  TFloatDialog::IMacDialog(document, flag, record);
  fMode = 1;
}

TGridItem* TVertexTableDialog::FindGrid() {
  if (fGrid == nullptr) fGrid = dynamic_cast<TGridItem*>(FindItem(kGridCode));
  return fGrid;
}

void TVertexTableDialog::ForgetGrid(TGridItem* grid) {
  if (fGrid == grid) fGrid = nullptr;
}

int16_t TVertexTableDialog::DoItemHit(TDialogItem* item) {
  if (item == nullptr) return 0;
  // Mode buttons are handled entirely here and the base never sees their hits; only a hit that
  // leaves the button's value at 1 switches the mode.
  if (const int32_t mode = ModeOfButton(item->fIdentifier); mode >= 0) {
    if (item->fValue == 1) SetMode(mode);
    return 0;
  }
  if (IsCurveChoice(item->fIdentifier)) {
    if (TGridItem* grid = FindGrid()) grid->MarkForRedraw();
  }
  return TFloatDialog::DoItemHit(item);
}

void TVertexTableDialog::SetMode(int32_t mode) {
  // A zero from CommitCurrentItem means the entry was refused, so the mode and the grid stay as
  // they were.
  if (CommitCurrentItem(1) == 0) return;
  fMode = mode;
  if (TGridItem* grid = FindGrid()) grid->SetListCode(kVertexModes[mode].listCode);
  ScheduleUpdate(0);
}

void TVertexTableDialog::DismissIfBlank() {
  if (fGrid != nullptr) fGrid->ClearObjects();
}

void TVertexTableDialog::ScheduleUpdate(int16_t full) {
  TFloatDialog::ScheduleUpdate(full);
  if (fGrid != nullptr) fGrid->ClearObjects();
}

void TVertexTableDialog::LoadItemValue(TDialogItem* item, bool redraw) {
  if (item == nullptr) return;
  if (const int32_t mode = ModeOfButton(item->fIdentifier); mode >= 0) {
    // Mode buttons are enabled only while at least one object is edited, and only the button of
    // fMode gets state 1.
    const int16_t enabled = EditedObjects() != nullptr && EditedObjects()->GetSize() > 0 ? 1 : 0;
    item->SetState(mode == fMode ? 1 : 0, enabled, redraw);
    return;
  }
  // Items whose code shares its upper 16 bits with FourCC("xxLV") are not loaded at all.
  if (IsBareListCode(item->fIdentifier)) return;
  TFloatDialog::LoadItemValue(item, redraw);
}

void TVertexTableDialog::RemoveGroup(TDialogItem* item) {
  // The grid is unlinked from the real window and the cache is cleared before deletion, so no
  // later lookup reaches the freed grid.
  if (item != nullptr && item == fGrid) {
    if (fRealWindow != nullptr) fRealWindow->RemoveItem(fGrid);
    TGridItem* grid = fGrid;
    fGrid = nullptr;
    delete grid;
  }
  TFloatDialog::RemoveGroup(item);
}

int16_t TVertexTableDialog::ShowGroup(int16_t n, int16_t show) {
  const int16_t present = TFloatDialog::ShowGroup(n, show);
  // The mode is reapplied only when a shown group yields a grid that was not cached before, which
  // pushes the list code into the new grid.
  if (show && fGrid == nullptr && present && FindGrid() != nullptr) SetMode(fMode);
  return present;
}

void TVertexTableDialog::ShowDefaultGroup(int16_t n) {
  fGrid = nullptr;
  TFloatDialog::ShowDefaultGroup(n);
}

void TVertexTableDialog::ShowStateChanged(bool shown) {
  TFloatDialog::ShowStateChanged(shown);
  if (fGrid != nullptr) fGrid->Activate(shown ? 1 : 0);
}

bool TVertexTableDialog::IsGridCellField(TDialogItem* item) {
  return fGrid != nullptr && fGrid->Editor() != nullptr && item == fGrid->Editor();
}
