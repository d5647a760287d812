/*
 * Moves scrap data between handles and the platform clipboard. PutScrap writes text followed by
 * zero bytes, private data with its length appended, and pictures as a mapping-mode-and-extents
 * header followed by metafile bytes. GetScrap finds the first clipboard format present for a type,
 * and ReadInto turns that format back into a handle. A picture in a handle is a ScrapPicture whose
 * metafile field is a number into a table of kept metafiles, so the handle never holds the
 * metafile itself. PutScrap, GetScrap and ZeroScrap each open the clipboard on the main window and
 * close it on every path where it was opened.
 */
#include "Scrap.h"

#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "Menus.h"
#include "platform/clipboard.h"
#include "platform/gdi.h"

using namespace platform;

// This is 0 until RegisterScrapFormat or PutScrap registers the private format name; later calls
// reuse the number.
uint32_t gScrapFormat = 0;
bool gScrapHasKnownType = false;
OSType gScrapLastType = 0;

namespace {

constexpr const char* kPrivateFormatName = "KMOX";

// The clipboard formats a scrap type is read from, in order of preference.
std::vector<UINT> ReadFormats(OSType type) {
  if (type == kScrapText) return {CF_OEMTEXT, CF_DSPTEXT, CF_TEXT};
  if (type == kScrapPicture) return {CF_METAFILEPICT, CF_DSPMETAFILEPICT, CF_BITMAP, CF_DSPBITMAP};
  if (type == kScrapPrivate) {
    // This registers without opening the clipboard; on the GetScrap path the clipboard is already
    // open here.
    if (!gScrapFormat) RegisterScrapFormat(false);
    return {gScrapFormat};
  }
  // Unknown types have no formats, so PresentFormat answers none and GetScrap answers kScrapError.
  return {};
}

// Answers the first format in ReadFormats order that the clipboard offers; for example, text
// present only as CF_TEXT answers CF_TEXT after the two earlier text formats miss.
std::optional<UINT> PresentFormat(OSType type) {
  for (UINT format : ReadFormats(type))
    if (IsClipboardFormatAvailable(format)) return format;
  return std::nullopt;
}

// Gives the handle the bytes; a handle that cannot grow keeps its contents
// and the memory error stays pending.
void CopyIntoHandle(Handle h, const uint8_t* bytes, int32_t n) {
  SetHandleSize(h, n);
  // A failed resize leaves the old, smaller block, and copying n bytes into it would run past its
  // end.
  if (GetHandleSize(h) != n) return;
  if (n > 0) std::memcpy(*h, bytes, static_cast<size_t>(n));
}

// The private block holds the data followed by its length in its last four
// bytes. The length comes from whoever put the block there, so it must fit.
std::optional<int32_t> PrivateLength(const std::vector<uint8_t>& block) {
  if (block.size() < 4) return std::nullopt;
  int32_t n = 0;
  std::memcpy(&n, block.data() + block.size() - 4, 4);
  // Example: 10 data bytes are stored in a 14-byte block ending in 10, and 10 ≤ 14 − 4 passes; a
  // negative length, or one longer than the bytes before it, answers none.
  if (n < 0 || static_cast<size_t>(n) > block.size() - 4) return std::nullopt;
  return n;
}

std::map<uint32_t, HMETAFILE>& ScrapMetafiles() {
  static std::map<uint32_t, HMETAFILE> metafiles;
  return metafiles;
}

// On the clipboard a metafile picture is the mapping mode and the two extents
// (32-bit each) followed by the metafile's bytes.
constexpr size_t kPictureFields = 12;

// Only a handle of exactly sizeof(ScrapPicture), whose number names a kept metafile, becomes a
// block.
std::optional<std::vector<uint8_t>> PictureBlock(Handle data) {
  ScrapPicture picture;
  if (GetHandleSize(data) != static_cast<int32_t>(sizeof picture)) return std::nullopt;
  std::memcpy(&picture, *data, sizeof picture);
  HMETAFILE metafile = ScrapMetafile(picture.metafile);
  if (!metafile) return std::nullopt;
  // The first GetMetaFileBitsEx call, given no buffer, answers the metafile's byte count, which
  // sizes the block after the 12 header bytes.
  std::vector<uint8_t> block(kPictureFields + GetMetaFileBitsEx(metafile, 0, nullptr));
  // Copies mapMode, xExtent and yExtent, the first 12 bytes of the record; the metafile number is
  // not written to the clipboard.
  std::memcpy(block.data(), &picture, kPictureFields);
  GetMetaFileBitsEx(metafile, static_cast<UINT>(block.size() - kPictureFields), block.data() + kPictureFields);
  return block;
}

int16_t KeepPicture(Handle h, ScrapPicture picture, HMETAFILE metafile) {
  picture.metafile = KeepScrapMetafile(metafile);
  CopyIntoHandle(h, reinterpret_cast<const uint8_t*>(&picture), sizeof picture);
  // When the handle cannot take the record, the number is given up at once, so the metafile is not
  // kept with no handle naming it.
  if (GetHandleSize(h) != static_cast<int32_t>(sizeof picture)) DeleteScrapMetafile(picture.metafile);
  return 0;
}

int16_t ReadPicture(Handle h, const std::vector<uint8_t>& block) {
  if (block.size() < kPictureFields) return kScrapError;
  // The metafile is rebuilt from the bytes after the header; a block no longer than the header
  // carries none.
  HMETAFILE metafile =
      SetMetaFileBitsEx(static_cast<UINT>(block.size() - kPictureFields), block.data() + kPictureFields);
  if (!metafile) return kScrapError;
  ScrapPicture picture;
  std::memcpy(&picture, block.data(), kPictureFields);
  return KeepPicture(h, picture, metafile);
}

// A bitmap becomes a picture of its own size that copies it at (0, 0).
int16_t ReadBitmapPicture(Handle h) {
  auto image = GetClipboardImage();
  // Both sizes must lie in 1..0x7FFF, and the pixel list must hold exactly width × height entries,
  // one per 32-bit pixel passed to CreateBitmap.
  if (!image || image->width <= 0 || image->height <= 0 || image->width > 0x7FFF || image->height > 0x7FFF ||
      image->pixels.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height))
    return kScrapError;
  HBITMAP bitmap = CreateBitmap(image->width, image->height, 1, 32, image->pixels.data());  // B, G, R, A in memory
  if (!bitmap) return kScrapError;
  HDC source = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(source, bitmap);
  HDC recording = CreateMetaFile(nullptr);
  // The BitBlt is recorded into the metafile DC rather than drawn.
  BitBlt(recording, 0, 0, image->width, image->height, source, 0, 0, SRCCOPY);
  HMETAFILE metafile = CloseMetaFile(recording);
  // The old bitmap goes back into the DC before the bitmap is deleted, because GDI does not delete
  // a bitmap that is still selected into a DC.
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(ToGdiObject(bitmap));
  return KeepPicture(h, ScrapPicture{MM_ANISOTROPIC, image->width, image->height, 0}, metafile);
}

int16_t ReadInto(Handle h, OSType type, UINT format) {
  // Bitmap formats are read through GetClipboardImage, so no raw clipboard block is fetched for
  // them.
  if (type == kScrapPicture && (format == CF_BITMAP || format == CF_DSPBITMAP)) return ReadBitmapPicture(h);
  auto block = GetClipboardData(format);
  if (!block) return kScrapError;
  if (type == kScrapText) {
    // Text runs to the first zero byte; the four zero bytes that PutScrap appends end text written
    // by this program.
    const size_t n = std::strlen(reinterpret_cast<const char*>(block->data()));
    CopyIntoHandle(h, block->data(), static_cast<int32_t>(n));
    return 0;
  }
  if (type == kScrapPrivate) {
    auto n = PrivateLength(*block);
    if (!n) return kScrapError;
    // Only the first n bytes are kept, which drops the trailing length word.
    CopyIntoHandle(h, block->data(), *n);
    return 0;
  }
  if (type == kScrapPicture && (format == CF_METAFILEPICT || format == CF_DSPMETAFILEPICT))
    return ReadPicture(h, *block);
  return kScrapError;
}

}  // namespace

void RegisterScrapFormat(bool openClipboard) {
  // The clipboard is opened only when asked, and only a clipboard this call opened is closed.
  const bool opened = openClipboard && OpenClipboard(GetMainWindowHandle());
  gScrapFormat = RegisterClipboardFormat(kPrivateFormatName);
  if (opened) CloseClipboard();
}

void NoteScrapType(OSType type) {
  // A type is recorded only when one of its formats is present; gScrapHasKnownType is never
  // cleared here, so the globals describe the last type found.
  if (!PresentFormat(type)) return;
  gScrapHasKnownType = true;
  gScrapLastType = type;
}

uint32_t KeepScrapMetafile(HMETAFILE metafile) {
  static uint32_t last = 0;
  // A null metafile answers 0, a number that is never stored, so ScrapMetafile(0) finds nothing.
  if (!metafile) return 0;
  // Steps the counter past 0 and past numbers still in use, wrapping around. For example, with 1
  // and 2 kept and last at 0, the next number is 3.
  while (++last == 0 || ScrapMetafiles().count(last)) {
  }
  ScrapMetafiles()[last] = metafile;
  return last;
}

HMETAFILE ScrapMetafile(uint32_t number) {
  auto at = ScrapMetafiles().find(number);
  return at == ScrapMetafiles().end() ? nullptr : at->second;
}

void DeleteScrapMetafile(uint32_t number) {
  auto at = ScrapMetafiles().find(number);
  if (at == ScrapMetafiles().end()) return;
  // The metafile itself is deleted before its number is dropped.
  DeleteMetaFile(at->second);
  ScrapMetafiles().erase(at);
}

int16_t PutScrap(OSType type, Handle data) {
  // Other types are refused before the clipboard is opened.
  if (!data || (type != kScrapText && type != kScrapPrivate && type != kScrapPicture)) return kScrapError;
  if (type == kScrapPicture) {
    auto block = PictureBlock(data);
    if (!block || !OpenClipboard(GetMainWindowHandle())) return kScrapError;
    // Pictures are written only as CF_METAFILEPICT.
    const BOOL put = SetClipboardData(CF_METAFILEPICT, block->data(), block->size());
    CloseClipboard();
    return put ? 0 : kScrapError;
  }
  if (!OpenClipboard(GetMainWindowHandle())) return kScrapError;
  const int32_t size = GetHandleSize(data);
  // Four zero bytes follow the data; they end the text for readers, and for private data they are
  // overwritten by the length.
  std::vector<uint8_t> block(static_cast<size_t>(size) + 4, 0);
  if (size > 0) std::memcpy(block.data(), *data, static_cast<size_t>(size));
  // Text is written as CF_OEMTEXT, the first text format ReadFormats looks for.
  UINT format = CF_OEMTEXT;
  if (type == kScrapPrivate) {
    std::memcpy(block.data() + size, &size, 4);
    // Registers directly, because the clipboard is already open here.
    if (!gScrapFormat) gScrapFormat = RegisterClipboardFormat(kPrivateFormatName);
    format = gScrapFormat;
  }
  const BOOL put = SetClipboardData(format, block.data(), block.size());
  CloseClipboard();
  return put ? 0 : kScrapError;
}

int16_t GetScrap(Handle destination, OSType type) {
  if (!OpenClipboard(GetMainWindowHandle())) return kScrapError;
  auto format = PresentFormat(type);
  // A present format answers 0 even for a null destination; with a handle, the answer is
  // ReadInto's.
  int16_t result = format ? 0 : kScrapError;
  if (format && destination) result = ReadInto(destination, type, *format);
  CloseClipboard();
  return result;
}

bool ZeroScrap() {
  if (!OpenClipboard(GetMainWindowHandle())) return false;
  // The clipboard is closed even when emptying fails, and the answer is true only when both calls
  // succeed.
  const bool emptied = EmptyClipboard();
  return CloseClipboard() && emptied;
}
