#include "Scrap.h"

#include <cstring>
#include <optional>
#include <vector>

#include "Menus.h"
#include "platform/clipboard.h"

using namespace platform;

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
    if (!gScrapFormat) RegisterScrapFormat(false);
    return {gScrapFormat};
  }
  return {};
}

std::optional<UINT> PresentFormat(OSType type) {
  for (UINT format : ReadFormats(type))
    if (IsClipboardFormatAvailable(format)) return format;
  return std::nullopt;
}

// Gives the handle the bytes; a handle that cannot grow keeps its contents
// and the memory error stays pending.
void CopyIntoHandle(Handle h, const uint8_t* bytes, int32_t n) {
  SetHandleSize(h, n);
  if (GetHandleSize(h) != n) return;
  if (n > 0) std::memcpy(*h, bytes, static_cast<size_t>(n));
}

// The private block holds the data followed by its length in its last four
// bytes. The length comes from whoever put the block there, so it must fit.
std::optional<int32_t> PrivateLength(const std::vector<uint8_t>& block) {
  if (block.size() < 4) return std::nullopt;
  int32_t n = 0;
  std::memcpy(&n, block.data() + block.size() - 4, 4);
  if (n < 0 || static_cast<size_t>(n) > block.size() - 4) return std::nullopt;
  return n;
}

int16_t ReadInto(Handle h, OSType type, UINT format) {
  auto block = GetClipboardData(format);
  if (!block) return kScrapError;
  if (type == kScrapText) {
    const size_t n = std::strlen(reinterpret_cast<const char*>(block->data()));
    CopyIntoHandle(h, block->data(), static_cast<int32_t>(n));
    return 0;
  }
  if (type == kScrapPrivate) {
    auto n = PrivateLength(*block);
    if (!n) return kScrapError;
    CopyIntoHandle(h, block->data(), *n);
    return 0;
  }
  return kScrapError;
}

}  // namespace

void RegisterScrapFormat(bool openClipboard) {
  const bool opened = openClipboard && OpenClipboard(GetMainWindowHandle());
  gScrapFormat = RegisterClipboardFormat(kPrivateFormatName);
  if (opened) CloseClipboard();
}

void NoteScrapType(OSType type) {
  if (!PresentFormat(type)) return;
  gScrapHasKnownType = true;
  gScrapLastType = type;
}

int16_t PutScrap(OSType type, Handle data) {
  if (!data || (type != kScrapText && type != kScrapPrivate)) return kScrapError;
  if (!OpenClipboard(GetMainWindowHandle())) return kScrapError;
  const int32_t size = GetHandleSize(data);
  std::vector<uint8_t> block(static_cast<size_t>(size) + 4, 0);
  if (size > 0) std::memcpy(block.data(), *data, static_cast<size_t>(size));
  UINT format = CF_OEMTEXT;
  if (type == kScrapPrivate) {
    std::memcpy(block.data() + size, &size, 4);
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
  int16_t result = format ? 0 : kScrapError;
  if (format && destination) result = ReadInto(destination, type, *format);
  CloseClipboard();
  return result;
}

bool ZeroScrap() {
  if (!OpenClipboard(GetMainWindowHandle())) return false;
  const bool emptied = EmptyClipboard();
  return CloseClipboard() && emptied;
}
