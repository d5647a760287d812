// The grid's cell field: a plain number field bound to the computed property
// of the current cell (its attribute code is the cell code), whose edit
// window is a child of the grid's list box. A single blank is accepted as it
// stands; the table code names the grid's table in the field's change requests.
#pragma once

#include "TNumberField.h"

class TGridCellField : public TPlainNumberField {
  ZN_CLASS_ID(TPlainNumberField, 541)

public:
  static constexpr uint16_t kEditId = 1301;

  // Made by the grid with its list box as the parent window and no item record.
  void IGridCellField(platform::CWnd* parent, uint32_t code);
  void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void AttachControl(platform::CWnd*, uint16_t, TItemCursor&) override {}
  void CreateWindow() override { CreateControlWindow(); }
  void Resize(int16_t, int16_t) override {}
  // The first dialog window above the list box (the one found when the field was made while the windows
  // are being destroyed, when the parents no longer answer).
  platform::CWnd* GetDialogWindow() const override;
  int16_t Validate() override;
  int16_t GetLinkedCode(uint32_t* code) override {
    *code = fTableCode;
    return 1;
  }
  void SetLinkedCode(uint32_t code) override { fTableCode = code; }
  uint32_t LinkedCode() override { return fTableCode; }

  uint32_t fTableCode = 0;
  platform::CWnd* fParentWindow = nullptr;

private:
  platform::CWnd* FindDialogWindow() const;
  platform::CWnd* fHostDialog = nullptr;
};
