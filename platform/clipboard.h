#pragma once
// The clipboard in the Windows manner, over the desktop's clipboard: open,
// empty, put and get data by format, close. Text is exchanged with other
// programs as UTF-8 with LF line ends and handed to the program as its own
// 8-bit strings (Latin-1) with CR LF line ends; a registered format travels
// under a MIME type of its own ("application/x-kn-<name>"), so only this
// program reads it; images are exchanged as images.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "windef.h"

namespace platform {

inline constexpr UINT CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_DIB = 8, CF_OEMTEXT = 7,
                      CF_DSPTEXT = 0x81, CF_DSPBITMAP = 0x82, CF_DSPMETAFILEPICT = 0x83;
// Registered formats are numbered from here on.
inline constexpr UINT kFirstRegisteredFormat = 0xC000;

// An image as the clipboard carries it: rows top first, one 0xAARRGGBB value a pixel.
struct ClipboardImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// Fails while another caller holds it open, and without a running application.
BOOL OpenClipboard(HWND owner);
// Publishes what was put since opening.
BOOL CloseClipboard();
// Needs the clipboard open.
BOOL EmptyClipboard();
// The same number for the same name (compared without regard to case); 0 for an empty name.
UINT RegisterClipboardFormat(LPCSTR name);
// Formats present on the clipboard; the clipboard need not be open.
BOOL IsClipboardFormatAvailable(UINT format);

// Puts a copy of the bytes under the format (text: up to the first NUL).
// Needs the clipboard open; answers FALSE for formats it cannot carry.
BOOL SetClipboardData(UINT format, const void* data, size_t size);
// The bytes held under the format (text NUL-terminated); nothing when absent.
// Needs the clipboard open.
std::optional<std::vector<uint8_t>> GetClipboardData(UINT format);
BOOL SetClipboardImage(const ClipboardImage& image);
std::optional<ClipboardImage> GetClipboardImage();

}  // namespace platform
