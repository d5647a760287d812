// The items of typed entries. TEditTextItem shows a text in an edit control,
// or in a static text when its record does not ask for an editable control;
// it is made only as the base of TTextFieldItem, which adds an optional label
// before the field, the loading of one text from several edited objects
// (equal texts show, differing ones give an empty field) and the changed-text
// query. TIntegerFieldItem takes a whole-number entry checked against the
// minimum and maximum of its "fltr" entry.
#pragma once

#include "TDialogItem.h"

class TLabelStatic;

// Entry error numbers of Validate.
inline constexpr int16_t kEntryOK = 0, kEntryEmpty = 1, kEntryBelowMinimum = 2, kEntryAboveMaximum = 3,
                         kEntryNotNumber = 4;

class TEditTextItem : public TDialogItem {
  ZN_CLASS_ID(TDialogItem, 305)

public:
  // Style bit of the record's first byte that asks for an editable control.
  static constexpr uint32_t kEditableStyle = 2;

  void IEditTextItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void CreateWindow() override { CreateControlWindow(); }
  void Show(int16_t shown) override { ShowControl(shown); }
  void Resize(int16_t dx, int16_t dy) override { ResizeControl(dx, dy, false); }
  void GrowBy(ZN_CPoint growth) override { GrowStoredBounds(growth, false); }
  void AfterResize() override;
  void Redisplay() override;
  void DisableControl() override { DisableControlWindow(); }
  void GetText(Str255& text) override { GetControlText(text); }
  void SetText(const Str255& text, bool show) override;
  virtual void SelectAll();

  Str255 fCaption;
  Str255 fText;
  int16_t fStatic = 0;
};

class TTextFieldItem : public TEditTextItem {
  ZN_CLASS_ID(TEditTextItem, 490)

public:
  ~TTextFieldItem() override;
  void ITextFieldItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void CreateWindow() override;
  void ForgetControl(platform::CWnd* window) override;
  void Show(int16_t shown) override;
  void SetEnabled(int16_t enabled, int16_t unused) override;
  int16_t Validate() override;

  virtual void Clear();
  virtual void MergeText(const Str255& text);
  virtual void ShowState(int16_t enabled, bool redraw);
  virtual int16_t AcceptsAnyEntry() { return 0; }
  // The entry when it counts as a change of the loaded text: 1 and the text in `out`.
  virtual int16_t GetChangedText(Str255& out);
  virtual int16_t EmptyEntryError() { return kEntryOK; }
  virtual int16_t GetLinkedCode(uint32_t* /*code*/) { return 0; }
  virtual void SetLinkedCode(uint32_t /*code*/) {}
  virtual uint32_t LinkedCode() { return FourCCBlank(); }

  // The text an invalid entry is replaced by (number fields keep their own shown text).
  virtual const Str255& LastAcceptedText() const { return fLoadedText; }
  TLabelStatic* Label() const { return fLabel; }

  int16_t fFirstLoad = 0;
  Str255 fLoadedText;
  int16_t fFieldEditable = 0;
  int16_t fLabelControlId = -1;
  Str255 fLabelTitle;
  int16_t fLabelTitlePending = 1;

protected:
  static uint32_t FourCCBlank();
  void SetBuddy();
  // The enabled state, the label's pending title and the dimming of ShowState.
  void ShowEnabledState(int16_t enabled, bool redraw);

private:
  TLabelStatic* fLabel = nullptr;
};

class TIntegerFieldItem : public TTextFieldItem {
  ZN_CLASS_ID(TTextFieldItem, 491)

public:
  void IIntegerFieldItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void ReadData(TItemCursor& cursor) override;
  int16_t Validate() override;

  // The entry as a whole number; false when the text is not one (a sign, digits, blanks around).
  bool ParseEntry(int32_t* value);
  virtual int32_t GetInteger();
  // Merges the value as decimal text (the real value, even outside the range).
  virtual void SetInteger(int32_t value);
  virtual int16_t GetChangedInteger(int32_t* out);
  virtual void ShowInteger(int32_t value, bool redraw);

  int32_t fMinimum = -2147483647;
  int32_t fMaximum = 2147483647;
};

// Whether the text is a whole number in 32 bits (a sign and digits, blanks around); the value in *value.
bool ParseWholeNumber(const char* text, int32_t* value);
