// The simple dialog items, each driving one standard control window: static
// text, pop-up (combo box), radio button, check box, push buttons (two
// property kinds) and cluster (group box). Check boxes and radio buttons hold
// 0 (off), 1 (on) and 2 (mixed); 3 counts as off.
#pragma once

#include "ItemControl.h"
#include "TDialogItem.h"

// What every simple item does with its one control window of class `Control`:
// made from the item record or taken over from the dialog template (a refused
// take-over leaves no control when `kTolerantAttach`, else it fails), created,
// shown, and resized and grown with the dialog (vertically only when
// GrowsVertically answers so).
template <class Control, bool kTolerantAttach = true>
class TSimpleControlItem : public TDialogItem {
public:
  void CreateControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) override {
    MakeControlFromRecord(dialog, cursor, [&](const TItemRecord& record, const ZN_CRect& pixels) {
      MakeSimpleControl<Control>(*this, dialog, record, pixels);
    });
  }
  void AttachControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) override {
    AttachSimpleControl<Control>(*this, dialog, cursor, kTolerantAttach);
  }
  void CreateWindow() override { CreateControlWindow(); }
  void Show(int16_t shown) override { ShowControl(shown); }
  void Resize(int16_t dx, int16_t dy) override { ResizeControl(dx, dy, GrowsVertically()); }
  void GrowBy(ZN_CPoint growth) override { GrowStoredBounds(growth, GrowsVertically()); }

protected:
  virtual bool GrowsVertically() const { return false; }
};

class TStaticTextItem : public TSimpleControlItem<TMacStatic> {
  ZN_CLASS_ID(TDialogItem, 304)

public:
  void IStaticTextItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void DisableControl() override { DisableControlWindow(); }
  void GetText(Str255& text) override { GetControlText(text); }
  void SetText(const Str255& text, bool) override { SetControlText(text); }
};

class TPopupItem : public TSimpleControlItem<TMacCombobox, false> {
  ZN_CLASS_ID(TDialogItem, 298)

public:
  void IPopupItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  // The combo box keeps the record's title as the item's.
  void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void Redisplay() override;
  void DisableControl() override { DisableControlWindow(); }
  void GetText(Str255& text) override { GetControlText(text); }
  void SetText(const Str255& text, bool) override { SetControlText(text); }

  Str255 fTitle;
};

class TRadioItem : public TSimpleControlItem<TMacRadio> {
  ZN_CLASS_ID(TDialogItem, 301)

public:
  void IRadioItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  // A radio button keeps its size when the dialog grows.
  void Resize(int16_t, int16_t) override {}
  void Redisplay() override;
};

class TCheckBoxItem : public TSimpleControlItem<TMacCheckBox> {
  ZN_CLASS_ID(TDialogItem, 300)

public:
  void ICheckBoxItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void Redisplay() override;
};

class TButtonItem : public TSimpleControlItem<TMacButton, false> {
  ZN_CLASS_ID(TDialogItem, 303)

public:
  void IButtonItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  // The width grows from the bounds stored in the control.
  void Resize(int16_t dx, int16_t dy) override;
  void Redisplay() override;
  void DisableControl() override { DisableControlWindow(); }
};

class TObjectButtonItem : public TButtonItem {
  ZN_CLASS_ID(TButtonItem, 494)

public:
  void IObjectButtonItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
};

class TClusterItem : public TSimpleControlItem<TMacCluster> {
  ZN_CLASS_ID(TDialogItem, 299)

public:
  void IClusterItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);

  int16_t fGrowsVertically = 0;

protected:
  bool GrowsVertically() const override { return fGrowsVertically != 0; }
};
