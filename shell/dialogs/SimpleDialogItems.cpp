#include "SimpleDialogItems.h"

#include "DialogFlags.h"
#include "ItemControl.h"
#include "TMacControl.h"
#include "ZNException.h"

namespace {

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

void TStaticTextItem::CreateControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  MakeControlFromRecord(dialog, cursor, [&](const TItemRecord& record, const ZN_CRect& pixels) {
    MakeSimpleControl<TMacStatic>(*this, dialog, record, pixels);
  });
}

void TStaticTextItem::AttachControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  AttachSimpleControl<TMacStatic>(*this, dialog, cursor, true);
}

void TPopupItem::IPopupItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  fTitle = Str255();
  Init(dialog, identifier, cursor);
  fPropertyKind = 11;
}

void TPopupItem::CreateControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  MakeControlFromRecord(dialog, cursor, [&](const TItemRecord& record, const ZN_CRect& pixels) {
    auto* control = new TMacCombobox(dialog, this, record.controlId, pixels.left, pixels.top,
                                     static_cast<int16_t>(pixels.right - pixels.left),
                                     static_cast<int16_t>(pixels.bottom - pixels.top), record.style);
    control->SetStyle(record.style);
    fTitle = record.title;
    SetControl(control);
    control->Create();
  });
}

void TPopupItem::AttachControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  TItemCursor title = cursor;
  AttachSimpleControl<TMacCombobox>(*this, dialog, cursor, false);
  fTitle = ReadItemRecord(title).title;
}

void TPopupItem::Redisplay() { ReapplyEnabled(); }

void TRadioItem::IRadioItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  Init(dialog, identifier, cursor);
  fPropertyKind = 1002;
}

void TRadioItem::CreateControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  MakeControlFromRecord(dialog, cursor, [&](const TItemRecord& record, const ZN_CRect& pixels) {
    MakeSimpleControl<TMacRadio>(*this, dialog, record, pixels);
  });
}

void TRadioItem::AttachControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  AttachSimpleControl<TMacRadio>(*this, dialog, cursor, true);
}

void TRadioItem::Redisplay() {
  if (fValue == 1 || fValue == 2) SetCheckState(*this, 1);
  else if (fValue == 0 || fValue == 3) SetCheckState(*this, 0);
  ReapplyEnabled();
}

void TCheckBoxItem::ICheckBoxItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  Init(dialog, identifier, cursor);
  fPropertyKind = 1001;
}

void TCheckBoxItem::CreateControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  MakeControlFromRecord(dialog, cursor, [&](const TItemRecord& record, const ZN_CRect& pixels) {
    MakeSimpleControl<TMacCheckBox>(*this, dialog, record, pixels);
  });
}

void TCheckBoxItem::AttachControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  AttachSimpleControl<TMacCheckBox>(*this, dialog, cursor, true);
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

void TButtonItem::CreateControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  MakeControlFromRecord(dialog, cursor, [&](const TItemRecord& record, const ZN_CRect& pixels) {
    MakeSimpleControl<TMacButton>(*this, dialog, record, pixels, false);
  });
}

void TButtonItem::AttachControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  AttachSimpleControl<TMacButton>(*this, dialog, cursor, false);
}

void TButtonItem::Resize(int16_t dx, int16_t) {
  if (!fGrowsHorizontally || fControl == nullptr || fControl->GetSafeHwnd() == nullptr) return;
  const platform::RECT& b = fControl->Bounds();
  fControl->MoveWindow(b.left, b.top, b.right + dx - b.left, b.bottom - b.top, platform::TRUE);
}

void TButtonItem::Redisplay() { ReapplyEnabled(); }

void TObjectButtonItem::IObjectButtonItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  IButtonItem(dialog, identifier, cursor);
  fPropertyKind = 1013;
}

void TClusterItem::IClusterItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  Init(dialog, identifier, cursor);
  fPropertyKind = 0;
  fGrowsVertically = fSelector;
}

void TClusterItem::CreateControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  MakeControlFromRecord(dialog, cursor, [&](const TItemRecord& record, const ZN_CRect& pixels) {
    MakeSimpleControl<TMacCluster>(*this, dialog, record, pixels);
  });
}

void TClusterItem::AttachControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  AttachSimpleControl<TMacCluster>(*this, dialog, cursor, true);
}
