/*
 * Implements ChooseColor by turning the CHOOSECOLOR record into a ColorDialogRequest, answering it
 * through an installed responder or a Qt colour dialog run modally, and copying an accepted answer
 * back into the record. The responder is a function-local static shared by every call, so once set
 * it answers every later call until it is cleared.
 */
#include "color_dialog.h"

#include <QColorDialog>

#include "application.h"
#include "gdi_internal.h"
#include "modal_loop.h"
#include "window_internal.h"

namespace platform {
namespace {

std::function<ColorDialogAnswer(const ColorDialogRequest&)>& Responder() {
  static std::function<ColorDialogAnswer(const ColorDialogRequest&)> responder;
  return responder;
}

// Qt keeps the custom colours for the whole program: they are set from the
// request before the dialog opens and read back after it closes.
ColorDialogAnswer ShowQtDialog(const ColorDialogRequest& request) {
  // A QColorDialog needs the Qt application, so it is started here on demand, with no arguments.
  if (!ApplicationStarted()) InitApplication(0, nullptr);
  QWidget* parent = IsWindow(request.owner) && request.owner->widget ? request.owner->widget->window() : nullptr;
  // At most 16 slots are written, fewer when Qt reports fewer custom colours.
  for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i)
    QColorDialog::setCustomColor(i, internal::ToQColor(request.custom[static_cast<size_t>(i)]));
  QColorDialog dialog(internal::ToQColor(request.initial), parent);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  ColorDialogAnswer answer;
  // Seeding the answer with the request's colours means a cancel hands back the custom colours
  // unchanged.
  answer.custom = request.custom;
  // A failed modal run and a rejected dialog both count as a cancel.
  if (!internal::RunModal(dialog) || dialog.result() != QDialog::Accepted) return answer;
  answer.accepted = true;
  answer.colour = internal::ToColorRef(dialog.selectedColor().rgb());
  for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i)
    answer.custom[static_cast<size_t>(i)] = internal::ToColorRef(QColorDialog::customColor(i).rgb());
  return answer;
}

}  // namespace

void SetColorDialogResponder(std::function<ColorDialogAnswer(const ColorDialogRequest&)> responder) {
  Responder() = std::move(responder);
}

BOOL ChooseColor(CHOOSECOLOR* choice) {
  if (!choice) return FALSE;
  ColorDialogRequest request;
  request.owner = choice->hwndOwner;
  // The mask keeps only the low 24 bits of the starting colour.
  request.initial = choice->Flags & CC_RGBINIT ? choice->rgbResult & 0xFFFFFF : 0;
  request.fullOpen = choice->Flags & CC_FULLOPEN;
  // Without lpCustColors the request keeps its zeroed array and nothing is copied back.
  if (choice->lpCustColors) std::copy(choice->lpCustColors, choice->lpCustColors + 16, request.custom.begin());
  // An empty std::function tests false, so clearing the responder brings back the Qt dialog.
  const ColorDialogAnswer answer = Responder() ? Responder()(request) : ShowQtDialog(request);
  if (!answer.accepted) return FALSE;
  choice->rgbResult = answer.colour & 0xFFFFFF;
  if (choice->lpCustColors) std::copy(answer.custom.begin(), answer.custom.end(), choice->lpCustColors);
  return TRUE;
}

}  // namespace platform
