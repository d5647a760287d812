#pragma once
// The font dialog in the Windows manner: ChooseFont shows the record's font
// (with CF_INITTOLOGFONTSTRUCT) and colour (with CF_EFFECTS) and answers TRUE
// with the chosen font in *lpLogFont, its size in tenths of a point in
// iPointSize and the colour in rgbColors, or FALSE when cancelled, leaving the
// record alone. Font heights are pixels at 96 per inch (lfHeight negative:
// the character height). CFontDialog wraps it, also for a rich edit's
// character format.
#include <functional>
#include <string>

#include "control_messages.h"
#include "gdi.h"

namespace platform {

class CWnd;

inline constexpr DWORD CF_SCREENFONTS = 0x1, CF_PRINTERFONTS = 0x2, CF_BOTH = 0x3, CF_INITTOLOGFONTSTRUCT = 0x40,
                       CF_EFFECTS = 0x100, CF_NOVECTORFONTS = 0x800;

struct CHOOSEFONT {
  DWORD lStructSize = sizeof(CHOOSEFONT);
  HWND hwndOwner = nullptr;
  HDC hDC = nullptr;
  LOGFONT* lpLogFont = nullptr;
  int iPointSize = 0;  // out: tenths of a point
  DWORD Flags = 0;
  COLORREF rgbColors = 0;
};

// What a font dialog was asked to show, and a responder's answer.
struct FontDialogRequest {
  HWND owner = nullptr;
  LOGFONT font;
  COLORREF colour = 0;
  DWORD flags = 0;
};
struct FontDialogAnswer {
  bool accepted = false;
  LOGFONT font;
  COLORREF colour = 0;
};

BOOL ChooseFont(CHOOSEFONT* choice);
// Answers every font dialog with the given function instead of showing it
// (tests and scripted runs); an empty function shows dialogs again.
void SetFontDialogResponder(std::function<FontDialogAnswer(const FontDialogRequest&)> responder);

class CFontDialog {
 public:
  explicit CFontDialog(const LOGFONT* font = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS, HDC printer = nullptr,
                       CWnd* parent = nullptr);
  CFontDialog(const CHARFORMAT& format, DWORD flags = CF_SCREENFONTS, HDC printer = nullptr, CWnd* parent = nullptr);
  CFontDialog(const CFontDialog&) = delete;
  CFontDialog& operator=(const CFontDialog&) = delete;
  virtual ~CFontDialog() = default;

  CHOOSEFONT m_cf;
  LOGFONT m_lf;

  virtual int DoModal();  // IDOK or IDCANCEL
  void GetCurrentFont(LOGFONT* font) const { *font = m_lf; }
  std::string GetFaceName() const { return m_lf.lfFaceName; }
  int GetSize() const { return m_cf.iPointSize; }
  COLORREF GetColor() const { return m_cf.rgbColors; }
  int GetWeight() const { return m_lf.lfWeight; }
  BOOL IsBold() const { return m_lf.lfWeight >= FW_BOLD; }
  BOOL IsItalic() const { return m_lf.lfItalic != 0; }
  BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
  BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
  // The choice as a rich edit's character format (face, size in twips, effects, colour).
  void GetCharFormat(CHARFORMAT& format) const;
};

}  // namespace platform
