// Fonts for text styles: conversions to and from the platform's font
// descriptions, the process font cache, the program's default and large text
// styles kept in the profile, and the mapping of font names on import and export.
#pragma once

#include <string>

#include "FontCache.h"
#include "TextStyle.h"
#include "platform/gdi.h"

void TextStyleToLogFont(const TextStyle& style, platform::LOGFONT& font);
void LogFontToTextStyle(const platform::LOGFONT& font, TextStyle& style);

// The process cache, over the platform's fonts; the stock system font stands for none.
FontCache& TheFontCache();
void InitFontCache();
void FreeFontCache();
platform::HFONT GetStyleFont(const TextStyle* style);
void ReleaseFont(platform::HFONT font);

// Text styles in the current port.
void SelectSystemFont();
void SetPortTextStyle(const TextStyle* style);
void GetPortTextStyle(TextStyle& style);
void GetStyleFontInfo(const TextStyle& style, FontInfo& info);
void GetFontInfo(FontInfo& info);

// The program's default and large text styles.
extern TextStyle gDefaultTextStyle;
extern TextStyle gBigTextStyle;

// A style from a resource holding a 16-bit size and a length-prefixed font
// name; without one, the toolkit's default font in size 8.
void GetTextStyleResource(TextStyle& style, uint32_t type, int16_t id);
int16_t GetDefaultFontSize();
bool LoadDefaultFontSetting();
bool LoadBigFontSetting();
void SaveDefaultFontSetting();
void SaveBigFontSetting();
void MapImportFontName(std::string& name);
void MapExportFontName(std::string& name);
// The name of the toolkit's default font.
std::string ToolkitDefaultFontName();
