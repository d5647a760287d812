/*
 * Converts text styles to and from GDI LOGFONTs and owns the process font cache that the other
 * calls draw on. SetPortTextStyle selects a cached font into the current DC, and SelectSystemFont
 * gives that font's reference back when the port changes style. It also reads the default and big
 * text styles from a 'dfft' resource or profile sections, and maps font names on import and export
 * through profile sections and a placeholder for the default font.
 */
#include "Fonts.h"

#include <cstring>

#include "GetResource.h"
#include "GrafPort.h"
#include "QDDraw.h"
#include "TFourCC.h"
#include "platform/profile.h"

using namespace platform;

TextStyle gDefaultTextStyle;
TextStyle gBigTextStyle;

namespace {

constexpr int16_t kDefaultStyleResource = 3138;
constexpr int16_t kFallbackSize = 8;
// Import and export write the default font's name as this placeholder.
const std::string kDefaultFontPlaceholder = "A";

int16_t gDefaultFontSize = -1;

// The stock system font stands for "no font" inside the cache.
HFONT StockSystemFont() { return reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

HFONT CreateFontFor(const TextStyle& style) {
  LOGFONT lf;
  TextStyleToLogFont(style, lf);
  return CreateFontIndirect(&lf);
}

void DeleteFont(HFONT font) { DeleteObject(font); }

FontInfo InfoOf(HDC hdc) {
  TEXTMETRIC m{};
  GetTextMetrics(hdc, &m);
  return {static_cast<int16_t>(m.tmAscent), static_cast<int16_t>(m.tmDescent), static_cast<int16_t>(m.tmMaxCharWidth),
          static_cast<int16_t>(m.tmExternalLeading)};
}

TextStyle PlainStyle(const std::string& name, int16_t size) {
  TextStyle style;
  style.tsFont = GetFontNumber(name.c_str());
  style.tsSize = size;
  return style;
}

bool LoadFontSetting(const char* section, TextStyle& style) {
  const std::string name = GetProfileString(section, "Name", "");
  const int size = GetProfileInt(section, "Size", 0);
  // A missing name or a zero size leaves style unchanged and answers false.
  if (name.empty() || size == 0) return false;
  // Only the font and the size are set; face and colour keep a fresh TextStyle's values.
  style = PlainStyle(name, static_cast<int16_t>(size));
  return true;
}

void SaveFontSetting(const char* section, const TextStyle& style) {
  WriteProfileString(section, "Name", FontNameOf(style.tsFont));
  WriteProfileInt(section, "Size", style.tsSize);
}

}  // namespace

void TextStyleToLogFont(const TextStyle& style, LOGFONT& font) {
  font = LOGFONT{};
  font.lfWeight = 0;
  // A negative height asks GDI for a character height, so size 12 becomes -12.
  font.lfHeight = -style.tsSize;
  // The LOGFONT was zeroed and at most LF_FACESIZE - 1 bytes are copied, so the face name always
  // ends in a terminator.
  std::strncpy(font.lfFaceName, FontNameOf(style.tsFont).c_str(), LF_FACESIZE - 1);
  if (style.tsFace & kBold) font.lfWeight = FW_BOLD;
  font.lfItalic = (style.tsFace & kItalic) ? 1 : 0;
  font.lfUnderline = (style.tsFace & kUnderline) ? 1 : 0;
}

void LogFontToTextStyle(const LOGFONT& font, TextStyle& style) {
  char face[LF_FACESIZE + 1] = {};
  // The buffer is one byte longer than the field, so a full-width face name without a terminator
  // still ends.
  std::memcpy(face, font.lfFaceName, LF_FACESIZE);
  style.tsSize = static_cast<int16_t>(-font.lfHeight);
  style.tsFont = GetFontNumber(face);
  style.tsFace = static_cast<uint8_t>((font.lfWeight >= FW_BOLD ? kBold : 0) | (font.lfItalic ? kItalic : 0) |
                                      (font.lfUnderline ? kUnderline : 0));
}

FontCache& TheFontCache() {
  static FontCache cache(FontMaker{CreateFontFor, DeleteFont, StockSystemFont});
  return cache;
}

void InitFontCache() { TheFontCache().Clear(); }
void FreeFontCache() { TheFontCache().Clear(); }
HFONT GetStyleFont(const TextStyle* style) { return TheFontCache().GetStyleFont(style); }
void ReleaseFont(HFONT font) { TheFontCache().ReleaseFont(font); }

void SelectSystemFont() {
  HDC dc = GetCurrentDC();
  if (!dc) return;
  // Selecting the stock font returns the font it replaces, and that font's cache reference is
  // given back, so each style change frees the reference taken by the one before.
  ReleaseFont(reinterpret_cast<HFONT>(PortSelectObject(dc, GetStockObject(SYSTEM_FONT))));
}

void SetPortTextStyle(const TextStyle* style) {
  SelectSystemFont();
  GrafPtr port = GetPort();
  HDC dc = GetCurrentDC();
  // With no style, port or DC, the system font stays selected and the port's text fields are left
  // alone.
  if (!style || !port || !dc) return;
  PortSelectObject(dc, reinterpret_cast<HGDIOBJ>(GetStyleFont(style)));
  port->fTxFont = style->tsFont;
  port->fTxFace = style->tsFace;
  port->fTxSize = style->tsSize;
}

void GetPortTextStyle(TextStyle& style) {
  GrafPtr port = GetPort();
  if (!port) return;
  style.tsFont = port->fTxFont;
  style.tsFace = port->fTxFace;
  style.tsSize = port->fTxSize;
  GetForeColor(style.tsColor);
}

void GetStyleFontInfo(const TextStyle& style, FontInfo& info) {
  HDC screen = GetDC(nullptr);
  // MM_TEXT makes the measured metrics come out in pixels.
  SetMapMode(screen, MM_TEXT);
  HGDIOBJ previous = SelectObject(screen, reinterpret_cast<HGDIOBJ>(GetStyleFont(&style)));
  info = InfoOf(screen);
  // Putting the previous object back returns the style font, whose reference is then released.
  ReleaseFont(reinterpret_cast<HFONT>(SelectObject(screen, previous)));
  ReleaseDC(nullptr, screen);
}

void GetFontInfo(FontInfo& info) {
  // A current DC is measured with whatever font it has selected; otherwise the screen DC's font is
  // measured.
  if (HDC dc = GetCurrentDC()) {
    info = InfoOf(dc);
    return;
  }
  HDC screen = GetDC(nullptr);
  info = InfoOf(screen);
  ReleaseDC(nullptr, screen);
}

std::string ToolkitDefaultFontName() {
  LOGFONT lf;
  GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  return lf.lfFaceName;
}

void GetTextStyleResource(TextStyle& style, uint32_t type, int16_t id) {
  Handle h = GetResource(type, id);
  const int32_t size = h ? GetHandleSize(h) : 0;
  // A 16-bit big-endian size, then the name with its length byte, all inside the resource.
  if (size >= 3) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
    const int nameLength = bytes[2];
    if (3 + nameLength <= size) {
      // The first two bytes give the size, so 0x00 0x0C means 12 points. A name length byte of 8
      // needs at least 11 bytes, or the fallback style is used.
      const auto points = static_cast<int16_t>(bytes[0] << 8 | bytes[1]);
      style = PlainStyle(std::string(reinterpret_cast<const char*>(bytes + 3), static_cast<size_t>(nameLength)), points);
      ReleaseResource(h);
      return;
    }
  }
  if (h) ReleaseResource(h);
  // Fallback style: the toolkit's default GUI font at 8 points.
  style = PlainStyle(ToolkitDefaultFontName(), kFallbackSize);
}

int16_t GetDefaultFontSize() {
  // A size of -1 means the defaults are not loaded yet. LoadDefaultFontSetting sets it too, so a
  // profile setting loaded first is not overwritten by the resource.
  if (gDefaultFontSize < 0) {
    GetTextStyleResource(gDefaultTextStyle, FourCC("dfft"), kDefaultStyleResource);
    gDefaultFontSize = gDefaultTextStyle.tsSize;
  }
  return gDefaultTextStyle.tsSize;
}

bool LoadDefaultFontSetting() {
  if (!LoadFontSetting("Font", gDefaultTextStyle)) return false;
  gDefaultFontSize = gDefaultTextStyle.tsSize;
  return true;
}

bool LoadBigFontSetting() { return LoadFontSetting("BigFont", gBigTextStyle); }
void SaveDefaultFontSetting() { SaveFontSetting("Font", gDefaultTextStyle); }
void SaveBigFontSetting() { SaveFontSetting("BigFont", gBigTextStyle); }

void MapImportFontName(std::string& name) {
  // The name is looked up in the ImportFonts section and kept as it is when absent. The
  // placeholder then becomes the default font's name, and an empty result becomes the big font's
  // name.
  name = GetProfileString("ImportFonts", name, name);
  if (name == kDefaultFontPlaceholder)
    name = FontNameOf(gDefaultTextStyle.tsFont);
  else if (name.empty())
    name = FontNameOf(gBigTextStyle.tsFont);
}

void MapExportFontName(std::string& name) {
  std::string mapped = GetProfileString("ExportFonts", name, name);
  // A mapped name equal to the default font's name is written as the placeholder, which import
  // turns back into the default font.
  name = mapped == FontNameOf(gDefaultTextStyle.tsFont) ? kDefaultFontPlaceholder : std::move(mapped);
}
