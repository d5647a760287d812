/*
 * Keeps one text style per drawable link, along with that style's font metrics and line height,
 * and serves the style's size, font, colour and face bits through the property get and set hooks;
 * any other code or kind is passed on to TDrawLink. Each setter copies the current style, changes
 * one field and hands the copy to SetTextStyle, so every change goes through the same redraw and
 * metrics update. The style is saved and loaded as its own tagged record. The style is also pushed
 * to an attached label editor and set on the port before drawing.
 */
#include "TSingleStyleLink.h"

#include "Fonts.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

// A function-local static: one FontInfo shared by every link, default-constructed on the first
// call. Initialize copies it, so values stored through this reference before a link is initialized
// become that link's starting metrics.
FontInfo& DefaultStyleFontInfo() {
  static FontInfo info;
  return info;
}

void TSingleStyleLink::Initialize() {
  fTextStyle = gDefaultTextStyle;
  fFontInfo = DefaultStyleFontInfo();
  fLabelEdit = nullptr;
  // Style and metrics are set before the base Initialize. The line height is recomputed afterwards
  // as ascent plus descent of the copied metrics.
  TDrawLink::Initialize();
  UpdateLineHeight();
}

void TSingleStyleLink::SetTextStyle(const TextStyle& style) {
  // Invalidating both before and after the change covers the old extent and the new one. For
  // example, a larger size raises ascent plus descent and so the line height.
  InvalidateObject(this);
  FontInfo info;
  // The metrics are gathered into a local first, then the style and the metrics are stored one
  // after the other.
  GetStyleFontInfo(style, info);
  fTextStyle = style;
  fFontInfo = info;
  UpdateLineHeight();
  InvalidateObject(this);
}

int32_t TSingleStyleLink::GetShortProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  if (code != kSizeCode) return TDrawLink::GetShortProperty(code, value, enabled);
  // Only the value is written for the size code; enabled is left as the caller passed it.
  value = fTextStyle.tsSize;
  return kHandled;
}

void TSingleStyleLink::SetShortProperty(uint32_t code, int16_t value) {
  if (code != kSizeCode) {
    TDrawLink::SetShortProperty(code, value);
    return;
  }
  TextStyle style = fTextStyle;
  style.tsSize = value;
  SetTextStyle(style);
}

int32_t TSingleStyleLink::GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) {
  // Font and size are both served as popup items, so the size can be read through this hook or
  // through GetShortProperty.
  if (code == kFontCode)
    item = fTextStyle.tsFont;
  else if (code == kSizeCode)
    item = fTextStyle.tsSize;
  else
    return TDrawLink::GetPopupProperty(code, item, enabled);
  return kHandled;
}

void TSingleStyleLink::SetPopupProperty(uint32_t code, int16_t item) {
  TextStyle style = fTextStyle;
  if (code == kFontCode)
    style.tsFont = item;
  else if (code == kSizeCode)
    style.tsSize = item;
  else {
    TDrawLink::SetPopupProperty(code, item);
    return;
  }
  SetTextStyle(style);
}

int32_t TSingleStyleLink::GetColorProperty(uint32_t code, RGBColor& colour, int16_t& enabled) {
  if (code != kTextColourCode) return TDrawLink::GetColorProperty(code, colour, enabled);
  colour = fTextStyle.tsColor;
  return kHandled;
}

void TSingleStyleLink::SetColorProperty(uint32_t code, const RGBColor& colour) {
  if (code != kTextColourCode) {
    TDrawLink::SetColorProperty(code, colour);
    return;
  }
  TextStyle style = fTextStyle;
  style.tsColor = colour;
  SetTextStyle(style);
}

int32_t TSingleStyleLink::GetVectorProperty(int16_t kind, int16_t& available, int16_t& shown) {
  if (!IsFaceKind(kind)) return TDrawLink::GetVectorProperty(kind, available, shown);
  available = 1;
  // Plain counts as shown only when no face bit is set. For any other face kind, kind minus
  // kFirstFaceBitKind picks the bit. For example, kind 11004 tests bit 1 << 2 = 4.
  if (kind == kPlainFaceKind)
    shown = fTextStyle.tsFace == 0;
  else
    shown = (fTextStyle.tsFace & (1 << (kind - kFirstFaceBitKind))) != 0;
  return kHandled;
}

void TSingleStyleLink::SetVectorProperty(int16_t kind, int16_t shown) {
  if (!IsFaceKind(kind)) {
    TDrawLink::SetVectorProperty(kind, shown);
    return;
  }
  TextStyle style = fTextStyle;
  if (kind == kPlainFaceKind) {
    // Choosing plain clears every face bit. Unchoosing plain changes no bit, but SetTextStyle
    // still runs and redraws.
    if (shown) style.tsFace = 0;
  } else {
    // For example, kind 11003 with shown 0 and face 0x03 gives bit 2 and leaves face 0x01.
    const auto bit = static_cast<uint8_t>(1 << (kind - kFirstFaceBitKind));
    style.tsFace = static_cast<uint8_t>(shown ? (style.tsFace | bit) : (style.tsFace & ~bit));
  }
  SetTextStyle(style);
}

void TSingleStyleLink::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUISingleStyle);
  TDrawLink::ListTags(writer);
}

void TSingleStyleLink::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag == tagUISingleStyle)
    writer.WriteTextStyle(fTextStyle);
  else
    TDrawLink::WriteTag(tag, writer);
}

int32_t TSingleStyleLink::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUISingleStyle) return TDrawLink::ReadTag(tag, reader);
  TextStyle style;
  reader.ReadTextStyle(style);
  // A style without a size takes the default size.
  if (style.tsSize <= 0) style.tsSize = GetDefaultFontSize();
  // The loaded style goes through SetTextStyle, so metrics and line height follow it rather than
  // keeping the defaults.
  SetTextStyle(style);
  return kHandled;
}

void TSingleStyleLink::AttachLabelEdit(TLabelEditor* editor, int16_t flag) {
  // The editor receives the link's style for the range 0 through 32767 before it is stored and
  // passed to the base.
  if (editor) editor->SetTextStyleRange(0, 32767, fTextStyle, -1);
  fLabelEdit = editor;
  TDrawLink::AttachLabelEdit(editor, flag);
}

void TSingleStyleLink::DetachLabelEdit(int16_t flag) {
  // The base detach runs while fLabelEdit still points at the editor; the pointer is cleared only
  // afterwards.
  TDrawLink::DetachLabelEdit(flag);
  fLabelEdit = nullptr;
}

void TSingleStyleLink::Draw(const ZN_CRect& screenRect, int16_t flags) {
  // The port style is set first, so any text the base Draw draws uses this link's style.
  SetPortTextStyle(&fTextStyle);
  TDrawLink::Draw(screenRect, flags);
}
