#include "frame_host.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <functional>

#include "frame_bars.h"
#include "window_internal.h"

namespace platform::internal {
namespace {

bool gPlacing = false;  // the layer itself is placing a container: its client area is already known

QBoxLayout* Box(QBoxLayout::Direction d) {
  auto* box = new QBoxLayout(d);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  return box;
}

}  // namespace

FrameHost::FrameHost(HWND w) : QWidget(nullptr, Qt::Window), w_(w), menuBar_(new QMenuBar(this)) {
  menuBar_->setNativeMenuBar(false);
  auto* column = Box(QBoxLayout::TopToBottom);
  auto* middle = Box(QBoxLayout::LeftToRight);
  top_ = Box(QBoxLayout::TopToBottom);
  bottom_ = Box(QBoxLayout::TopToBottom);
  left_ = Box(QBoxLayout::LeftToRight);
  right_ = Box(QBoxLayout::LeftToRight);
  status_ = Box(QBoxLayout::TopToBottom);
  column->setMenuBar(menuBar_);
  column->addLayout(top_);
  column->addLayout(middle, 1);
  column->addLayout(bottom_);
  column->addLayout(status_);
  middle->addLayout(left_);
  middle->addWidget(w->widget, 1);
  middle->addLayout(right_);
  setLayout(column);
  setWindowTitle(QString::fromLatin1(w->text.c_str()));
}

QBoxLayout* FrameHost::Area(UINT side) {
  switch (side) {
    case AFX_IDW_DOCKBAR_BOTTOM: return bottom_;
    case AFX_IDW_DOCKBAR_LEFT: return left_;
    case AFX_IDW_DOCKBAR_RIGHT: return right_;
    case AFX_IDW_STATUS_BAR: return status_;
    default: return top_;
  }
}

QRect FrameHost::ClientOnScreen() const {
  QWidget* client = w_ ? w_->widget.data() : nullptr;
  if (!client) return {};
  return QRect(geometry().topLeft() + client->mapTo(this, QPoint(0, 0)), client->size());
}

QMargins FrameHost::Margins() const {
  QRect client = ClientOnScreen(), all = geometry();
  return QMargins(client.left() - all.left(), client.top() - all.top(), all.right() - client.right(),
                  all.bottom() - client.bottom());
}

void FrameHost::moveEvent(QMoveEvent*) { ClientMovedByQt(w_); }
void FrameHost::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (layout()) layout()->activate();
  ClientMovedByQt(w_);
}

void FrameHost::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (w_) SendMessage(w_, WM_CLOSE, 0, 0);
}

void FrameHost::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (w_ && e->type() == QEvent::ActivationChange && isActiveWindow() && GetActiveWindow() != w_) SetActiveWindow(w_);
}

FrameHost& FrameOf(HWND w) {
  if (!w->frame) {
    bool shown = w->widget->isVisible(), saved = gPlacing;
    gPlacing = true;
    QRect client = w->rect;
    w->widget->setParent(nullptr, Qt::Widget);
    w->frame = new FrameHost(w);
    w->widget->show();
    PlaceFrame(w, client);
    if (shown) w->frame->show();
    gPlacing = saved;
  }
  return *w->frame;
}

QWidget* TopWidget(HWND w) { return w->frame ? static_cast<QWidget*>(w->frame) : w->widget.data(); }

void ChangeFrame(HWND w, const std::function<void()>& change) {
  QRect client = w->rect;
  bool saved = gPlacing;
  gPlacing = true;
  change();
  gPlacing = saved;
  if (IsWindow(w)) PlaceFrame(w, client);
}

void PlaceFrame(HWND w, const QRect& client) {
  FrameHost& frame = *w->frame;
  bool saved = gPlacing;
  gPlacing = true;
  QCoreApplication::sendPostedEvents(&frame, QEvent::LayoutRequest);
  frame.layout()->activate();
  QMargins m = frame.Margins();
  QRect all = client.marginsAdded(m);
  if (frame.geometry() != all) frame.setGeometry(all);
  frame.layout()->activate();
  frame.placed = frame.geometry();
  gPlacing = saved;
}

void SizeDockedBar(HWND bar) {
  if (bar->dockSide == AFX_IDW_DOCKBAR_LEFT || bar->dockSide == AFX_IDW_DOCKBAR_RIGHT)
    bar->widget->setFixedWidth(bar->rect.width());
  else
    bar->widget->setFixedHeight(bar->rect.height());
}

void ClientMovedByQt(HWND w) {
  if (gPlacing || !w || !IsWindow(w) || !w->frame) return;
  QRect client = w->frame->ClientOnScreen();
  if (client == w->rect || client.isEmpty()) return;
  if (w->frame->geometry() == w->frame->placed) return PlaceFrame(w, w->rect);
  SetWindowPos(w, nullptr, client.x(), client.y(), client.width(), client.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace platform::internal

namespace platform {

BOOL SetFrameBar(HWND frame, HWND bar, UINT side) {
  if (!IsWindow(frame) || !IsWindow(bar) || (frame->style & WS_CHILD) || !(bar->style & WS_CHILD) ||
      bar->parent != frame)
    return FALSE;
  internal::FrameHost& host = internal::FrameOf(frame);
  internal::ChangeFrame(frame, [&] {
    bar->dockSide = side;
    internal::SizeDockedBar(bar);
    host.Area(side)->addWidget(bar->widget);
    bar->widget->setVisible(bar->visible);
  });
  return TRUE;
}

}  // namespace platform
