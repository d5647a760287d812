/*
 * Draws the clipboard's contents into the viewer's host window. Draw takes the first offered
 * format from a fixed priority list, opens the clipboard, and passes the device context to a
 * helper. Bitmaps are stretched to the view pixel by pixel, text is drawn as one line, and
 * metafile pictures are scaled through MetafileViewportExtent. Other formats, or only the private
 * registered format, get a notice. MakeClipboardWindow builds the window from its template and
 * registers its viewer with the application.
 */
#include "TClipboardViewer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "CChildFrame.h"
#include "TMacApplication.h"
#include "TOwlView.h"
#include "TWindow.h"
#include "platform/clipboard.h"
#include "platform/metafile.h"

namespace {

// The order decides what is drawn when several formats are offered: bitmaps come before metafiles
// and metafiles before text. Entries after CF_TEXT only ever reach the notice.
constexpr platform::UINT kPriority[] = {
    platform::CF_BITMAP, platform::CF_DIB, platform::CF_DSPBITMAP, platform::CF_DSPMETAFILEPICT,
    platform::CF_METAFILEPICT, platform::CF_OEMTEXT, platform::CF_DSPTEXT, platform::CF_TEXT,
    5 /* DIF */, 128 /* OWNERDISPLAY */, 9 /* PALETTE */, 11 /* RIFF */, 4 /* SYLK */, 6 /* TIFF */, 12 /* WAVE */};
// Three 32-bit fields start the metafile-picture data, and the metafile bits follow them.
constexpr size_t kPictureFields = 12;  // mapping mode, x extent, y extent

platform::UINT FirstAvailableFormat() {
  for (platform::UINT format : kPriority)
    if (platform::IsClipboardFormatAvailable(format)) return format;
  return 0;
}

void DrawClipboardNotice(platform::HDC dc, const char* notice) {
  TextOut(dc, 0, 0, notice, static_cast<int>(std::strlen(notice)));
}

void DrawClipboardBitmap(platform::HDC dc, int32_t width, int32_t height) {
  const auto image = platform::GetClipboardImage();
  // A missing image, or one whose pixel count is not width times height, draws nothing.
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->pixels.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height))
    return;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // Nearest-pixel scaling: for a 100-pixel-wide image in a 50-pixel view, view column x reads
      // image column 2x.
      const uint32_t argb = image->pixels[static_cast<size_t>(y * image->height / height) * image->width +
                                          static_cast<size_t>(x * image->width / width)];
      SetPixel(dc, x, y, platform::RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
    }
}

// The text as one line, bounded by the data's size.
void DrawClipboardText(platform::HDC dc, platform::UINT format) {
  const auto data = platform::GetClipboardData(format);
  if (!data) return;
  std::string line(reinterpret_cast<const char*>(data->data()), data->size());
  // Cuts the text at the first NUL, because the data's size can include a terminator and padding.
  line.resize(std::strlen(line.c_str()));
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  TextOut(dc, 0, 0, line.c_str(), static_cast<int>(line.size()));
}

void DrawClipboardMetafile(platform::HDC dc, platform::UINT format, int32_t width, int32_t height) {
  const auto data = platform::GetClipboardData(format);
  if (!data || data->size() < kPictureFields) return;
  int32_t fields[3];
  std::memcpy(fields, data->data(), kPictureFields);
  platform::HMETAFILE metafile = platform::SetMetaFileBitsEx(static_cast<platform::UINT>(data->size() - kPictureFields),
                                                             data->data() + kPictureFields);
  if (!metafile) return;
  const DeviceMeasures device{GetDeviceCaps(dc, platform::HORZRES), GetDeviceCaps(dc, platform::VERTRES),
                              GetDeviceCaps(dc, platform::HORZSIZE), GetDeviceCaps(dc, platform::VERTSIZE)};
  platform::SIZE extent{0, 0};
  if (MetafileViewportExtent(fields[0], fields[1], fields[2], width, height, device, extent)) {
    SetMapMode(dc, fields[0]);
    SetViewportExtEx(dc, extent.cx, extent.cy, nullptr);
  }
  PlayMetaFile(dc, metafile);
  platform::DeleteMetaFile(metafile);
}

}  // namespace

bool MetafileViewportExtent(int32_t mapMode, int32_t xExtent, int32_t yExtent, int32_t width, int32_t height,
                            const DeviceMeasures& d, platform::SIZE& extent) {
  if (mapMode != platform::MM_ISOTROPIC && mapMode != platform::MM_ANISOTROPIC) return false;
  if (xExtent == 0) {
    extent = {width, height};
    return true;
  }
  if (d.horzSize == 0 || d.vertSize == 0 || d.horzRes == 0 || d.vertRes == 0 || yExtent == 0) return false;
  // Positive extents give the picture's size in hundredths of a millimetre, which is turned into
  // pixels: 1000 on a device of 1024 pixels over 320 mm gives 1024*1000/320/100 = 32.
  if (xExtent > 0) {
    extent = {static_cast<platform::LONG>(int64_t{d.horzRes} * xExtent / d.horzSize / 100),
              static_cast<platform::LONG>(int64_t{d.vertRes} * yExtent / d.vertSize / 100)};
    return true;
  }
  // An aspect ratio only: the largest picture of that shape that fits the view.
  const int64_t sx = -(int64_t{d.horzSize} * width * 100 / d.horzRes / xExtent);
  const int64_t sy = -(int64_t{d.vertSize} * height * 100 / d.vertRes / yExtent);
  const int64_t s = std::min(sx, sy);
  extent = {static_cast<platform::LONG>(-(int64_t{d.horzRes} * xExtent * s / d.horzSize / 100)),
            static_cast<platform::LONG>(-(int64_t{d.vertRes} * yExtent * s / d.vertSize / 100))};
  return true;
}

int32_t TClipboardViewer::WriteScrap(void* destination, uint32_t type) {
  return GetScrap(static_cast<Handle>(destination), type);
}

TWindow* MakeClipboardWindow() {
  TWindow* window = NewTemplateWindow(kClipboardWindowKind, nullptr);
  if (!window) return nullptr;
  if (TMacApplication* app = GetMacApplication())
    if (auto* viewer = window->CountSubViews() ? dynamic_cast<TClipboardViewer*>(window->SubViewAt(1)) : nullptr) {
      app->SetClipboardWindow(viewer);
      app->ClaimClipboard(viewer);
    }
  return window;
}

TClipboardViewer* TClipboardViewer::Attach(TWindow* window) {
  auto* viewer = new TClipboardViewer;
  LongPoint location{0, 0}, size = window->fSize;
  viewer->IView(nullptr, window, location, size, kSizeSameAsSuperView, kSizeSameAsSuperView);
  return viewer;
}

void TClipboardViewer::SuperViewChangedSize(LongPoint delta, bool invalidate) {
  // The whole extent is invalidated, because a stretched bitmap or a scaled picture changes
  // everywhere when the size changes.
  TView::SuperViewChangedSize(delta, invalidate);
  AdjustSize();
  InvalidateExtent();
}

void TClipboardViewer::Draw(const ZN_CRect&) {
  if (!fHostWindow || !fHostWindow->m_hWnd) return;
  const platform::UINT format = FirstAvailableFormat();
  // When only the private registered format is offered, Draw still goes on, and it reaches the
  // notice because format is 0.
  const bool privateData = platform::IsClipboardFormatAvailable(platform::RegisterClipboardFormat("KMOX"));
  if (format == 0 && !privateData) return;
  platform::HDC dc = platform::GetDC(fHostWindow->m_hWnd);
  if (!OpenClipboard(fHostWindow->m_hWnd)) {
    ReleaseDC(fHostWindow->m_hWnd, dc);
    return;
  }
  switch (format) {
    case platform::CF_BITMAP:
    case platform::CF_DIB:
    case platform::CF_DSPBITMAP: DrawClipboardBitmap(dc, fSize.h, fSize.v); break;
    case platform::CF_OEMTEXT:
    case platform::CF_DSPTEXT:
    case platform::CF_TEXT: DrawClipboardText(dc, format); break;
    case platform::CF_DSPMETAFILEPICT:
    case platform::CF_METAFILEPICT: DrawClipboardMetafile(dc, format, fSize.h, fSize.v); break;
    default: DrawClipboardNotice(dc, "unviewable clipboard format"); break;
  }
  platform::CloseClipboard();
  ReleaseDC(fHostWindow->m_hWnd, dc);
}
