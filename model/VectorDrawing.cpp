/*
 * Draws text labels without painting a background box, using a small process-wide off-screen
 * device context. MakeLabelScratch must build that context before DrawVectorLabel draws anything,
 * and FreeLabelScratch releases it. When printing, a label goes straight to the port. On screen,
 * with inversion off, the label composites the port's pixels, the text and the result through the
 * scratch. With gInvertVectorLabels set, the text is combined with the port so that drawing it a
 * second time restores the pixels.
 */
#include "VectorDrawing.h"

#include "GrafPort.h"
#include "QDDraw.h"
#include "RGBColor.h"
#include "platform/gdi.h"

int16_t gInvertVectorLabels = 0;
int16_t gPaintEnabled = 1;

namespace {

constexpr int kScratchSize = 100;
constexpr platform::DWORD kCopy = 0xCC0020, kXnor = 0x990066;
constexpr platform::COLORREF kScratchBackground = 0xFFFFFF;

platform::HDC gScratch = nullptr;
platform::HBITMAP gScratchBitmap = nullptr;
platform::HGDIOBJ gScratchOld = nullptr;

}  // namespace

void MakeLabelScratch() {
  // Building twice is avoided, so repeated calls keep the first scratch.
  if (gScratch) return;
  platform::HDC screen = platform::GetDC(nullptr);
  gScratch = platform::CreateCompatibleDC(nullptr);
  // The bitmap is made compatible with the screen DC and not the fresh memory DC, whose default
  // bitmap is a monochrome 1 x 1 one, so labels keep their colour.
  gScratchBitmap = platform::CreateCompatibleBitmap(screen, kScratchSize, kScratchSize);
  platform::ReleaseDC(nullptr, screen);
  // The displaced object is kept so FreeLabelScratch can select it back before deleting the DC.
  gScratchOld = PortSelectObject(gScratch, platform::ToGdiObject(gScratchBitmap));
  platform::SetBkMode(gScratch, platform::OPAQUE);
  platform::SetTextAlign(gScratch, 0);
}

// Handles a partly built or absent scratch and clears all three handles, so a later
// MakeLabelScratch builds anew.
void FreeLabelScratch() {
  if (gScratch) {
    platform::SelectObject(gScratch, gScratchOld);
    platform::DeleteDC(gScratch);
  }
  if (gScratchBitmap) platform::DeleteObject(platform::ToGdiObject(gScratchBitmap));
  gScratch = nullptr;
  gScratchBitmap = nullptr;
  gScratchOld = nullptr;
}

void DrawVectorLabel(const Str255& text, int16_t h, int16_t v) {
  if (IsPrinting()) return DrawString(text);
  platform::HDC port = GetCurrentDC();
  // Without a scratch context or a current DC the label is silently not drawn.
  if (!gScratch || !port) return;
  const char* chars = reinterpret_cast<const char*>(text.Text());
  platform::SIZE extent{0, 0};
  platform::GetTextExtentPoint32A(gScratch, chars, text.Length(), &extent);
  RGBColor fore;
  GetForeColor(fore);
  platform::SetBkColor(gScratch, kScratchBackground);
  platform::SetTextColor(gScratch, RGBColorToDevice(fore));
  // The label's lower left is (h, v), so its top lies one text height up: v 200 with a 12-pixel
  // height gives top 188.
  const int top = v - extent.cy;
  // The text sits on a white opaque background and is combined by XNOR. White leaves the port
  // unchanged, and applying the same label again restores the original pixels.
  if (gInvertVectorLabels) {
    platform::TextOut(gScratch, 0, 0, chars, text.Length());
    platform::BitBlt(port, h, top, extent.cx, extent.cy, gScratch, 0, 0, kXnor);
    return;
  }
  // Copying the port's pixels in first and drawing the text transparently over them makes only the
  // glyphs change when the block is copied back.
  platform::BitBlt(gScratch, 0, 0, extent.cx, extent.cy, port, h, top, kCopy);
  platform::SetBkMode(gScratch, platform::TRANSPARENT);
  platform::TextOut(gScratch, 0, 0, chars, text.Length());
  platform::BitBlt(port, h, top, extent.cx, extent.cy, gScratch, 0, 0, kCopy);
  // Opaque mode is restored because the inverted path depends on the white background being
  // painted.
  platform::SetBkMode(gScratch, platform::OPAQUE);
}
