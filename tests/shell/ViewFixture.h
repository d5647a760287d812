// A Macintosh-style window in a real (offscreen) window for the view tests:
// a top-level parent, a TOwlWindow host inside it and its TWindow, plus a view
// class that records what the tree asks of it.
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ShellDoubles.h"
#include "TOwlWindow.h"
#include "TWindow.h"
#include "platform/cwnd.h"

class RecordingView : public TView {
public:
  void Resize(int32_t width, int32_t height, bool invalidate) override {
    ++resizes;
    TView::Resize(width, height, invalidate);
  }
  TCommand* DoMouseCommand(ZN_CPoint point, TToolboxEvent*, LongPoint) override {
    clicks.push_back(point);
    return nullptr;
  }
  bool DoSetCursor(ZN_CPoint, RgnHandle) override { return true; }
  int resizes = 0;
  std::vector<ZN_CPoint> clicks;
};

struct HostedWindow {
  platform::CWnd parent;
  TOwlWindow* host = nullptr;
  TWindow* window = nullptr;

  explicit HostedWindow(TShellDocument* document = nullptr, int width = 300, int height = 200,
                        TWindow* made = new TWindow) {
    parent.CreateEx(0, nullptr, "frame", platform::WS_OVERLAPPEDWINDOW | platform::WS_VISIBLE, 10, 10, width + 40,
                    height + 40, nullptr, 0);
    host = new TOwlWindow(&parent, "window", {0, 0}, {width, height});
    EXPECT_TRUE(host->Create(nullptr));
    window = made;
    window->IWindow(document, new TWindowPort(host), true, true, false);
  }
  ~HostedWindow() {
    delete window;
    parent.DestroyWindow();
  }

  template <class View = RecordingView>
  View* AddView(TView* superView, LongPoint location, LongPoint size, int32_t hDeterminer = TView::kSizeFixed,
                int32_t vDeterminer = TView::kSizeFixed) {
    auto* view = new View;
    view->IView(nullptr, superView, location, size, hDeterminer, vDeterminer);
    return view;
  }
};
