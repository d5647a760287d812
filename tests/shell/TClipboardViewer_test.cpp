/*
 * Tests the clipboard viewer in two ways. The first test covers the pure function that picks a
 * viewport extent for a metafile from its map mode and stored extents. The second puts real
 * clipboard contents behind a hosted 200 by 100 window, draws, and reads the pixels back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TClipboardViewer.h"
#include "ViewFixture.h"
#include "platform/clipboard.h"
#include "platform/metafile.h"

using namespace platform;

namespace {

TEST(ClipboardViewer, MetafileExtents) {
  const DeviceMeasures device{1000, 800, 250, 200};  // 4 pixels a millimetre both ways
  // Each case gives a map mode and the metafile's stored x and y extents, whether
  // MetafileViewportExtent should report scaling, and the extent it should produce when it does.
  struct Case {
    int32_t mapMode, x, y;
    bool scaled;
    SIZE extent;
  };
  // Positive extents are hundredths of a millimetre: 2500 by 1000 is 25 by 10 mm, which at 4
  // pixels a millimetre gives 100 by 40. Negative pairs give only a shape, scaled to fit the 200
  // by 100 view.
  const Case cases[] = {
      {MM_ANISOTROPIC, 0, 0, true, {200, 100}},       // no extent: the view
      {MM_ANISOTROPIC, 2500, 1000, true, {100, 40}},  // 25 mm by 10 mm
      {MM_ISOTROPIC, -2, -1, true, {200, 100}},       // 2:1 fitted into 200 by 100
      {MM_ISOTROPIC, -1, -1, true, {100, 100}},       // square: limited by the height
      {MM_ANISOTROPIC, -2, 0, false, {0, 0}},         // a zero extent is drawn unscaled
      {MM_TEXT, 100, 100, false, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mapMode << " " << c.x << " " << c.y);
    SIZE extent{0, 0};
    // The 200 and 100 are the view's width and height, matching the hosted window used below.
    EXPECT_EQ(MetafileViewportExtent(c.mapMode, c.x, c.y, 200, 100, device, extent), c.scaled);
    // The extent is checked only when scaling is reported, because the test sets no expectation
    // for it otherwise.
    if (c.scaled) {
      EXPECT_EQ(extent.cx, c.extent.cx);
      EXPECT_EQ(extent.cy, c.extent.cy);
    }
  }
  SIZE extent{0, 0};
  // A device with zero pixels and zero millimetres must report no scaling, even for an
  // aspect-ratio extent that would scale on a real device.
  EXPECT_FALSE(MetafileViewportExtent(MM_ANISOTROPIC, -2, -1, 200, 100, DeviceMeasures{0, 0, 0, 0}, extent));
}

TEST(ClipboardViewer, ShowsTheBitmapBeforeTheTextAndANoticeForPrivateData) {
  RecordingApp app;
  HostedWindow hosted{nullptr, 200, 100};
  // The host is shown so the viewer's drawing reaches a visible window whose pixels the lambda
  // below can read.
  ShowWindow(hosted.host->m_hWnd, SW_SHOW);
  TClipboardViewer* viewer = TClipboardViewer::Attach(hosted.window);
  HWND host = viewer->GetHostWindow()->m_hWnd;
  // Reads one pixel straight from the host window's DC, taking and releasing a DC on each call.
  const auto pixel = [host](int x, int y) {
    HDC dc = GetDC(host);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(host, dc);
    return c;
  };
  ASSERT_TRUE(OpenClipboard(host));
  EmptyClipboard();
  const char text[] = "first line\r\nsecond";
  // The size leaves out the terminating NUL.
  SetClipboardData(CF_TEXT, text, sizeof text - 1);
  // A two-pixel image, red then blue. When stretched across the 200-pixel width, each pixel covers
  // a 100-pixel half, so a red left half shows the bitmap was drawn instead of the text.
  ClipboardImage image{2, 1, {0xFFFF0000, 0xFF0000FF}};
  SetClipboardImage(image);
  CloseClipboard();
  // The rectangle is top, left, bottom, right, so it covers the whole 200 by 100 window.
  viewer->Draw(ZN_CRect{0, 0, 100, 200});
  EXPECT_EQ(pixel(50, 50), RGB(255, 0, 0));   // the left half of the stretched bitmap
  EXPECT_EQ(pixel(150, 50), RGB(0, 0, 255));  // its right half

  ASSERT_TRUE(OpenClipboard(host));
  EmptyClipboard();
  const char privateData[] = "\x00\x00\x00\x04KMOX";
  // Only a registered private format is on the clipboard now, so the viewer has nothing it can
  // render and should show its notice.
  SetClipboardData(RegisterClipboardFormat("KMOX"), privateData, sizeof privateData - 1);
  CloseClipboard();
  {
    HDC dc = GetDC(host);
    const RECT all{0, 0, 200, 100};
    FillRect(dc, &all, GetStockBrush(WHITE_BRUSH));
    ReleaseDC(host, dc);
  }
  viewer->Draw(ZN_CRect{0, 0, 100, 200});
  // The one-line notice is drawn at the top, nothing below it.
  bool inked = false;
  // Scans the top 16 rows for any pixel that is not white.
  for (int x = 0; x < 200 && !inked; ++x)
    for (int y = 0; y < 16 && !inked; ++y) inked = pixel(x, y) != RGB(255, 255, 255);
  EXPECT_TRUE(inked);
  // Where the blue half was, the window must stay white: the notice draws nothing this low.
  EXPECT_EQ(pixel(150, 50), RGB(255, 255, 255));
}

}  // namespace
