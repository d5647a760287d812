#pragma once
// Printing: a printer context draws a page at the printer's resolution; each
// finished page goes to the default printer, or into a PDF file when there is
// no printer or the document names an output file.
#include "gdi.h"

namespace platform {

struct DOCINFO {
  int cbSize = sizeof(DOCINFO);
  LPCSTR lpszDocName = nullptr;
  LPCSTR lpszOutput = nullptr;  // a PDF file to print into
};

// A printer context's page is drawn at this resolution (GetDeviceCaps LOGPIXELSX/Y).
inline constexpr int kPrinterPixelsPerInch = 300;

inline constexpr int SP_ERROR = -1;
inline constexpr int DT_RASPRINTER = 2;

// A context for the default printer's page (or an A4 page for a PDF).
HDC CreatePrinterDC();
// Answer a positive job number, or SP_ERROR.
int StartDoc(HDC hdc, const DOCINFO* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
// The file the latest job without a printer went into (empty when it printed).
std::string LastPrintFile();

}  // namespace platform
