/*
 * Initialises the simple dialog items and redraws their state. Each initialiser runs the common
 * Init on the item record and then sets the item's property kind; Redisplay turns the stored value
 * into the control's check state and applies the enabled state again.
 */
#include "SimpleDialogItems.h"

#include "DialogFlags.h"
#include "ItemControl.h"
#include "TMacControl.h"
#include "ZNException.h"

namespace {

// Items whose control has no window yet, or that have no control at all, are skipped.
void SetCheckState(TDialogItem& item, int check) {
  TMacControl* control = item.GetControl();
  if (control != nullptr && control->GetSafeHwnd() != nullptr)
    control->SendMessage(platform::BM_SETCHECK, static_cast<platform::WPARAM>(check));
}

}  // namespace

void TStaticTextItem::IStaticTextItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  Init(dialog, identifier, cursor);
  fPropertyKind = 13;
}

void TPopupItem::IPopupItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  fTitle = Str255();
  Init(dialog, identifier, cursor);
  fPropertyKind = 11;
}

void TPopupItem::CreateControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  MakeControlFromRecord(dialog, cursor, [&](const TItemRecord& record, const ZN_CRect& pixels) {
    fTitle = record.title;
    MakeSimpleControl<TMacCombobox>(*this, dialog, record, pixels);
  });
}

void TPopupItem::AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) {
  // The base reads the record through `cursor`; the copy lets the same record be read again for
  // the title.
  TItemCursor title = cursor;
  TSimpleControlItem::AttachControl(dialog, format, cursor);
  fTitle = ReadItemRecord(title).title;
}

void TPopupItem::Redisplay() { ReapplyEnabled(); }

void TRadioItem::IRadioItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  Init(dialog, identifier, cursor);
  fPropertyKind = 1002;
}

// Values other than 0 to 3 leave the check as it was.
void TRadioItem::Redisplay() {
  if (fValue == 1 || fValue == 2) SetCheckState(*this, 1);
  else if (fValue == 0 || fValue == 3) SetCheckState(*this, 0);
  ReapplyEnabled();
}

void TCheckBoxItem::ICheckBoxItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  Init(dialog, identifier, cursor);
  fPropertyKind = 1001;
}

void TCheckBoxItem::Redisplay() {
  TDialogBusy busy;
  if (fValue == 0 || fValue == 3) SetCheckState(*this, 0);
  else if (fValue == 1 || fValue == 2) SetCheckState(*this, static_cast<int>(fValue));
  ReapplyEnabled();
}

void TButtonItem::IButtonItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  Init(dialog, identifier, cursor);
  fPropertyKind = 3;
}

void TButtonItem::Resize(int16_t dx, int16_t) {
  // Only the width changes: bounds left 10, right 90 with dx 20 give a width of 100; dy is
  // ignored.
  if (!fGrowsHorizontally || fControl == nullptr || fControl->GetSafeHwnd() == nullptr) return;
  const platform::RECT& b = fControl->Bounds();
  fControl->MoveWindow(b.left, b.top, b.right + dx - b.left, b.bottom - b.top, platform::TRUE);
}

void TButtonItem::Redisplay() { ReapplyEnabled(); }

void TObjectButtonItem::IObjectButtonItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  // The button's initialiser sets property kind 3 first; this overrides it.
  IButtonItem(dialog, identifier, cursor);
  fPropertyKind = 1013;
}

void TClusterItem::IClusterItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  Init(dialog, identifier, cursor);
  fPropertyKind = 0;
  // Whatever fSelector holds after Init decides whether the group box grows vertically.
  fGrowsVertically = fSelector;
}

