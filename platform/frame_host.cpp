/*
 * Builds and keeps the Qt container of a top-level window: a column of menu bar, top area, a
 * middle row (left area, the window's widget, right area), bottom area and status area. FrameOf
 * makes it on first need, and bars are then put on lines of their own, in rows or in tool windows
 * by the platform functions at the end. Each of those changes runs inside ChangeFrame, which
 * afterwards calls PlaceFrame so the client area stays on the window's rectangle. gPlacing marks
 * the layer's own placements, so the events they cause are not taken for the user moving the
 * window; other moves reach ClientMovedByQt, which hands the new client rectangle to the window. A
 * bar's dockSide, inDockRow and floater record where it sits for GetFrameBarPlace and TakeBarOut.
 */
#include "frame_host.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <algorithm>
#include <functional>

#include "frame_bars.h"
#include "window_internal.h"

namespace platform::internal {
namespace {

bool gPlacing = false;  // the layer itself is placing a container: its client area is already known

// No margins or spacing, so areas and rows add nothing around their widgets and Margins measures
// only the menu bar and the bars.
QBoxLayout* Box(QBoxLayout::Direction d) {
  auto* box = new QBoxLayout(d);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  return box;
}

}  // namespace

// The window's widget sits in the middle with stretch 1 and takes the room the bars leave; top and
// bottom areas stack their lines downwards, side areas lay them side by side.
FrameHost::FrameHost(HWND w) : QWidget(nullptr, Qt::Window), w_(w), menuBar_(new QMenuBar(this)) {
  // Kept inside the widget so that the menu bar is part of the layout and counts in Margins.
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

// Any other value, such as AFX_IDW_DOCKBAR_FLOAT or 0, falls to the top area.
QBoxLayout* FrameHost::Area(UINT side) {
  switch (side) {
    case AFX_IDW_DOCKBAR_BOTTOM: return bottom_;
    case AFX_IDW_DOCKBAR_LEFT: return left_;
    case AFX_IDW_DOCKBAR_RIGHT: return right_;
    case AFX_IDW_STATUS_BAR: return status_;
    default: return top_;
  }
}

// A top-level widget's geometry excludes the desktop's decoration, so adding the widget's offset
// inside the container gives the client's screen position; empty once detached or when the widget
// is gone.
QRect FrameHost::ClientOnScreen() const {
  QWidget* client = w_ ? w_->widget.data() : nullptr;
  if (!client) return {};
  return QRect(geometry().topLeft() + client->mapTo(this, QPoint(0, 0)), client->size());
}

// E.g. a client at (100,150) sized 400x300 in a container at (100,120) sized 400x360 gives margins
// 0, 30, 0, 30.
QMargins FrameHost::Margins() const {
  QRect client = ClientOnScreen(), all = geometry();
  return QMargins(client.left() - all.left(), client.top() - all.top(), all.right() - client.right(),
                  all.bottom() - client.bottom());
}

void FrameHost::moveEvent(QMoveEvent*) { ClientMovedByQt(w_); }
void FrameHost::resizeEvent(QResizeEvent* e) {
  // The layout is activated first so that the client widget has its new place before
  // ClientOnScreen reads it.
  QWidget::resizeEvent(e);
  if (layout()) layout()->activate();
  ClientMovedByQt(w_);
}

// Qt's close is refused; the window is sent WM_CLOSE and its own handling decides what happens.
void FrameHost::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (w_) SendMessage(w_, WM_CLOSE, 0, 0);
}

void FrameHost::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // When Qt activates the container, the window becomes the active window too, unless it already
  // is.
  if (w_ && e->type() == QEvent::ActivationChange && isActiveWindow() && GetActiveWindow() != w_) SetActiveWindow(w_);
}

// The client rectangle is read before the widget leaves its top-level place; the container is then
// placed so the client lands there again, and shown only if the widget was visible.
FrameHost& FrameOf(HWND w) {
  if (!w->frame) {
    bool shown = w->widget->isVisible(), saved = gPlacing;
    gPlacing = true;
    QRect client = w->rect;
    w->widget->setParent(nullptr, Qt::Widget);
    w->frame = new FrameHost(w);
    // Changing a widget's parent hides it, so it is shown again inside the container.
    w->widget->show();
    PlaceFrame(w, client);
    if (shown) w->frame->show();
    gPlacing = saved;
  }
  return *w->frame;
}

QWidget* TopWidget(HWND w) { return w->frame ? static_cast<QWidget*>(w->frame) : w->widget.data(); }

// The client rectangle is taken before the change, because moves made during it (with gPlacing
// set) do not update the window's rectangle; PlaceFrame runs only while the window still exists.
void ChangeFrame(HWND w, const std::function<void()>& change) {
  QRect client = w->rect;
  bool saved = gPlacing;
  gPlacing = true;
  change();
  gPlacing = saved;
  if (IsWindow(w)) PlaceFrame(w, client);
}

// Saves and restores gPlacing instead of clearing it, so a placement inside FrameOf or ChangeFrame
// leaves their flag set.
void PlaceFrame(HWND w, const QRect& client) {
  FrameHost& frame = *w->frame;
  bool saved = gPlacing;
  gPlacing = true;
  // Pending layout requests are delivered so that Margins sees newly added bars; e.g. a client of
  // (100,150,400x300) with margins (0,30,0,30) puts the container at (100,120,400x360).
  QCoreApplication::sendPostedEvents(&frame, QEvent::LayoutRequest);
  frame.layout()->activate();
  QMargins m = frame.Margins();
  QRect all = client.marginsAdded(m);
  if (frame.geometry() != all) frame.setGeometry(all);
  frame.layout()->activate();
  // ClientMovedByQt compares against this to tell a change inside the container from the user
  // moving or resizing it.
  frame.placed = frame.geometry();
  gPlacing = saved;
}

// Row and floating bars are fixed to their whole rectangle; a bar on a line of its own keeps only
// its width at a side, or its height elsewhere, so the layout stretches it along the line.
void SizeDockedBar(HWND bar) {
  if (bar->inDockRow || bar->dockSide == AFX_IDW_DOCKBAR_FLOAT)
    bar->widget->setFixedSize(bar->rect.size());
  else if (bar->dockSide == AFX_IDW_DOCKBAR_LEFT || bar->dockSide == AFX_IDW_DOCKBAR_RIGHT)
    bar->widget->setFixedWidth(bar->rect.width());
  else
    bar->widget->setFixedHeight(bar->rect.height());
}

void ClientMovedByQt(HWND w) {
  // Ignored during the layer's own placements and before the container exists.
  if (gPlacing || !w || !IsWindow(w) || !w->frame) return;
  QRect client = w->frame->ClientOnScreen();
  if (client == w->rect || client.isEmpty()) return;
  // The container still has the rectangle the layer gave it, so only the parts inside moved the
  // client: the container is placed again around the old client rectangle.
  if (w->frame->geometry() == w->frame->placed) return PlaceFrame(w, w->rect);
  // Otherwise the user moved or resized the container and the window takes the new client
  // rectangle.
  SetWindowPos(w, nullptr, client.x(), client.y(), client.width(), client.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

bool IsSide(UINT side) {
  return side == AFX_IDW_DOCKBAR_TOP || side == AFX_IDW_DOCKBAR_BOTTOM || side == AFX_IDW_DOCKBAR_LEFT ||
         side == AFX_IDW_DOCKBAR_RIGHT;
}

// Only a child bar of this frame fits, and only when the frame is itself not a child.
bool Fits(HWND frame, HWND bar) {
  return IsWindow(frame) && IsWindow(bar) && !(frame->style & WS_CHILD) && (bar->style & WS_CHILD) &&
         bar->parent == frame;
}

// The row layouts of an area, in order.
std::vector<QBoxLayout*> RowsOf(QBoxLayout* area) {
  // Plain widgets of an area (bars on lines of their own) are not rows and are skipped.
  std::vector<QBoxLayout*> rows;
  for (int i = 0; i < area->count(); ++i)
    if (auto* row = qobject_cast<QBoxLayout*>(area->itemAt(i)->layout())) rows.push_back(row);
  return rows;
}

// A linear search over all windows; null for items that are no window's widget, such as a row's
// closing stretch.
HWND WindowOfWidget(QWidget* widget) {
  for (HWND w : AllWindows())
    if (w->widget == widget) return w;
  return nullptr;
}

// Takes a bar out of its line, row or tool window; an emptied row goes, an emptied tool window closes.
void TakeBarOut(HWND frame, HWND bar) {
  // The widget leaves the tool window before that window is deleted, so it is not deleted along
  // with it.
  if (bar->floater) {
    QWidget* floater = bar->floater;
    bar->floater = nullptr;
    bar->widget->setParent(nullptr);
    floater->deleteLater();
  }
  // The bar is removed from every side's area and rows, whatever side it recorded.
  if (frame->frame)
    for (UINT side : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT}) {
      QBoxLayout* area = frame->frame->Area(side);
      area->removeWidget(bar->widget);
      for (QBoxLayout* row : RowsOf(area)) {
        row->removeWidget(bar->widget);
        if (row->count() <= 1) {  // only its closing stretch is left
          area->removeItem(row);
          delete row;
        }
      }
    }
  bar->dockSide = 0;
  bar->inDockRow = false;
}

// The tool window of a floating bar: it shows while its bar does, and the
// bar's rectangle follows it when the desktop or the layer moves it.
class BarFloater : public QWidget {
 public:
  // Moves the bar's widget to the tool window's top left; the filter makes the tool window show
  // and hide with its bar.
  BarFloater(QWidget* owner, HWND bar) : QWidget(owner, Qt::Tool), bar_(bar) {
    auto* box = Box(QBoxLayout::TopToBottom);
    box->addWidget(bar->widget, 0, Qt::AlignLeft | Qt::AlignTop);
    setLayout(box);
    bar->widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == bar_->widget && e->type() == QEvent::Show) show();
    if (watched == bar_->widget && e->type() == QEvent::Hide) hide();
    return false;
  }
  void moveEvent(QMoveEvent*) override {
    // Acts only while this is still the bar's tool window.
    if (!IsWindow(bar_) || !bar_->parent || bar_->floater != this) return;
    // Relative to the parent's client origin: a tool window at (300,200) holding the widget at
    // (0,0), over a client origin of (100,150), gives (200,50).
    QPoint at = geometry().topLeft() + bar_->widget->mapTo(this, QPoint()) - ClientOrigin(bar_->parent);
    if (at != bar_->rect.topLeft())
      SetWindowPos(bar_, nullptr, at.x(), at.y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

 private:
  HWND bar_;
};

}  // namespace

}  // namespace platform::internal

namespace platform {

BOOL DockFrameBar(HWND frame, HWND bar, UINT side, int row, int index, BOOL newRow) {
  if (!internal::Fits(frame, bar) || !internal::IsSide(side)) return FALSE;
  internal::FrameHost& host = internal::FrameOf(frame);
  internal::ChangeFrame(frame, [&] {
    QBoxLayout* area = host.Area(side);
    std::vector<QBoxLayout*> rows = internal::RowsOf(area);
    // Clamped to 0 through the row count; the count itself means after the last row, which always
    // makes a new row.
    row = std::clamp(row, 0, static_cast<int>(rows.size()));
    // The row it joins (or a new row goes before), found before the bar leaves its own row.
    QBoxLayout* anchor = row < static_cast<int>(rows.size()) ? rows[row] : nullptr;
    internal::TakeBarOut(frame, bar);
    rows = internal::RowsOf(area);
    if (anchor && std::find(rows.begin(), rows.end(), anchor) == rows.end()) {
      anchor = row < static_cast<int>(rows.size()) ? rows[row] : nullptr;  // that row was the bar's own, now gone
      newRow = TRUE;
    }
    QBoxLayout* line = anchor;
    // A new row ends with a stretch so that its bars pack from its start; rows at the top and
    // bottom run left to right, rows at the sides top to bottom.
    if (newRow || !anchor) {
      const bool across = side == AFX_IDW_DOCKBAR_TOP || side == AFX_IDW_DOCKBAR_BOTTOM;
      line = internal::Box(across ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
      line->addStretch(1);
      area->insertLayout(anchor ? area->indexOf(anchor) : area->count(), line);
      index = 0;
    }
    bar->dockSide = side;
    bar->inDockRow = true;
    internal::SizeDockedBar(bar);
    // Clamped to before the closing stretch: a row of two bars has count 3, so an index of INT_MAX
    // becomes 2, the last place.
    line->insertWidget(std::clamp(index, 0, line->count() - 1), bar->widget);
    bar->widget->setVisible(bar->visible);
  });
  return TRUE;
}

BOOL FloatFrameBar(HWND frame, HWND bar, POINT screen) {
  if (!internal::Fits(frame, bar)) return FALSE;
  internal::FrameHost& host = internal::FrameOf(frame);
  internal::ChangeFrame(frame, [&] {
    internal::TakeBarOut(frame, bar);
    bar->dockSide = AFX_IDW_DOCKBAR_FLOAT;
    internal::SizeDockedBar(bar);
    // The tool window is made with the container as its parent.
    auto* floater = new internal::BarFloater(&host, bar);
    bar->floater = floater;
    floater->setGeometry(QRect(QPoint(screen.x, screen.y), bar->rect.size()));  // its client area, not its frame
    bar->widget->setVisible(bar->visible);
    floater->setVisible(bar->visible);
  });
  return TRUE;
}

BOOL GetFrameBarPlace(HWND bar, UINT* side, int* row, int* index) {
  if (!IsWindow(bar)) return FALSE;
  *side = bar->dockSide;
  *row = *index = bar->inDockRow || bar->dockSide == AFX_IDW_DOCKBAR_FLOAT ? 0 : -1;
  if (!bar->inDockRow || !bar->parent || !bar->parent->frame) return TRUE;
  std::vector<QBoxLayout*> rows = internal::RowsOf(bar->parent->frame->Area(bar->dockSide));
  // A floating bar skips the search and answers row and index 0.
  for (size_t r = 0; r < rows.size(); ++r)
    if (int i = rows[r]->indexOf(bar->widget); i >= 0) {
      *row = static_cast<int>(r);
      *index = i;
    }
  return TRUE;
}

std::vector<std::vector<HWND>> GetFrameBarRows(HWND frame, UINT side) {
  std::vector<std::vector<HWND>> lines;
  // Empty for a frame without a container or for a value that is not one of the four sides.
  if (!IsWindow(frame) || !frame->frame || !internal::IsSide(side)) return lines;
  for (QBoxLayout* row : internal::RowsOf(frame->frame->Area(side))) {
    std::vector<HWND> bars;
    for (int i = 0; i < row->count(); ++i)
      if (HWND w = internal::WindowOfWidget(row->itemAt(i)->widget())) bars.push_back(w);
    lines.push_back(bars);
  }
  return lines;
}

// The side is not checked, so AFX_IDW_STATUS_BAR reaches its own area and unknown values go to the
// top.
BOOL SetFrameBar(HWND frame, HWND bar, UINT side) {
  if (!internal::Fits(frame, bar)) return FALSE;
  internal::FrameHost& host = internal::FrameOf(frame);
  internal::ChangeFrame(frame, [&] {
    internal::TakeBarOut(frame, bar);
    bar->dockSide = side;
    internal::SizeDockedBar(bar);
    host.Area(side)->addWidget(bar->widget);
    bar->widget->setVisible(bar->visible);
  });
  return TRUE;
}

}  // namespace platform
