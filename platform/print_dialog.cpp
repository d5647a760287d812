/*
 * PrintDlg builds a request from the record and answers it with the installed responder or a Qt
 * print dialog. It then writes the choice back into the record, with copies and pages clamped.
 * PD_RETURNDEFAULT skips both and accepts the copies already in the record.
 */
#include "print_dialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "application.h"
#include "modal_loop.h"
#include "window_internal.h"

namespace platform {
namespace {

std::function<PrintDialogAnswer(const PrintDialogRequest&)>& PrintResponder() {
  static std::function<PrintDialogAnswer(const PrintDialogRequest&)> responder;
  return responder;
}

PrintDialogAnswer ShowQtPrintDialog(const PrintDialogRequest& request) {
  if (!ApplicationStarted()) InitApplication(0, nullptr);
  QWidget* parent = IsWindow(request.owner) && request.owner->widget ? request.owner->widget->window() : nullptr;
  QPrinter printer;
  printer.setCopyCount(request.copies);
  // Clears any page range, so the dialog opens with no range preselected.
  printer.setFromTo(0, 0);
  QPrintDialog dialog(&printer, parent);
  dialog.setMinMax(request.minPage, request.maxPage);
  QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
  if (!(request.flags & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
  if (!(request.flags & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
  dialog.setOptions(options);
  PrintDialogAnswer answer;
  // A quit request during the dialog and a cancel both answer with accepted left false.
  if (!internal::RunModal(dialog) || dialog.result() != QDialog::Accepted) return answer;
  answer.accepted = true;
  answer.pageRange = printer.printRange() == QPrinter::PageRange;
  answer.fromPage = printer.fromPage();
  answer.toPage = printer.toPage();
  answer.copies = printer.copyCount();
  return answer;
}

}  // namespace

void SetPrintDialogResponder(std::function<PrintDialogAnswer(const PrintDialogRequest&)> responder) {
  PrintResponder() = std::move(responder);
}

BOOL PrintDlg(PRINTDLG* pd) {
  if (!pd) return FALSE;
  PrintDialogAnswer answer;
  if (pd->Flags & PD_RETURNDEFAULT) {
    answer.accepted = true;
    answer.copies = pd->nCopies;
  } else {
    PrintDialogRequest request{pd->hwndOwner, pd->Flags, pd->nFromPage, pd->nToPage,
                               pd->nMinPage,  pd->nMaxPage, std::max<int>(1, pd->nCopies)};
    answer = PrintResponder() ? PrintResponder()(request) : ShowQtPrintDialog(request);
  }
  if (!answer.accepted) return FALSE;
  // Example: an answer of 0 copies stores 1, and 70000 stores 65535, the largest WORD.
  pd->nCopies = static_cast<WORD>(std::clamp(answer.copies, 1, 0xFFFF));
  if (answer.pageRange && !(pd->Flags & PD_NOPAGENUMS)) {
    pd->Flags = (pd->Flags & ~(PD_SELECTION | PD_PAGENUMS)) | PD_PAGENUMS;
    // The first page is clamped to the record's limits and the last page to no less than the
    // first. With pages 1 to 10 and an answer of 8 to 3, the record gets 8 to 8.
    pd->nFromPage = static_cast<WORD>(std::clamp<int>(answer.fromPage, pd->nMinPage, pd->nMaxPage));
    pd->nToPage = static_cast<WORD>(std::clamp<int>(answer.toPage, pd->nFromPage, pd->nMaxPage));
  } else {
    // A selection is never reported; any answer other than a page range means all pages.
    pd->Flags &= ~(PD_SELECTION | PD_PAGENUMS);
  }
  if (pd->Flags & PD_RETURNDC) pd->hDC = CreatePrinterDC();
  return TRUE;
}

}  // namespace platform
