/*
 * Implements the font dialog. ChooseFont builds a FontDialogRequest from a CHOOSEFONT record, asks
 * the responder set with SetFontDialogResponder or else a Qt font dialog, and writes an accepted
 * answer back into the record. CFontDialog owns both the record and the LOGFONT the record points
 * to. It fills them from a LOGFONT or from a rich edit's CHARFORMAT, and turns the result back
 * into a CHARFORMAT. Sizes move between pixels at 96 per inch, points at 72 per inch and twips at
 * 20 per point.
 */
#include "font_dialog.h"

#include <QFontDialog>
#include <cmath>
#include <cstring>

#include "application.h"
#include "cwnd.h"
#include "gdi_internal.h"
#include "message_box.h"
#include "modal_loop.h"
#include "window_internal.h"

namespace platform {
namespace {

constexpr int kPixelsPerInch = 96, kPointsPerInch = 72, kTwipsPerPoint = 20;

std::function<FontDialogAnswer(const FontDialogRequest&)>& FontResponder() {
  static std::function<FontDialogAnswer(const FontDialogRequest&)> responder;
  return responder;
}

// lfHeight -16 gives 16 × 10 × 72 / 96 = 120, a 12-point font. The sign is dropped, so a positive
// height converts the same way.
int TenthsOfPoint(const LOGFONT& font) {
  return static_cast<int>(std::lround(std::abs(font.lfHeight) * 10.0 * kPointsPerInch / kPixelsPerInch));
}

void SetFace(LOGFONT& font, const std::string& face) {
  // Clears the whole field and copies at most one byte less than its size, so a long face is cut
  // short but stays terminated.
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  std::memcpy(font.lfFaceName, face.data(), std::min(face.size(), sizeof font.lfFaceName - 1));
}

FontDialogAnswer ShowQtFontDialog(const FontDialogRequest& request) {
  if (!ApplicationStarted()) InitApplication(0, nullptr);
  QWidget* parent = IsWindow(request.owner) && request.owner->widget ? request.owner->widget->window() : nullptr;
  // An empty face starts the dialog on DejaVu Sans, and a zero height keeps Qt's default size.
  QFont initial(request.font.lfFaceName[0] ? QString::fromLatin1(request.font.lfFaceName) : QStringLiteral("DejaVu Sans"));
  if (request.font.lfHeight) initial.setPixelSize(std::abs(static_cast<int>(request.font.lfHeight)));
  initial.setBold(request.font.lfWeight >= FW_BOLD);
  initial.setItalic(request.font.lfItalic);
  initial.setUnderline(request.font.lfUnderline);
  initial.setStrikeOut(request.font.lfStrikeOut);
  QFontDialog dialog(initial, parent);
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  FontDialogAnswer answer;
  if (!internal::RunModal(dialog) || dialog.result() != QDialog::Accepted) return answer;
  QFont chosen = dialog.selectedFont();
  answer.accepted = true;
  // Starts from the requested font, so LOGFONT fields the dialog does not set carry over.
  answer.font = request.font;
  SetFace(answer.font, chosen.family().toLatin1().toStdString());
  // Qt may know the size only in points: 9 points become lround(9 × 96 / 72) = 12 pixels, stored
  // as -12.
  int pixels = chosen.pixelSize() > 0 ? chosen.pixelSize()
                                      : static_cast<int>(std::lround(chosen.pointSizeF() * kPixelsPerInch / kPointsPerInch));
  answer.font.lfHeight = -pixels;
  // The weight collapses to FW_BOLD or FW_NORMAL.
  answer.font.lfWeight = chosen.bold() ? FW_BOLD : FW_NORMAL;
  answer.font.lfItalic = chosen.italic();
  answer.font.lfUnderline = chosen.underline();
  answer.font.lfStrikeOut = chosen.strikeOut();
  answer.colour = request.colour;  // Qt's font dialog has no colour: the colour stays
  return answer;
}

}  // namespace

void SetFontDialogResponder(std::function<FontDialogAnswer(const FontDialogRequest&)> responder) {
  FontResponder() = std::move(responder);
}

BOOL ChooseFont(CHOOSEFONT* choice) {
  // Without a record, or a LOGFONT to write into, it answers FALSE at once.
  if (!choice || !choice->lpLogFont) return FALSE;
  FontDialogRequest request;
  request.owner = choice->hwndOwner;
  // Without CF_INITTOLOGFONTSTRUCT, the dialog starts from the request's default LOGFONT instead
  // of the caller's.
  if (choice->Flags & CF_INITTOLOGFONTSTRUCT) request.font = *choice->lpLogFont;
  // The colour is passed only with CF_EFFECTS, cut to its low 24 bits; otherwise it is 0.
  request.colour = choice->Flags & CF_EFFECTS ? choice->rgbColors & 0xFFFFFF : 0;
  request.flags = choice->Flags;
  const FontDialogAnswer answer = FontResponder() ? FontResponder()(request) : ShowQtFontDialog(request);
  if (!answer.accepted) return FALSE;
  *choice->lpLogFont = answer.font;
  choice->iPointSize = TenthsOfPoint(answer.font);
  if (choice->Flags & CF_EFFECTS) choice->rgbColors = answer.colour & 0xFFFFFF;
  return TRUE;
}

CFontDialog::CFontDialog(const LOGFONT* font, DWORD flags, HDC printer, CWnd* parent) {
  if (font) m_lf = *font;
  // The record points at m_lf, so ChooseFont writes the choice straight into this object; copying
  // is deleted, which keeps that pointer valid.
  m_cf.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
  m_cf.hDC = printer;
  m_cf.lpLogFont = &m_lf;
  m_cf.Flags = flags | (font ? CF_INITTOLOGFONTSTRUCT : 0);
}

// Delegates with no font but forces CF_EFFECTS and CF_INITTOLOGFONTSTRUCT, so the format's fields
// filled in below are shown, along with its colour.
CFontDialog::CFontDialog(const CHARFORMAT& format, DWORD flags, HDC printer, CWnd* parent)
    : CFontDialog(nullptr, flags | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT, printer, parent) {
  // Only fields named in dwMask are taken. strnlen bounds the face, which may fill its array
  // without a terminator.
  if (format.dwMask & CFM_FACE) SetFace(m_lf, std::string(format.szFaceName, strnlen(format.szFaceName, sizeof format.szFaceName)));
  // Twips to pixels: yHeight 240 (12 points) gives 240 × 96 / (72 × 20) = 16, stored as -16.
  if (format.dwMask & CFM_SIZE)
    m_lf.lfHeight = -static_cast<LONG>(std::lround(static_cast<double>(format.yHeight) * kPixelsPerInch /
                                                   (kPointsPerInch * kTwipsPerPoint)));
  if (format.dwMask & CFM_BOLD) m_lf.lfWeight = format.dwEffects & CFE_BOLD ? FW_BOLD : FW_NORMAL;
  if (format.dwMask & CFM_ITALIC) m_lf.lfItalic = format.dwEffects & CFE_ITALIC ? 1 : 0;
  if (format.dwMask & CFM_UNDERLINE) m_lf.lfUnderline = format.dwEffects & CFE_UNDERLINE ? 1 : 0;
  if (format.dwMask & CFM_STRIKEOUT) m_lf.lfStrikeOut = format.dwEffects & CFE_STRIKEOUT ? 1 : 0;
  if (format.dwMask & CFM_COLOR) m_cf.rgbColors = format.crTextColor;
}

int CFontDialog::DoModal() { return ChooseFont(&m_cf) ? IDOK : IDCANCEL; }

void CFontDialog::GetCharFormat(CHARFORMAT& format) const {
  format = CHARFORMAT{};
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_FACE | CFM_COLOR;
  format.dwEffects = (IsBold() ? CFE_BOLD : 0) | (IsItalic() ? CFE_ITALIC : 0) | (IsUnderline() ? CFE_UNDERLINE : 0) |
                     (IsStrikeOut() ? CFE_STRIKEOUT : 0);
  // Tenths of a point to twips: an iPointSize of 120 gives 240. Only a completed ChooseFont sets
  // iPointSize, so the size is 0 until DoModal answers IDOK.
  format.yHeight = m_cf.iPointSize * kTwipsPerPoint / 10;
  format.crTextColor = m_cf.rgbColors;
  // The face is copied byte for byte and its last byte forced to NUL.
  std::memcpy(format.szFaceName, m_lf.lfFaceName, sizeof format.szFaceName);
  format.szFaceName[sizeof format.szFaceName - 1] = '\0';
}

}  // namespace platform
