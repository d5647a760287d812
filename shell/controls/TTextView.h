// A view that edits text in place through one edit control of its own: a
// plain edit (KNTEdit) or a rich edit (ZNRichEditCntrl). It decides at every
// call which kind it holds by the control's run-time class; without a
// control every operation does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "KNTEdit.h"
#include "TView.h"
#include "TextStyle.h"

class ZNRichEditCntrl;

class TTextView : public TView {
public:
  // Stores the rectangle as the owner's first pair, clears the rest, then IView.
  void ITextView(TShellDocument* document, TView* superView, LongPoint& location, LongPoint& size,
                 int32_t hDeterminer, int32_t vDeterminer, const ZN_CRect& rect);

  bool Focus() override;
  void Draw(const ZN_CRect& rect) override;
  bool IsShown() const override;

  // Makes the control of the run-time class (KNTEdit or ZNRichEditCntrl) and sets it up from the request.
  virtual void CreateEditControl(const platform::CRuntimeClass* kind, const TEditCreationRequest& request);
  virtual bool CreateEditWindow();
  virtual void SetText(const std::string& text);
  virtual std::string GetText() const;
  virtual void DestroyEditControl();

  bool HasEditWindow() const;
  bool IsPlainEdit() const;
  bool IsRichEdit() const;
  void Cut();
  void Copy();
  void Clear();
  void Undo();
  void Paste();
  // Selects the whole text.
  void SelectStart();
  int32_t GetTextLength() const;
  void GetTextStyle(TextStyle& style) const { style = fTextStyle; }
  void SetTextStyle(const TextStyle& style) { fTextStyle = style; }
  bool IsFontDialogOpen() const { return fFontDialogOpen != 0; }
  void SetFontDialogOpen(bool open) { fFontDialogOpen = open ? 1 : 0; }
  void GetEditRect(ZN_CRect& rect) const;
  void SetEditRect(const ZN_CRect& rect);
  void SetEditFont(platform::HFONT font);
  platform::LRESULT SendToEdit(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  void ActivateEdit();
  void FocusWrappedControl();
  // A rich edit's font dialog, started from the selection's format: the choice
  // becomes the control's format, and the view's style takes its face, size
  // and colour (weight and slant stay). Answers whether a font was chosen.
  bool ChooseFont();
  platform::CTextControl* GetEditControl() const { return fEditControl; }

  platform::CTextControl* fEditControl = nullptr;
  TextStyle fTextStyle;
  int32_t fOwnerValues[2][2] = {{0, 0}, {0, 0}};
  std::string fText;
  int16_t fTextGiven = 0;
  int32_t fFontDialogOpen = 0;

private:
  KNTEdit* PlainEdit() const;
  ZNRichEditCntrl* RichEdit() const;
};
