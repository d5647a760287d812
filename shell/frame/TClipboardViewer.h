// The view of the clipboard window: it draws the clipboard's contents in the
// best format it knows (a bitmap stretched to the view, text as one line,
// or a metafile picture scaled by its extents), and a one-line notice for
// any other format.
#pragma once

#include <cstdint>

#include "ShellServices.h"
#include "TView.h"

class TWindow;

class TClipboardViewer : public TView, public TClipView {
  ZN_CLASS_ID(TView, 341)

public:
  // Makes the viewer inside the window, following the window's size.
  static TClipboardViewer* Attach(TWindow* window);
  void Draw(const ZN_CRect& area) override;
  void SuperViewChangedSize(LongPoint delta, bool invalidate) override;
  // As the application's clipboard window: what is on the clipboard is the viewer's.
  void DeleteViewOrDocument() override { TView::DeleteViewOrDocument(); }
  int32_t WriteScrap(void* destination, uint32_t type) override;
};

// The clipboard window the application keeps for its whole run (a hidden
// window of kind 1502); deleting the window ends it.
TWindow* MakeClipboardWindow();

// The device measures a metafile picture is scaled by.
struct DeviceMeasures {
  int32_t horzRes, vertRes, horzSize, vertSize;  // pixels and millimetres
};
// The viewport extent that shows a metafile picture of the extents in a W by H
// view (isotropic and anisotropic pictures); false when it is drawn unscaled
// (other mapping modes, and extents or measures that would divide by zero).
bool MetafileViewportExtent(int32_t mapMode, int32_t xExtent, int32_t yExtent, int32_t width, int32_t height,
                            const DeviceMeasures& device, platform::SIZE& extent);
