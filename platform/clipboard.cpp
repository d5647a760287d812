/*
 * While the clipboard is open, it is a private QMimeData copy of the system contents. Puts and
 * gets use that copy, and CloseClipboard hands it to the system only if it was emptied or written.
 * Text formats map to the data's text and image formats to its image. CF_METAFILEPICT and
 * registered formats are carried as raw bytes under their MIME types. A single process-wide state
 * record holds the open flag, the copy and the registered names.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace platform {
namespace {

const QString kMetafileMime = QStringLiteral("application/x-kn-metafile");
const QString kRegisteredMimePrefix = QStringLiteral("application/x-kn-");

struct ClipboardState {
  bool open = false;
  bool changed = false;
  std::unique_ptr<QMimeData> pending;
  // Numbers are kFirstRegisteredFormat plus the count at registration, and entries are never
  // removed, so each number stays unique.
  std::map<UINT, QString> registered;  // format number -> MIME type
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

// A null answer, when no application exists yet, makes OpenClipboard fail.
QClipboard* SystemClipboard() { return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr; }

std::unique_ptr<QMimeData> CopyOf(const QMimeData* source) {
  auto copy = std::make_unique<QMimeData>();
  if (!source) return copy;
  // Every format's raw bytes are copied, then image and text are set again through their own
  // setters, so the copy presents them as the source did.
  for (const QString& f : source->formats()) copy->setData(f, source->data(f));
  if (source->hasImage()) copy->setImageData(source->imageData());
  if (source->hasText()) copy->setText(source->text());
  return copy;
}

// What is on the clipboard now: the pending contents while open, else the system's.
const QMimeData* Current() {
  ClipboardState& s = State();
  // While open, this program's own puts are visible to its gets and availability checks before
  // they are published.
  if (s.open) return s.pending.get();
  QClipboard* c = SystemClipboard();
  return c ? c->mimeData() : nullptr;
}

std::optional<QString> MimeOf(UINT format) {
  if (format == CF_METAFILEPICT) return kMetafileMime;
  auto found = State().registered.find(format);
  if (found == State().registered.end()) return std::nullopt;
  return found->second;
}

bool IsText(UINT format) { return format == CF_TEXT || format == CF_OEMTEXT; }
bool IsImage(UINT format) { return format == CF_BITMAP || format == CF_DIB; }

// The program's 8-bit text with CR LF line ends -> text for other programs.
QString FromProgramText(const char* data, size_t size) {
  // The text stops at the first NUL, or at size when there is none: "ab\0cd" with size 5 gives
  // "ab".
  const size_t n = std::find(data, data + size, '\0') - data;
  QString text = QString::fromLatin1(data, static_cast<qsizetype>(n));
  // CR LF is replaced before lone CR, so "a\r\nb\rc" becomes "a\nb\nc" with no doubled breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// Text of other programs -> the program's 8-bit text with CR LF line ends, NUL-terminated.
std::vector<uint8_t> ToProgramText(QString text) {
  // CR LF is folded to LF first, so "a\r\nb\nc" becomes "a\r\nb\r\nc" rather than getting CR CR
  // LF.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  QByteArray bytes = text.toLatin1();  // characters outside Latin-1 become '?'
  std::vector<uint8_t> out(bytes.begin(), bytes.end());
  out.push_back(0);
  return out;
}

}  // namespace

BOOL OpenClipboard(HWND) {
  ClipboardState& s = State();
  QClipboard* c = SystemClipboard();
  if (s.open || !c) return FALSE;
  // All later puts go to this snapshot only.
  s.pending = CopyOf(c->mimeData());
  s.open = true;
  s.changed = false;
  return TRUE;
}

BOOL CloseClipboard() {
  ClipboardState& s = State();
  if (!s.open) return FALSE;
  s.open = false;
  QClipboard* c = SystemClipboard();
  // Ownership of the data passes to QClipboard. If nothing changed, the copy is dropped and the
  // system contents are left as they were.
  if (s.changed && c) c->setMimeData(s.pending.release());
  s.pending.reset();
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState& s = State();
  if (!s.open) return FALSE;
  // Marked changed, so closing publishes an empty clipboard even if nothing is put afterwards.
  s.pending = std::make_unique<QMimeData>();
  s.changed = true;
  return TRUE;
}

UINT RegisterClipboardFormat(LPCSTR name) {
  if (!name || !*name) return 0;
  ClipboardState& s = State();
  // The name is lower-cased and then looked up linearly: "MyFmt" and "myfmt" share one number, and
  // a third new name gets 0xC002.
  const QString mime = kRegisteredMimePrefix + QString::fromLatin1(name).toLower();
  for (const auto& [number, registered] : s.registered)
    if (registered == mime) return number;
  const UINT number = kFirstRegisteredFormat + static_cast<UINT>(s.registered.size());
  s.registered[number] = mime;
  return number;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  const QMimeData* data = Current();
  if (!data) return FALSE;
  // Either text format asks only whether there is text; either image format asks only whether
  // there is an image.
  if (IsText(format)) return data->hasText();
  if (IsImage(format)) return data->hasImage();
  auto mime = MimeOf(format);
  return mime && data->hasFormat(*mime);
}

BOOL SetClipboardData(UINT format, const void* data, size_t size) {
  ClipboardState& s = State();
  // A null pointer is accepted only with size 0, which puts empty data.
  if (!s.open || (!data && size)) return FALSE;
  const char* bytes = static_cast<const char*>(data);
  // Image formats fall through to MimeOf, which knows no MIME type for them, so they return FALSE
  // here; images go through SetClipboardImage instead.
  if (IsText(format)) {
    s.pending->setText(FromProgramText(bytes, size));
  } else if (auto mime = MimeOf(format)) {
    s.pending->setData(*mime, QByteArray(bytes, static_cast<qsizetype>(size)));
  } else {
    return FALSE;
  }
  s.changed = true;
  return TRUE;
}

std::optional<std::vector<uint8_t>> GetClipboardData(UINT format) {
  if (!State().open) return std::nullopt;
  const QMimeData* data = Current();
  if (IsText(format)) {
    if (!data->hasText()) return std::nullopt;
    return ToProgramText(data->text());
  }
  auto mime = MimeOf(format);
  if (!mime || !data->hasFormat(*mime)) return std::nullopt;
  QByteArray bytes = data->data(*mime);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

BOOL SetClipboardImage(const ClipboardImage& image) {
  ClipboardState& s = State();
  // Negative sizes are clamped before multiplying, so the count cannot wrap; for example, 3 by 2
  // needs exactly 6 pixels.
  const size_t count = static_cast<size_t>(std::max(image.width, 0)) * static_cast<size_t>(std::max(image.height, 0));
  if (!s.open || image.width <= 0 || image.height <= 0 || image.pixels.size() != count) return FALSE;
  QImage q(image.width, image.height, QImage::Format_ARGB32);
  // Each row copies width times 4 bytes into the ARGB32 scan line, one 0xAARRGGBB value per pixel.
  for (int y = 0; y < image.height; ++y)
    std::memcpy(q.scanLine(y), image.pixels.data() + static_cast<size_t>(y) * image.width,
                static_cast<size_t>(image.width) * 4);
  s.pending->setImageData(q);
  s.changed = true;
  return TRUE;
}

std::optional<ClipboardImage> GetClipboardImage() {
  if (!State().open) return std::nullopt;
  const QMimeData* data = Current();
  if (!data->hasImage()) return std::nullopt;
  // Conversion to ARGB32 gives the same pixel layout as ClipboardImage; a null result means the
  // image data could not be read.
  QImage q = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_ARGB32);
  if (q.isNull()) return std::nullopt;
  ClipboardImage image{q.width(), q.height(), {}};
  image.pixels.resize(static_cast<size_t>(q.width()) * q.height());
  for (int y = 0; y < q.height(); ++y)
    std::memcpy(image.pixels.data() + static_cast<size_t>(y) * q.width(), q.constScanLine(y),
                static_cast<size_t>(q.width()) * 4);
  return image;
}

}  // namespace platform
