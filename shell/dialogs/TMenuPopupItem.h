// The pop-up items that carry their own entries: TListPopupItem fills its
// combo box with the entry texts of its "fltr" entry; TMenuPopupItem adds a
// value per entry, an optional title entry, an optional label, and the
// marking of mixed values: while the edited objects disagree, the title entry
// is shown and selected and the entries of their values are marked with "-".
// Its three kinds differ only in the property kind they answer: a pop-up
// property (18), a setting filled by the objects themselves (19) and a menu
// command (20), whose menu is the number after the entry values.
//
// Entry indexes count the entries without the title entry; while the title
// is shown, the combo box holds each entry one index further down.
#pragma once

#include <string>
#include <vector>

#include "SimpleDialogItems.h"

class TDummyStatic;

class TListPopupItem : public TPopupItem {
  ZN_CLASS_ID(TPopupItem, 636)

public:
  // The longest entry text a "fltr" entry may give.
  static constexpr int kMaxEntryText = 254;

  void IListPopupItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void ReadData(TItemCursor& cursor) override;
  void ControlCreated() override;

  virtual void SelectionChanged() {}
  virtual int16_t GetEntryCount();
  virtual void GetItemText(int16_t n, Str255& text);
  // Appends the text; mark 1 ticks it with "*" (in place of a leading blank).
  virtual void AddEntry(const Str255& text, int16_t mark);
  virtual void ResetEntries();
  // Inserts a non-empty text at the combo-box index.
  virtual void InsertEntry(const Str255& text, int16_t n);

  int16_t fMenuId = 0;
  int16_t fHasValues = 0;
  std::vector<std::string> fEntryTexts;

protected:
  // Reads the entry count and texts of the tail (the count is checked against the resource).
  void ReadEntryTexts(TItemCursor& cursor);
  void ReplaceEntry(int16_t index, const Str255& text);
};

class TMenuPopupItem : public TListPopupItem {
  ZN_CLASS_ID(TListPopupItem, 544)

public:
  static constexpr int16_t kNoValue = -1, kMixedValues = -2;
  static constexpr char kMixedMark = '-', kTickMark = '*', kBlankMark = ' ';
  static constexpr unsigned char kSpecialMark = 0x9F;

  ~TMenuPopupItem() override;
  void IMenuPopupItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void CreateWindow() override;
  void ReadData(TItemCursor& cursor) override;
  void Show(int16_t shown) override;
  void ForgetControl(platform::CWnd* window) override;

  virtual void ShowTitleEntry(int16_t show);
  // Marks the entry of value index n (and, on the first difference, the entry of the common value).
  virtual void MarkEntries(int16_t n);
  virtual void SelectEntry(int16_t n);
  // Removes the marks and the title entry before the objects are asked again.
  virtual void ClearMarks();
  virtual void NoteValueIndex(int16_t n);
  virtual void FinishLoad(int16_t enabled, bool redraw);
  // The chosen entry; true when the user made a choice.
  virtual bool GetChoice(int16_t* n);
  virtual void SelectCommand(int16_t command);
  virtual bool GetCommand(int16_t* command);
  virtual void NoteValue(int16_t value);
  virtual bool GetValue(int16_t* value);
  virtual int16_t ValueOfIndex(int16_t n);
  virtual int16_t IndexOfValue(int16_t value);

  int16_t CurrentChoice() const { return fCurrentChoice; }
  bool TitleShown() const { return fTitleShown != 0; }
  TDummyStatic* LabelWindow() const { return fLabel; }

  int16_t fCurrentChoice = kNoValue;
  int16_t fHasTitle = 0;
  int16_t fTitleShown = 0;
  Str255 fTitleText;
  uint32_t fForeColour = 0;
  uint32_t fBackColour = 0xFFFFFFFF;
  std::vector<int16_t> fEntryValues;
  int16_t fLabelControlId = 0;
  Str255 fLabelText;
  int16_t fLabelTextPending = 1;

protected:
  int16_t TitleOffset() const { return fTitleShown ? 1 : 0; }
  void MarkComboEntry(int16_t index);

private:
  void ReadLabelRecord(platform::CWnd* dialog, TItemCursor& cursor, bool attached);
  TDummyStatic* fLabel = nullptr;
};

class TPopupPropertyItem : public TMenuPopupItem {
  ZN_CLASS_ID(TMenuPopupItem, 548)

public:
  void IPopupPropertyItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
};

class TPopupSettingItem : public TMenuPopupItem {
  ZN_CLASS_ID(TMenuPopupItem, 545)

public:
  void IPopupSettingItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
};

class TPopupCommandItem : public TMenuPopupItem {
  ZN_CLASS_ID(TMenuPopupItem, 547)

public:
  void IPopupCommandItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void ReadData(TItemCursor& cursor) override;
};
