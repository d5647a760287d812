// The simple dialog items, each driving one standard control window: static
// text, pop-up (combo box), radio button, check box, push buttons (two
// property kinds) and cluster (group box). Check boxes and radio buttons hold
// 0 (off), 1 (on) and 2 (mixed); 3 counts as off.
#pragma once

#include "TDialogItem.h"

class TStaticTextItem : public TDialogItem {
  ZN_CLASS_ID(TDialogItem, 304)

public:
  void IStaticTextItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void CreateWindow() override { CreateControlWindow(); }
  void Show(int16_t shown) override { ShowControl(shown); }
  void Resize(int16_t dx, int16_t dy) override { ResizeControl(dx, dy, false); }
  void GrowBy(ZN_CPoint growth) override { GrowStoredBounds(growth, false); }
  void DisableControl() override { DisableControlWindow(); }
  void GetText(Str255& text) override { GetControlText(text); }
  void SetText(const Str255& text, bool) override { SetControlText(text); }
};

class TPopupItem : public TDialogItem {
  ZN_CLASS_ID(TDialogItem, 298)

public:
  void IPopupItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void CreateWindow() override { CreateControlWindow(); }
  void Show(int16_t shown) override { ShowControl(shown); }
  void Resize(int16_t dx, int16_t dy) override { ResizeControl(dx, dy, false); }
  void GrowBy(ZN_CPoint growth) override { GrowStoredBounds(growth, false); }
  void Redisplay() override;
  void DisableControl() override { DisableControlWindow(); }
  void GetText(Str255& text) override { GetControlText(text); }
  void SetText(const Str255& text, bool) override { SetControlText(text); }

  Str255 fTitle;
};

class TRadioItem : public TDialogItem {
  ZN_CLASS_ID(TDialogItem, 301)

public:
  void IRadioItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void CreateWindow() override { CreateControlWindow(); }
  void Show(int16_t shown) override { ShowControl(shown); }
  void Resize(int16_t, int16_t) override {}
  void GrowBy(ZN_CPoint growth) override { GrowStoredBounds(growth, false); }
  void Redisplay() override;
};

class TCheckBoxItem : public TDialogItem {
  ZN_CLASS_ID(TDialogItem, 300)

public:
  void ICheckBoxItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void CreateWindow() override { CreateControlWindow(); }
  void Show(int16_t shown) override { ShowControl(shown); }
  void Resize(int16_t dx, int16_t dy) override { ResizeControl(dx, dy, false); }
  void GrowBy(ZN_CPoint growth) override { GrowStoredBounds(growth, false); }
  void Redisplay() override;
};

class TButtonItem : public TDialogItem {
  ZN_CLASS_ID(TDialogItem, 303)

public:
  void IButtonItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void CreateWindow() override { CreateControlWindow(); }
  void Show(int16_t shown) override { ShowControl(shown); }
  // The width grows from the bounds stored in the control.
  void Resize(int16_t dx, int16_t dy) override;
  void GrowBy(ZN_CPoint growth) override { GrowStoredBounds(growth, false); }
  void Redisplay() override;
  void DisableControl() override { DisableControlWindow(); }
};

class TObjectButtonItem : public TButtonItem {
  ZN_CLASS_ID(TButtonItem, 494)

public:
  void IObjectButtonItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
};

class TClusterItem : public TDialogItem {
  ZN_CLASS_ID(TDialogItem, 299)

public:
  void IClusterItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void CreateWindow() override { CreateControlWindow(); }
  void Show(int16_t shown) override { ShowControl(shown); }
  void Resize(int16_t dx, int16_t dy) override { ResizeControl(dx, dy, fGrowsVertically != 0); }
  void GrowBy(ZN_CPoint growth) override { GrowStoredBounds(growth, fGrowsVertically != 0); }

  int16_t fGrowsVertically = 0;
};
