// A drawable link with one text style, in which its name label (and a
// gadget's text) is drawn, with the style's font metrics and the text-edit
// object used while the label is edited.
#pragma once

#include <cstdint>

#include "TDrawLink.h"
#include "TextStyle.h"

inline constexpr int16_t tagUISingleStyle = 5218;
inline constexpr uint32_t kFontCode = FourCC("fonT"), kSizeCode = FourCC("sizT"), kTextColourCode = FourCC("facP");
// Vector kinds of the face: plain, then one per style bit (1, 2, 4, ... 64).
inline constexpr int16_t kPlainFaceKind = 11001, kFirstFaceBitKind = 11002, kLastFaceBitKind = 11008;

// The text-edit object that edits a label.
class TLabelEditor {
public:
  virtual ~TLabelEditor() = default;
  virtual void SetTextStyleRange(int32_t first, int32_t last, const TextStyle& style, int16_t mask) = 0;
};

// The metrics of the default text style, measured at start-up.
FontInfo& DefaultStyleFontInfo();

class TSingleStyleLink : public TDrawLink {
  ZN_CLASS_ID(TDrawLink, 401)

public:
  virtual void UpdateLineHeight() { fLineHeight = fFontInfo.ascent + fFontInfo.descent; }

  void Initialize() override;
  int32_t GetShortProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetShortProperty(uint32_t code, int16_t value) override;
  int32_t GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) override;
  void SetPopupProperty(uint32_t code, int16_t item) override;
  int32_t GetColorProperty(uint32_t code, RGBColor& colour, int16_t& enabled) override;
  void SetColorProperty(uint32_t code, const RGBColor& colour) override;
  int32_t GetVectorProperty(int16_t kind, int16_t& available, int16_t& shown) override;
  void SetVectorProperty(int16_t kind, int16_t shown) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void AttachLabelEdit(TLabelEditor* editor, int16_t flag) override;
  void DetachLabelEdit(int16_t flag) override;
  void Draw(const ZN_CRect& screenRect, int16_t flags) override;

  // Redraws, takes the style and its metrics, redraws again.
  void SetTextStyle(const TextStyle& style);
  const TextStyle& GetTextStyle() const { return fTextStyle; }
  const FontInfo& GetLabelFontInfo() const { return fFontInfo; }
  int32_t GetLineHeight() const { return fLineHeight; }

private:
  static bool IsFaceKind(int16_t kind) { return kind >= kPlainFaceKind && kind <= kLastFaceBitKind; }

  TextStyle fTextStyle;
  FontInfo fFontInfo;
  int32_t fLineHeight = 0;
  TLabelEditor* fLabelEdit = nullptr;
};
