#pragma once
// The Qt container of a top-level window that has a menu bar or bars: the
// menu bar, four tool bar areas, a status area and, in the middle, the
// window's own widget (its client area). Only the layer's sources include
// this header.
#include <QMargins>
#include <QRect>
#include <QWidget>
#include <functional>

#include "windef.h"

class QMenuBar;
class QBoxLayout;

namespace platform::internal {

class FrameHost : public QWidget {
 public:
  explicit FrameHost(HWND w);
  void Detach() { w_ = nullptr; }
  QMenuBar& MenuBar() { return *menuBar_; }
  // The area for a bar: AFX_IDW_DOCKBAR_TOP, _BOTTOM, _LEFT, _RIGHT or AFX_IDW_STATUS_BAR.
  QBoxLayout* Area(UINT side);
  // The client area's screen rectangle, from where Qt's layout put it.
  QRect ClientOnScreen() const;
  // How far the container reaches beyond the client area on each side.
  QMargins Margins() const;
  // The container's rectangle as the layer last placed it: a change of the
  // parts inside (not of this rectangle) keeps the client area in place.
  QRect placed;

 protected:
  void moveEvent(QMoveEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  HWND w_;
  QMenuBar* menuBar_;
  QBoxLayout *top_, *bottom_, *left_, *right_, *status_;
};

// The window's container, made (and the window's widget moved into it) on first need.
FrameHost& FrameOf(HWND w);
// The top-level Qt widget showing a window: its container or its own widget.
QWidget* TopWidget(HWND w);
// Applies a change to the container's parts, keeping the client area where it was.
void ChangeFrame(HWND w, const std::function<void()>& change);
// Places a framed window's container so that its client area lands on `client` (screen coordinates).
void PlaceFrame(HWND w, const QRect& client);
// A docked bar keeps its window's height (its width at the sides).
void SizeDockedBar(HWND bar);
// The desktop or the layout moved the client area: the window learns its new rectangle.
void ClientMovedByQt(HWND w);

}  // namespace platform::internal
