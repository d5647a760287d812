// Printer contexts over QPrinter: the page is drawn into an image that is
// painted onto the printer's page when the page ends.
#include "printer.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <algorithm>
#include <map>
#include <memory>

#include "gdi_internal.h"

namespace platform {
namespace {


// One job per printer context. Its printer and painter exist only between StartDoc and EndDoc or
// AbortDoc, and anyPage makes each later page call newPage first.
struct PrintJob {
  std::unique_ptr<QPrinter> printer;
  std::unique_ptr<QPainter> painter;
  bool pageOpen = false, anyPage = false;
};

std::map<HDC, PrintJob>& Jobs() {
  static std::map<HDC, PrintJob> jobs;
  return jobs;
}

// Shared by every context, so it reflects only the latest StartDoc.
std::string& LastFile() {
  static std::string file;
  return file;
}

bool HasPrinter() { return !QPrinterInfo::defaultPrinter().isNull(); }

// A document name made safe as a file name.
QString FileNameFor(LPCSTR documentName) {
  // Latin-1 decoding maps each byte to one character. Slashes and control characters become '_',
  // and a leading '.' gets a '_' in front, so the name never starts with '.'.
  QString name = QString::fromLatin1(documentName && *documentName ? documentName : "Untitled");
  for (QChar& c : name)
    if (c == '/' || c == '\\' || c.unicode() < 32) c = '_';
  if (name.startsWith('.')) name.prepend('_');
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  return QDir(folder).filePath(name + ".pdf");
}

QSize PageSize() {
  QPageSize size = HasPrinter() ? QPrinterInfo::defaultPrinter().defaultPageSize() : QPageSize();
  // An unknown or invalid default page falls back to A4, and the size is converted to pixels at
  // the printer resolution.
  if (!size.isValid()) size = QPageSize(QPageSize::A4);
  return size.sizePixels(kPrinterPixelsPerInch);
}

PrintJob* JobOf(HDC hdc) {
  auto at = Jobs().find(hdc);
  return at == Jobs().end() ? nullptr : &at->second;
}

void ClearPage(HDC hdc) { hdc->bitmap->image.fill(Qt::white); }

}  // namespace

namespace internal {

void DiscardPrintJob(HDC hdc) { Jobs().erase(hdc); }

}  // namespace internal

HDC CreatePrinterDC() {
  HDC hdc = CreateCompatibleDC(nullptr);
  QSize page = PageSize();
  HBITMAP bitmap = CreateBitmap(page.width(), page.height(), 1, 32, nullptr);
  DeleteObject(SelectObject(hdc, bitmap));  // the default bitmap is stock: deleting it does nothing
  hdc->kind = DeviceContext::Kind::Printer;
  DeleteObject(bitmap);  // goes with the context
  ClearPage(hdc);
  // Creates an empty job, which StartDoc requires; contexts not made here have none.
  Jobs()[hdc];
  return hdc;
}

int StartDoc(HDC hdc, const DOCINFO* info) {
  PrintJob* job = JobOf(hdc);
  // A context without a job, or one whose document has already started, is refused.
  if (!job || job->printer) return SP_ERROR;
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // With no default printer, every document goes into a PDF, even when it names no output file.
  const bool toFile = (info && info->lpszOutput) || !HasPrinter();
  if (toFile) {
    QString file = info && info->lpszOutput ? QString::fromLocal8Bit(info->lpszOutput)
                                            : FileNameFor(info ? info->lpszDocName : nullptr);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setPageSize(QPageSize(QPageSize::A4));
    LastFile() = file.toStdString();
  } else {
    LastFile().clear();
  }
  printer->setPageMargins(QMarginsF(), QPageLayout::Millimeter);
  if (info && info->lpszDocName) printer->setDocName(QString::fromLatin1(info->lpszDocName));
  auto painter = std::make_unique<QPainter>();
  // On failure the printer and painter are dropped and the job stays without a document, so
  // StartDoc can be tried again.
  if (!painter->begin(printer.get())) return SP_ERROR;
  job->printer = std::move(printer);
  job->painter = std::move(painter);
  static int jobNumber = 0;
  return ++jobNumber;
}

int StartPage(HDC hdc) {
  PrintJob* job = JobOf(hdc);
  if (!job || !job->painter || job->pageOpen) return SP_ERROR;
  // The first page is the one begun by QPainter::begin; each later page asks the printer for a new
  // one.
  if (job->anyPage && !job->printer->newPage()) return SP_ERROR;
  job->pageOpen = true;
  ClearPage(hdc);
  return 1;
}

int EndPage(HDC hdc) {
  PrintJob* job = JobOf(hdc);
  if (!job || !job->pageOpen) return SP_ERROR;
  // The whole page image is scaled to fill the painter's viewport, so it fits whatever page size
  // the printer uses.
  QRect target(QPoint(0, 0), job->painter->viewport().size());
  job->painter->drawImage(target, hdc->bitmap->image);
  job->pageOpen = false;
  job->anyPage = true;
  return 1;
}

int EndDoc(HDC hdc) {
  PrintJob* job = JobOf(hdc);
  if (!job || !job->painter) return SP_ERROR;
  // An open page is drawn onto the printer rather than lost.
  if (job->pageOpen) EndPage(hdc);
  bool done = job->painter->end();
  // The job stays registered, so the same context can start another document.
  job->painter.reset();
  job->printer.reset();
  job->anyPage = false;
  return done ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
  PrintJob* job = JobOf(hdc);
  if (!job || !job->printer) return SP_ERROR;
  // Unlike EndDoc, an open page is dropped here instead of being drawn.
  job->printer->abort();
  job->painter.reset();
  job->printer.reset();
  job->pageOpen = job->anyPage = false;
  return 1;
}

std::string LastPrintFile() { return LastFile(); }

}  // namespace platform
