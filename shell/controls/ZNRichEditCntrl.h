// The rich edit control of a text view: one font, size, style, colour and
// paragraph alignment, taken from the host view's text style; losing the
// focus ends the editing in the owner's world view unless the font dialog
// has the focus.
#pragma once

#include <cstdint>
#include <string>

#include "KNTEdit.h"
#include "TextStyle.h"
#include "platform/rich_edit.h"

// What a rich edit tells the world window (its text editing ends).
class TTextEditingOwner {
public:
  virtual ~TTextEditingOwner() = default;
  virtual void EndTextEditing() = 0;
};

// The character format of a text style: colour, the bold, italic and
// underline bits of the face, the face name and the height in twips at
// `pixelsPerInch`.
platform::CHARFORMAT CharFormatOfStyle(const TextStyle& style, int pixelsPerInch);
// Alignment -1 is right, 0 centred, anything else left.
platform::WORD ParagraphAlignment(int16_t alignment);

class ZNRichEditCntrl : public platform::CRichEditCtrl {
  DECLARE_DYNCREATE(ZNRichEditCntrl)

public:
  virtual void SetUp(const TEditCreationRequest& request);
  virtual bool CreateControl();
  void PostNcDestroy() override { delete this; }

  platform::CWnd* fParent = nullptr;
  platform::DWORD fStyle = 0;
  int16_t fControlId = 0;
  platform::RECT fRect{0, 0, 0, 0};
  std::string fText;
  int16_t fAlignment = 0;
  int32_t fRequestResize = 0;
  TTextView* fHostView = nullptr;
  TTextEditingOwner* fOwner = nullptr;

protected:
  void OnKillFocus(platform::CWnd* newFocus) override;
};
