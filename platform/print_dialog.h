#pragma once
// The print dialog in the Windows manner: PrintDlg shows the pages and copies
// of the record and answers TRUE with the user's choice (and, with
// PD_RETURNDC, a printer context of CreatePrinterDC in hDC, which the caller
// deletes), or FALSE when cancelled, leaving the record alone.
#include <functional>

#include "printer.h"

namespace platform {

inline constexpr DWORD PD_ALLPAGES = 0x0, PD_SELECTION = 0x1, PD_PAGENUMS = 0x2, PD_NOSELECTION = 0x4,
                       PD_NOPAGENUMS = 0x8, PD_COLLATE = 0x10, PD_PRINTTOFILE = 0x20, PD_PRINTSETUP = 0x40,
                       PD_RETURNDC = 0x100, PD_RETURNDEFAULT = 0x400;

struct PRINTDLG {
  DWORD lStructSize = sizeof(PRINTDLG);
  HWND hwndOwner = nullptr;
  void* hDevMode = nullptr;   // not used
  void* hDevNames = nullptr;  // not used
  HDC hDC = nullptr;          // out, with PD_RETURNDC
  DWORD Flags = 0;
  WORD nFromPage = 0xFFFF, nToPage = 0xFFFF, nMinPage = 1, nMaxPage = 1, nCopies = 1;
};

// What a print dialog was asked to show, and a responder's answer.
struct PrintDialogRequest {
  HWND owner = nullptr;
  DWORD flags = 0;
  int fromPage = 0, toPage = 0, minPage = 1, maxPage = 1, copies = 1;
};
struct PrintDialogAnswer {
  bool accepted = false;
  bool pageRange = false;  // pages fromPage to toPage rather than all
  int fromPage = 0, toPage = 0, copies = 1;
};

// PD_RETURNDEFAULT answers at once with the default printer, showing nothing.
BOOL PrintDlg(PRINTDLG* request);
inline BOOL PrintDlgA(PRINTDLG* request) { return PrintDlg(request); }
// Answers every print dialog with the given function instead of showing it
// (tests and scripted runs); an empty function shows dialogs again.
void SetPrintDialogResponder(std::function<PrintDialogAnswer(const PrintDialogRequest&)> responder);

}  // namespace platform
