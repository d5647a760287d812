/*
 * Emulates the window manager of the windowing interface on top of Qt widgets. One process-wide
 * State holds every live handle, the top-level stacking order, the registered classes and the
 * capture, focus and active windows; each Window record keeps its rectangle (relative to its
 * parent for a child, on the screen otherwise), a backing image, an update region and a
 * HostWidget. HostWidget turns Qt events into posted input messages through TranslateMouse and
 * TranslateKey, and paints from the backing image. Destruction walks owned windows, then children,
 * before the record is retired rather than freed.
 */
#include "window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "application.h"
#include "cwnd.h"
#include "gdi_internal.h"
#include "menu.h"
#include "window_internal.h"
#include "cursor.h"
#include "frame_host.h"
#include "keyboard.h"
#include "mdi_client.h"
#include "module.h"

namespace platform {
namespace {

// The class keeps its own copy of the name so the stored WNDCLASS's lpszClassName can point into
// it after the caller's string is gone.
struct WindowClass {
  std::string name;
  WNDCLASS wc;
};

struct State {
  std::vector<HWND> live;
  std::vector<HWND> topLevels;  // the top-level windows, the topmost first
  std::map<std::string, WindowClass> classes;
  HWND capture = nullptr;
  HWND focus = nullptr;
  HWND active = nullptr;
  // Counts default-placed top-level windows; CreateWindowEx cycles their offsets through 8 steps.
  int cascade = 0;
};

// A function-local static, so the state exists before the first window call whatever the order of
// static initialisation.
State& S() {
  static State s;
  return s;
}

bool IsChildStyle(HWND w) { return (w->style & WS_CHILD) != 0; }
BOOL StoreWindowText(HWND hwnd, LPCSTR text);

// Climbs only through child-style windows; an owned pop-up stops the climb at itself, since owner
// links don't count.
HWND TopLevelOf(HWND w) {
  while (w && IsChildStyle(w) && w->parent) w = w->parent;
  return w;
}

QRect ClientRect(HWND w) { return QRect(QPoint(0, 0), w->rect.size()); }

// RECT is exclusive on the right and bottom while QRect's two-point form is inclusive, hence the
// minus one: {0, 0, 10, 5} becomes a 10 by 5 QRect.
QRect ToQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

RECT ToRECT(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Resizes the backing image, keeping what it showed.
void ResizeBacking(HWND w, QSize size) {
  // The image never has zero size, so a 0 by 0 window still gets a 1 by 1 image. New area is
  // white; old pixels keep their place at the top left and anything beyond the new size is cut.
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(Qt::white);
  if (!w->backing.isNull()) {
    QPainter p(&image);
    p.drawImage(0, 0, w->backing);
  }
  w->backing = image;
}

WPARAM KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WPARAM f = 0;
  if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
  if (buttons & Qt::RightButton) f |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
  if (mods & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

// The down, up and double-click messages of each button are consecutive, so adding kind picks one:
// a right button release is WM_RBUTTONDOWN + 1.
UINT ButtonMessage(Qt::MouseButton b, int kind) {  // kind 0 down, 1 up, 2 double click
  UINT base = b == Qt::RightButton ? WM_RBUTTONDOWN : b == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  return base + static_cast<UINT>(kind);
}

void DeleteWidget(QWidget* widget);

// The stacking order a window belongs to, the topmost first: its parent's
// children, or the top-level windows.
std::vector<HWND>& Siblings(HWND w) { return IsChildStyle(w) ? w->parent->children : S().topLevels; }

// Moves a window in its stacking order: to the top (HWND_TOP, HWND_TOPMOST,
// HWND_NOTOPMOST), to the bottom, or just below a sibling; owned windows
// brought along stay above their owner. Qt's stacking follows.
void Restack(HWND w, HWND after) {
  std::vector<HWND>& list = Siblings(w);
  auto at = std::find(list.begin(), list.end(), w);
  bool toTop = after == HWND_TOP() || after == HWND_TOPMOST() || after == HWND_NOTOPMOST();
  // An `after` that is neither a top marker, the bottom marker nor a sibling leaves the order
  // untouched.
  if (!toTop && after != HWND_BOTTOM() && std::find(list.begin(), list.end(), after) == list.end()) return;
  list.erase(at);
  if (toTop) list.insert(list.begin(), w);
  else if (after == HWND_BOTTOM()) list.push_back(w);
  else list.insert(std::find(list.begin(), list.end(), after) + 1, w);
  // Child widgets are raised from the bottom of the list upwards, so the list's first entry ends
  // up topmost in Qt as well.
  if (IsChildStyle(w)) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if ((*it)->widget) (*it)->widget->raise();
    return;
  }
  // Only a move to the top brings owned windows along, each raised after its owner so it stays
  // above it.
  if (!toTop) return;
  if (w->widget) w->widget->window()->raise();
  for (auto it = w->owned.rbegin(); it != w->owned.rend(); ++it) Restack(*it, HWND_TOP());
}

// The deepest visible, enabled window at a screen point among `list` and their
// children, looking at the topmost first.
HWND WindowAt(const std::vector<HWND>& list, QPoint p) {
  for (HWND w : list) {
    // A framed window is hit over its menu bar and bar areas too.
    QRect area = w->frame ? w->frame->geometry() : QRect(internal::ClientOrigin(w), w->rect.size());
    if (!IsWindowVisible(w) || w->destroying || !area.contains(p)) continue;
    // A window shaped by SetWindowRgn is hit only inside its region, which is relative to its
    // client origin.
    if (!w->shape.isEmpty() && !w->shape.contains(p - internal::ClientOrigin(w))) continue;
    // A disabled child hides its own children as well and the search moves on to the next sibling,
    // but a disabled top-level window is still returned.
    if (!IsChildStyle(w) || IsWindowEnabled(w)) {
      HWND inner = WindowAt(w->children, p);
      return inner ? inner : w;
    }
  }
  return nullptr;
}

// A mouse event over a window: to the capture window when there is one (in
// its coordinates), else to the window, after WM_SETCURSOR.
void TranslateMouse(HWND over, UINT message, QPoint local, WPARAM keys) {
  // Without capture, input over a disabled window is dropped; with capture, the capture window
  // gets it even when disabled.
  HWND capture = GetCapture();
  if (!capture && !IsWindowEnabled(over)) return;
  HWND target = capture ? capture : over;
  QPoint screen = internal::ClientOrigin(over) + local;
  // The point goes to the screen through the window under the mouse and back through the target's
  // origin: a press at (5, 5) in a child at screen (100, 50), with capture held by a window at
  // screen (90, 40), arrives at (15, 15).
  QPoint client = screen - internal::ClientOrigin(target);
  bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
  // The window under the mouse is hit-tested first (with the screen point), as every mouse event begins.
  if (!capture) SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x(), screen.y()));
  // Each sent message may destroy the target, so liveness is checked after every one before going
  // on.
  if (!IsWindow(target)) return;
  if (!capture && press)
    SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(TopLevelOf(target)), MAKELPARAM(HTCLIENT, message));
  if (!IsWindow(target)) return;
  if (!capture) SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, message));
  if (!IsWindow(target)) return;
  // The message is posted, not sent, so it is handled in the message loop like real input, with
  // its time and screen point.
  internal::PostInput(MSG{target, message, keys, MAKELPARAM(client.x(), client.y()), GetTickCount(),
                          {screen.x(), screen.y()}});
}

// A key event: to the focus window, else to the top-level window it came to.
void TranslateKey(HWND over, int vk, bool down, bool alt, bool repeat, std::string text) {
  // A key with no virtual-key code is dropped before its key state is noted.
  if (vk == 0) return;
  NoteKeyState(vk, down);
  HWND target = GetFocus() ? GetFocus() : TopLevelOf(over);
  if (!IsWindow(target)) return;
  UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  // lParam holds a repeat count of 1, bit 30 for an auto-repeat, bits 30 and 31 both set on
  // release, and bit 29 when Alt is held.
  LPARAM lp = 1 | (repeat ? (1 << 30) : 0) | (down ? 0 : (3 << 30)) | (alt ? (1 << 29) : 0);
  internal::PostInput(MSG{target, message, static_cast<WPARAM>(vk), lp, GetTickCount(), {}}, std::move(text));
}

}  // namespace

// The Qt widget of a window: shows its backing image and turns the window
// system's events into the window's messages.
class HostWidget : public QWidget {
 public:
  // Mouse tracking makes moves arrive with no button pressed; NoFocus keeps Qt's keyboard focus
  // under SetFocus rather than clicks; the opaque-paint attributes skip Qt's background fill,
  // since paintEvent copies the backing image over the exposed area.
  HostWidget(HWND w, QWidget* parent, bool topLevel) : QWidget(parent, topLevel ? Qt::Window : Qt::Widget), w_(w) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
  }
  // Cuts the link to the window record, after which the event handlers stop touching it.
  void Detach() { w_ = nullptr; }

 protected:
  bool event(QEvent* e) override {
    // The depth tells DeleteWidget and DestroyTree that a Qt event is under way, in which case
    // widgets are deleted later instead of at once.
    ++internal::EventDepth();
    bool handled = QWidget::event(e);
    --internal::EventDepth();
    return handled;
  }

  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    if (!w_) return;
    // Copies the exposed part of the backing image, then inverts the caret rectangle by XOR with
    // white.
    p.drawImage(e->rect().topLeft(), w_->backing, e->rect());
    RECT caret;
    if (internal::CaretIn(w_, &caret)) {
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p.fillRect(QRect(caret.left, caret.top, caret.right - caret.left, caret.bottom - caret.top), Qt::white);
    }
  }

  void mouseMoveEvent(QMouseEvent* e) override { Mouse(WM_MOUSEMOVE, e); }
  void mousePressEvent(QMouseEvent* e) override { Mouse(ButtonMessage(e->button(), 0), e); }
  void mouseReleaseEvent(QMouseEvent* e) override { Mouse(ButtonMessage(e->button(), 1), e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // A window whose class lacks CS_DBLCLKS gets a second press instead of a double click.
    bool wanted = w_ && (w_->classStyle & CS_DBLCLKS);
    Mouse(ButtonMessage(e->button(), wanted ? 2 : 0), e);
  }
  void wheelEvent(QWheelEvent* e) override {
    if (!w_) return;
    // The wheel goes to the focus window when there is one; wParam's high word carries the
    // vertical delta as a signed 16-bit value, and the point is in screen coordinates.
    HWND target = GetFocus() ? GetFocus() : w_;
    QPoint screen = internal::ClientOrigin(w_) + e->position().toPoint();
    WPARAM keys = KeyFlags(e->buttons(), e->modifiers()) |
                  (static_cast<WPARAM>(static_cast<uint16_t>(e->angleDelta().y())) << 16);
    internal::PostInput(
        MSG{target, WM_MOUSEWHEEL, keys, MAKELPARAM(screen.x(), screen.y()), GetTickCount(), {screen.x(), screen.y()}});
  }

  void keyPressEvent(QKeyEvent* e) override { Key(e, true); }
  void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }

  void resizeEvent(QResizeEvent*) override { Geometry(); }
  void moveEvent(QMoveEvent*) override { Geometry(); }

  void closeEvent(QCloseEvent* e) override {
    // Qt is never allowed to close the widget itself; the window gets WM_CLOSE and decides, the
    // default procedure destroying it.
    e->ignore();
    if (w_) SendMessage(w_, WM_CLOSE, 0, 0);
  }

  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    // When the desktop activates a top-level widget, the layer's active window follows unless it
    // already is that window.
    if (w_ && e->type() == QEvent::ActivationChange && isActiveWindow() && !IsChildStyle(w_) &&
        GetActiveWindow() != w_)
      SetActiveWindow(w_);
  }

 private:
  void Mouse(UINT message, QMouseEvent* e) {
    if (w_) TranslateMouse(w_, message, e->position().toPoint(), KeyFlags(e->buttons(), e->modifiers()));
  }

  void Key(QKeyEvent* e, bool down) {
    if (!w_) return;
    // Only a press carries the typed text, as Latin-1.
    TranslateKey(w_, internal::VirtualKeyOf(e->key()), down, e->modifiers() & Qt::AltModifier, e->isAutoRepeat(),
                 down ? e->text().toLatin1().toStdString() : std::string());
  }

  // The desktop moved or sized a top-level window.
  void Geometry() {
    if (!w_ || w_->destroying) return;
    if (w_->dockSide) {
      // A floating bar's tool window is placed on the screen; a docked bar sits in its frame's container.
      QPoint origin = w_->floater ? w_->floater->geometry().topLeft() + mapTo(window(), QPoint()) -
                                        internal::ClientOrigin(w_->parent)
                                  : mapTo(window(), QPoint()) - w_->parent->widget->mapTo(window(), QPoint());
      QRect g(origin, size());
      // A change is written back with SetWindowPos so the record and its WM_MOVE and WM_SIZE
      // follow what Qt did; an equal rectangle ends the round trip.
      if (g != w_->rect) SetWindowPos(w_, nullptr, g.x(), g.y(), g.width(), g.height(), SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
    if (w_->frame) return internal::ClientMovedByQt(w_);
    // A child's geometry is set only by the layer, so Qt-side moves of children are ignored.
    if (IsChildStyle(w_)) return;
    QRect g = geometry();
    if (g == w_->rect || w_->destroying) return;
    SetWindowPos(w_, nullptr, g.x(), g.y(), g.width(), g.height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }

  HWND w_;
};

namespace {

void DeleteWidget(QWidget* widget) {
  if (!widget) return;
  // Detached first so no event reaching the widget while it goes touches the retired record.
  static_cast<HostWidget*>(widget)->Detach();
  widget->hide();
  // Inside an event handler the widget may be on the call stack, so its deletion waits for the
  // event loop.
  if (internal::EventDepth() > 0)
    widget->deleteLater();
  else
    delete widget;
}

// A destroyed window's record is emptied but its memory is kept, so no later
// window is given its address: a handle kept after its window went stays
// refused (IsWindow, SendMessage) instead of reaching a new window.
void Retire(HWND w) {
  // The destructor runs in place, so the record's members are destroyed while its storage stays
  // allocated under the same address.
  static auto* retired = new std::vector<void*>;  // never destroyed: the records stay reachable to the end
  w->~Window();
  retired->push_back(w);
}

void DestroyTree(HWND w);

}  // namespace

namespace internal {

// A linear search over the live list; a retired handle is never in it, which is what makes a stale
// handle fail.
bool IsLive(HWND hwnd) {
  const auto& live = S().live;
  return hwnd && std::find(live.begin(), live.end(), hwnd) != live.end();
}

const std::vector<HWND>& AllWindows() { return S().live; }

// True when hwnd is filter or lies below it through child links; a null filter matches anything.
// The walk stops at the first top-level window, so owned windows don't count as inside their
// owner.
bool InFilter(HWND hwnd, HWND filter) {
  if (!filter) return true;
  for (HWND w = hwnd; w && IsLive(w); w = IsChildStyle(w) ? w->parent : nullptr)
    if (w == filter) return true;
  return false;
}

// The first window in creation order with something to paint is answered, not the topmost.
HWND WindowNeedingPaint(HWND filter) {
  for (HWND w : S().live)
    if (!w->update.isEmpty() && !w->destroying && IsWindowVisible(w) && InFilter(w, filter)) return w;
  return nullptr;
}

// Sums rectangle origins up the child chain to the first top-level window, whose rectangle is on
// the screen: a child at (10, 20) in a top-level window at (100, 50) has its client origin at
// (110, 70).
QPoint ClientOrigin(HWND hwnd) {
  QPoint origin;
  for (HWND w = hwnd; w; w = IsChildStyle(w) ? w->parent : nullptr) origin += w->rect.topLeft();
  return origin;
}

void ShowOnScreen(HWND hwnd, const QRect& deviceRect) {
  if (IsLive(hwnd) && hwnd->widget) hwnd->widget->update(deviceRect);
}

}  // namespace internal

// A nameless class or a second class under a name already registered is refused; the stored copy's
// name pointer is redirected to the map's own string.
BOOL RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) return FALSE;
  std::string name = wc->lpszClassName;
  auto& classes = S().classes;
  if (classes.count(name)) return FALSE;
  WindowClass& c = classes[name];
  c.name = name;
  c.wc = *wc;
  c.wc.lpszClassName = c.name.c_str();
  return TRUE;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE, void* lpParam) {
  // The built-in control classes are registered once, on the first window creation.
  static const bool builtIn = [] {
    internal::RegisterButtonClass();
    internal::RegisterStaticClass();
    internal::RegisterListBoxClass();
    internal::RegisterEditClass();
    internal::RegisterRichEditClass();
    internal::RegisterComboBoxClass();
    internal::RegisterScrollBarClass();
    internal::RegisterTrackbarClass();
    internal::RegisterProgressClass();
    internal::RegisterToolBarClass();
    internal::RegisterStatusBarClass();
    RegisterMdiClientClass();
    return true;
  }();
  (void)builtIn;
  State& s = S();
  auto cls = className ? s.classes.find(className) : s.classes.end();
  bool child = style & WS_CHILD;
  // The class must be registered, a child needs a live parent and any parent given must be live;
  // otherwise the call fails with the last error set.
  if (cls == s.classes.end() || (child && !internal::IsLive(parent)) || (parent && !internal::IsLive(parent))) {
    SetLastError(1407);
    return nullptr;
  }
  if (!ApplicationStarted()) InitApplication(0, nullptr);
  if (x == CW_USEDEFAULT) {
    // Default-placed top-level windows step 24 pixels down and right per creation and wrap after
    // 8, so the ninth lands back at (40, 40); a child defaults to its parent's top left.
    x = child ? 0 : 40 + 24 * (s.cascade % 8);
    y = child ? 0 : 40 + 24 * (s.cascade++ % 8);
  }
  if (width == CW_USEDEFAULT) {
    // A default size is 640 by 480 for a top-level window and empty for a child.
    width = child ? 0 : 640;
    height = child ? 0 : 480;
  }
  auto* w = new Window;
  const WNDCLASS& wc = cls->second.wc;
  w->className = cls->second.name;
  w->proc = wc.lpfnWndProc;
  w->classStyle = wc.style;
  w->classCursor = wc.hCursor;
  w->background = wc.hbrBackground;
  w->text = windowName ? windowName : "";
  // Visibility lives in the visible flag, not in the style bits, so the window starts hidden and
  // WS_VISIBLE is applied by ShowWindow at the end.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->parent = parent;
  // For a child, the menu argument carries its control ID.
  w->id = child ? static_cast<int>(reinterpret_cast<intptr_t>(menu)) : 0;
  w->rect = QRect(x, y, std::max(0, width), std::max(0, height));
  w->enabled = !(style & WS_DISABLED);
  ResizeBacking(w, w->rect.size());
  // The whole client area starts invalid and due for erasing, so the first paint covers
  // everything.
  w->update = QRegion(ClientRect(w));
  w->erasePending = true;
  s.live.push_back(w);
  // A child joins its parent's children; a top-level window with a parent joins that parent's
  // owned windows instead.
  if (parent) (child ? parent->children : parent->owned).push_back(w);
  if (!child) s.topLevels.insert(s.topLevels.begin(), w);
  // A child's widget sits inside its parent's widget; an owned window's widget hangs from the
  // owner's outermost Qt window.
  QWidget* parentWidget = parent && parent->widget ? (child ? parent->widget.data() : parent->widget->window()) : nullptr;
  w->widget = new HostWidget(w, parentWidget, !child);
  if (exStyle & WS_EX_NOACTIVATE) w->widget->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  w->widget->setGeometry(w->rect);
  if (child) w->widget->lower();  // a new child is the lowest of its siblings
  if (!child) w->widget->setWindowTitle(QString::fromLatin1(w->text.c_str()));
  w->widget->setEnabled(w->enabled);
  // A CWnd waiting to be attached is bound here, before WM_CREATE, so its handlers see that
  // message; the class procedure becomes its super procedure and the routing procedure takes its
  // place.
  if (CWnd* pending = CWnd::TakeWindowBeingCreated()) {
    pending->m_hWnd = w;
    pending->m_pfnSuper = w->proc;
    w->object = pending;
    w->proc = CWnd::RouteMessage;
  }
  CREATESTRUCT cs{lpParam, menu, parent, w->rect.height(), w->rect.width(), y, x, static_cast<LONG>(style),
                  windowName, className, exStyle};
  // WM_CREATE answering -1 destroys the window and fails the creation; a handler that destroyed
  // the window itself also yields null.
  if (SendMessage(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(w);
    return nullptr;
  }
  if (!IsWindow(w)) return nullptr;
  // The first WM_SIZE and WM_MOVE are sent although the rectangle never changed, so handlers lay
  // out once.
  SendMessage(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->rect.width(), w->rect.height()));
  SendMessage(w, WM_MOVE, 0, MAKELPARAM(w->rect.x(), w->rect.y()));
  if (IsWindow(w) && (style & WS_VISIBLE)) ShowWindow(w, SW_SHOW);
  return IsWindow(w) ? w : nullptr;
}

namespace {

void DestroyTree(HWND w) {
  State& s = S();
  // Marking first makes IsWindow false from here on, so nothing this teardown sends can start a
  // second destruction of the same window.
  w->destroying = true;
  if (w->widget) w->widget->hide();
  // Capture and focus anywhere inside the tree are dropped before WM_DESTROY goes out.
  if (s.capture && internal::InFilter(s.capture, w)) ReleaseCapture();
  if (s.focus && internal::InFilter(s.focus, w)) s.focus = nullptr;
  if (s.active == w) s.active = nullptr;
  SendMessage(w, WM_DESTROY, 0, 0);
  // Owned windows go before children; each list is copied because destroying an entry edits the
  // original, and entries already on their way out are skipped.
  for (HWND owned : std::vector<HWND>(w->owned))
    if (internal::IsLive(owned) && !owned->destroying) DestroyTree(owned);
  for (HWND child : std::vector<HWND>(w->children))
    if (internal::IsLive(child) && !child->destroying) DestroyTree(child);
  SendMessage(w, WM_NCDESTROY, 0, 0);
  // A top-level window's menu goes with it.
  if (HMENU menu = std::exchange(w->menu, nullptr); menu && !IsChildStyle(w)) DestroyMenu(menu);
  internal::ForgetWindow(w);
  // Unlinking from the parent comes after the subtree is gone, so the parent's lists still hold
  // the window during its own WM_DESTROY and WM_NCDESTROY.
  if (w->parent && internal::IsLive(w->parent)) {
    auto& list = IsChildStyle(w) ? w->parent->children : w->parent->owned;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
  }
  s.live.erase(std::remove(s.live.begin(), s.live.end(), w), s.live.end());
  s.topLevels.erase(std::remove(s.topLevels.begin(), s.topLevels.end(), w), s.topLevels.end());
  DeleteWidget(w->widget);
  if (w->frame) {
    w->frame->Detach();
    w->frame->hide();
    if (internal::EventDepth() > 0) w->frame->deleteLater();
    else delete w->frame;
  }
  // The object's handle is cleared before PostNcDestroy runs, so nothing done there reaches the
  // retired record.
  if (CWnd* object = w->object) {
    object->m_hWnd = nullptr;
    object->PostNcDestroy();
  }
  delete w->ownedObject;
  Retire(w);
}

}  // namespace

BOOL DestroyWindow(HWND hwnd) {
  // A window already on its way out answers FALSE, which stops reentry from WM_DESTROY handlers.
  if (!internal::IsLive(hwnd) || hwnd->destroying) return FALSE;
  DestroyTree(hwnd);
  return TRUE;
}

// A window counts as gone as soon as its destruction starts, although its record stays in the live
// list until the end of DestroyTree.
BOOL IsWindow(HWND hwnd) { return internal::IsLive(hwnd) && !hwnd->destroying; }

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!internal::IsLive(hwnd)) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      // Without a class brush nothing is erased, and answering 0 makes BeginPaint report that the
      // background still needs erasing.
      if (!hwnd->background) return 0;
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, hwnd->background);
      return 1;
    }
    case WM_SETCURSOR:
      // The class cursor applies only over the client area.
      if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT && hwnd->classCursor) {
        SetCursor(hwnd->classCursor);
        return TRUE;
      }
      return FALSE;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_MOUSEACTIVATE:
      // A child asks its parent first (an MDI child activates itself there).
      if (IsChildStyle(hwnd) && hwnd->parent)
        if (LRESULT answer = SendMessage(hwnd->parent, WM_MOUSEACTIVATE, wParam, lParam)) return answer;
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // Activation gives the window focus unless focus already rests on it or on one of its
      // descendants.
      if (LOWORD(wParam) != WA_INACTIVE && !internal::InFilter(GetFocus(), hwnd)) SetFocus(hwnd);
      return 0;
    case WM_SETTEXT:
      return StoreWindowText(hwnd, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT:
      return GetWindowText(hwnd, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(hwnd->text.size());
    default:
      return 0;
  }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A window being destroyed still hears WM_DESTROY and WM_NCDESTROY through the procedure it had.
  return proc && internal::IsLive(hwnd) ? proc(hwnd, message, wParam, lParam) : 0;
}

// A destroyed or dying window answers no parent; for a top-level window the parent is its owner.
HWND GetParent(HWND hwnd) { return IsWindow(hwnd) ? hwnd->parent : nullptr; }

HWND SetParent(HWND child, HWND newParent) {
  if (!IsWindow(child) || !IsChildStyle(child) || !IsWindow(newParent)) return nullptr;
  HWND old = child->parent;
  // Only a child-style window moves; it joins the end of the new parent's children, and its widget
  // is re-parented, placed at the same relative rectangle and lowered to match that place at the
  // bottom.
  auto& list = old->children;
  list.erase(std::remove(list.begin(), list.end(), child), list.end());
  newParent->children.push_back(child);
  child->parent = newParent;
  child->widget->setParent(newParent->widget);
  child->widget->setGeometry(child->rect);
  child->widget->lower();
  // Qt hides a widget when its parent changes, hence showing it again when it was visible.
  if (child->visible) child->widget->show();
  return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  if (!IsWindow(hwnd)) return nullptr;
  // GW_CHILD answers the topmost child, the front of the list.
  if (relation == GW_CHILD) return hwnd->children.empty() ? nullptr : hwnd->children.front();
  if (relation == GW_OWNER) return IsChildStyle(hwnd) ? nullptr : hwnd->parent;
  const std::vector<HWND>& siblings = Siblings(hwnd);
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

BOOL IsChild(HWND parent, HWND hwnd) { return hwnd != parent && IsWindow(hwnd) && internal::InFilter(hwnd, parent); }

// Only direct children are searched, topmost first, and the first with the ID wins.
HWND GetDlgItem(HWND parent, int id) {
  if (!IsWindow(parent)) return nullptr;
  for (HWND c : parent->children)
    if (c->id == id) return c;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) { return IsWindow(hwnd) ? hwnd->id : 0; }

// There is no desktop window: null stands for the screen, as MapWindowPoints treats it.
HWND GetDesktopWindow() { return nullptr; }

BOOL IsWindowVisible(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  // Visibility needs every window up the child chain to be shown; an owner's state doesn't matter.
  for (HWND w = hwnd; w; w = IsChildStyle(w) ? w->parent : nullptr)
    if (!w->visible) return FALSE;
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
  if (!IsWindow(hwnd)) return FALSE;
  BOOL wasVisible = hwnd->visible;
  bool show = command != SW_HIDE;
  // WM_SHOWWINDOW goes out only on a real change of visibility.
  if (show != hwnd->visible) {
    hwnd->visible = show;
    SendMessage(hwnd, WM_SHOWWINDOW, show, 0);
    if (!IsWindow(hwnd)) return wasVisible;
  }
  if (command == SW_MAXIMIZE || command == SW_RESTORE || command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) {
    bool maximize = command == SW_MAXIMIZE, minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED;
    // Minimizing from the normal state remembers the rectangle to restore.
    if (minimize && !hwnd->minimized && !hwnd->maximized) hwnd->normalRect = hwnd->rect;
    // An icon is a minimized child; restoring one that isn't also maximized puts the child back at
    // normalRect.
    bool icon = hwnd->minimized && IsChildStyle(hwnd), restoresIcon = command == SW_RESTORE && icon && !hwnd->maximized;
    if (maximize) hwnd->minimized = false;
    if (maximize && !hwnd->maximized) {
      // A child maximizes into its parent's client area, a top-level window into the screen's
      // available area less its frame margins.
      QRect area = IsChildStyle(hwnd) ? ClientRect(hwnd->parent) : QGuiApplication::primaryScreen()->availableGeometry();
      if (hwnd->frame) area = area.marginsRemoved(hwnd->frame->Margins());
      hwnd->maximized = true;
      if (!icon) hwnd->normalRect = hwnd->rect;  // an icon keeps the rectangle from before it was minimised
      SetWindowPos(hwnd, nullptr, area.x(), area.y(), area.width(), area.height(), SWP_NOZORDER);
    }
    if (command == SW_RESTORE && hwnd->maximized) {
      hwnd->maximized = false;
      const QRect& r = hwnd->normalRect;
      SetWindowPos(hwnd, nullptr, r.x(), r.y(), r.width(), r.height(), SWP_NOZORDER);
      if (!IsWindow(hwnd)) return wasVisible;
    }
    if (command == SW_RESTORE) hwnd->minimized = false;
    if (restoresIcon) {  // a child's icon goes back to where the child was
      const QRect& r = hwnd->normalRect;
      SetWindowPos(hwnd, nullptr, r.x(), r.y(), r.width(), r.height(), SWP_NOZORDER);
      if (!IsWindow(hwnd)) return wasVisible;
    }
    // Minimizing changes no rectangle here; the window learns of it only through WM_SIZE with
    // SIZE_MINIMIZED.
    if (minimize && !hwnd->minimized) {
      hwnd->minimized = true;
      SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    }
  }
  if (!IsWindow(hwnd)) return wasVisible;
  // Hiding, SW_SHOWNA, SW_SHOWNOACTIVATE and the minimizing commands leave activation alone; any
  // other show activates the top-level window.
  bool activates = show && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_MINIMIZE &&
                   command != SW_SHOWMINIMIZED;
  // A top-level window is shown through its outermost widget rather than the host widget itself.
  if (QWidget* shown = IsChildStyle(hwnd) ? hwnd->widget.data() : internal::TopWidget(hwnd)) {
    shown->setAttribute(Qt::WA_ShowWithoutActivating, !activates);
    if (!show) shown->hide();
    else if (!IsChildStyle(hwnd) && hwnd->minimized) shown->showMinimized();
    else shown->show();
  }
  if (activates && !IsChildStyle(hwnd)) SetActiveWindow(hwnd);
  // Answers whether the window was visible before the call, not whether the call worked.
  return wasVisible;
}

BOOL IsIconic(HWND hwnd) { return IsWindow(hwnd) && hwnd->minimized; }
BOOL IsZoomed(HWND hwnd) { return IsWindow(hwnd) && hwnd->maximized; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  if (!IsWindow(hwnd)) return FALSE;
  // Answers the previous disabled state; disabling the focus window drops focus before WM_ENABLE
  // goes out.
  BOOL wasDisabled = !hwnd->enabled;
  if (hwnd->enabled != static_cast<bool>(enable)) {
    hwnd->enabled = enable;
    if (hwnd->widget) hwnd->widget->setEnabled(enable);
    if (!enable && GetFocus() == hwnd) SetFocus(nullptr);
    SendMessage(hwnd, WM_ENABLE, enable, 0);
  }
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) { return IsWindow(hwnd) && hwnd->enabled; }

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!IsWindow(hwnd)) return FALSE;
  QRect old = hwnd->rect;
  QRect r = old;
  // SWP_NOMOVE and SWP_NOSIZE keep the old position or size whatever is passed, and a negative
  // size is taken as 0.
  if (!(flags & SWP_NOMOVE)) r.moveTo(x, y);
  if (!(flags & SWP_NOSIZE)) r.setSize(QSize(std::max(0, cx), std::max(0, cy)));
  bool moved = r.topLeft() != old.topLeft(), sized = r.size() != old.size();
  // The stacking order changes before the rectangle does, and only without SWP_NOZORDER.
  if (!(flags & SWP_NOZORDER)) Restack(hwnd, insertAfter);
  hwnd->rect = r;
  if (sized) {
    ResizeBacking(hwnd, r.size());
    // With CS_HREDRAW or CS_VREDRAW any size change invalidates the whole client area; otherwise
    // only the newly uncovered part does, so growing 100 by 50 to 120 by 50 invalidates the
    // 20-pixel strip on the right.
    bool redrawAll = hwnd->classStyle & (CS_HREDRAW | CS_VREDRAW);
    QRegion exposed = redrawAll ? QRegion(ClientRect(hwnd)) : QRegion(ClientRect(hwnd)) - QRegion(0, 0, old.width(), old.height());
    if (!(flags & SWP_NOREDRAW)) {
      hwnd->update += exposed;
      hwnd->erasePending = true;
    }
    // The pending update is clipped to the new size even with SWP_NOREDRAW, so nothing outside the
    // client area stays invalid.
    hwnd->update &= QRegion(ClientRect(hwnd));
  }
  // Docked bars and framed windows have their own helpers place the Qt side; another window sets
  // its widget only when the geometry differs, which keeps Qt's move and resize events from
  // looping back.
  if (hwnd->dockSide)
    internal::SizeDockedBar(hwnd);
  else if (hwnd->frame)
    internal::PlaceFrame(hwnd, r);
  else if (hwnd->widget && hwnd->widget->geometry() != r)
    hwnd->widget->setGeometry(r);
  // WM_MOVE and WM_SIZE go out only for real changes, and WM_SIZE is skipped if WM_MOVE destroyed
  // the window.
  if (moved) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(r.x(), r.y()));
  if (sized && IsWindow(hwnd))
    SendMessage(hwnd, WM_SIZE, hwnd->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(r.width(), r.height()));
  if (!IsWindow(hwnd)) return TRUE;
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  if (!IsWindow(hwnd) || !placement) return FALSE;
  *placement = WINDOWPLACEMENT{};
  // A maximized window reports its restore rectangle; any other, minimized ones included, reports
  // its current rectangle.
  placement->showCmd = hwnd->minimized ? SW_SHOWMINIMIZED : hwnd->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  placement->rcNormalPosition = ToRECT(hwnd->maximized ? hwnd->normalRect : hwnd->rect);
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  // The caller must fill in length; the window is restored first so the given rectangle becomes
  // the normal one before showCmd is applied.
  if (!IsWindow(hwnd) || !placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
  if (hwnd->maximized || hwnd->minimized) ShowWindow(hwnd, SW_RESTORE);
  const RECT& r = placement->rcNormalPosition;
  if (!IsWindow(hwnd) || !SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                       SWP_NOZORDER | SWP_NOACTIVATE))
    return FALSE;
  ShowWindow(hwnd, static_cast<int>(placement->showCmd));
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!IsWindow(hwnd) || !rect) return FALSE;
  *rect = ToRECT(QRect(internal::ClientOrigin(hwnd), hwnd->rect.size()));
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (!IsWindow(hwnd) || !rect) return FALSE;
  *rect = RECT{0, 0, hwnd->rect.width(), hwnd->rect.height()};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  if (!IsWindow(hwnd) || !point) return FALSE;
  QPoint o = internal::ClientOrigin(hwnd);
  point->x += o.x();
  point->y += o.y();
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  if (!IsWindow(hwnd) || !point) return FALSE;
  QPoint o = internal::ClientOrigin(hwnd);
  point->x -= o.x();
  point->y -= o.y();
  return TRUE;
}

// A null window stands for the screen. The answer packs the x and y offsets into its low and high
// words: from a child whose client origin is at (110, 70) to the screen, both the points and the
// answer move by (110, 70).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  QPoint a = from ? internal::ClientOrigin(from) : QPoint();
  QPoint b = to ? internal::ClientOrigin(to) : QPoint();
  QPoint d = a - b;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += d.x();
    points[i].y += d.y();
  }
  return MAKELONG(static_cast<WORD>(d.x()), static_cast<WORD>(d.y()));
}

HWND WindowFromPoint(POINT p) { return WindowAt(S().topLevels, QPoint(p.x, p.y)); }

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  if (!IsWindow(hwnd)) return 0;
  // The window takes the region's shape and deletes the handle; a null region clears the shape.
  hwnd->shape = region ? region->region : QRegion();
  if (region) DeleteObject(region);
  if (hwnd->widget) {
    if (hwnd->shape.isEmpty()) hwnd->widget->clearMask();
    else hwnd->widget->setMask(hwnd->shape);
  }
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return 1;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  // The text goes through WM_SETTEXT so the window procedure can see or refuse it.
  return IsWindow(hwnd) && SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

namespace {
// The default procedure's WM_SETTEXT: keeps the text and shows it as the title of a top-level window.
BOOL StoreWindowText(HWND hwnd, LPCSTR text) {
  hwnd->text = text ? text : "";
  if (!IsChildStyle(hwnd) && hwnd->widget) internal::TopWidget(hwnd)->setWindowTitle(QString::fromLatin1(hwnd->text.c_str()));
  return TRUE;
}
}  // namespace

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (!IsWindow(hwnd)) return 0;
  // Copies at most size - 1 characters and always terminates: "Hello" into a 4-byte buffer gives
  // "Hel" and answers 3; a dead window gets an empty string.
  int n = std::min(static_cast<int>(hwnd->text.size()), size - 1);
  std::memcpy(buffer, hwnd->text.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

std::string GetWindowTextString(HWND hwnd) { return IsWindow(hwnd) ? hwnd->text : std::string(); }

intptr_t GetWindowLongPtr(HWND hwnd, int index) {
  if (!IsWindow(hwnd)) return 0;
  switch (index) {
    case GWLP_USERDATA: return hwnd->userData;
    // WS_VISIBLE is reported from the visible flag, and a stored style has it stripped, so setting
    // the style never shows or hides the window.
    case GWL_STYLE: return static_cast<intptr_t>(hwnd->style | (hwnd->visible ? WS_VISIBLE : 0));
    case GWL_EXSTYLE: return hwnd->exStyle;
    case GWLP_ID: return hwnd->id;
    case GWLP_WNDPROC: return reinterpret_cast<intptr_t>(hwnd->proc);
    default: return 0;
  }
}

intptr_t SetWindowLongPtr(HWND hwnd, int index, intptr_t value) {
  if (!IsWindow(hwnd)) return 0;
  // The old value is read before the change; an unknown index changes nothing and answers 0.
  intptr_t old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWLP_USERDATA: hwnd->userData = value; break;
    case GWL_STYLE: hwnd->style = static_cast<DWORD>(value) & ~WS_VISIBLE; break;
    case GWL_EXSTYLE: hwnd->exStyle = static_cast<DWORD>(value); break;
    case GWLP_ID: hwnd->id = static_cast<int>(value); break;
    case GWLP_WNDPROC:
      // A null procedure is refused and answers 0.
      if (!value) return 0;
      hwnd->proc = reinterpret_cast<WNDPROC>(value);
      break;
    default: return 0;
  }
  return old;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!IsWindow(hwnd)) return FALSE;
  QRect client = ClientRect(hwnd);
  // The rectangle is cut to the client area and null invalidates all of it; an erase request
  // sticks until the next BeginPaint.
  hwnd->update += rect ? ToQRect(*rect) & client : client;
  hwnd->erasePending = hwnd->erasePending || erase;
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  if (!IsWindow(hwnd)) return FALSE;
  if (!region) return InvalidateRect(hwnd, nullptr, erase);
  hwnd->update += internal::RegionOf(region) & QRegion(ClientRect(hwnd));
  hwnd->erasePending = hwnd->erasePending || erase;
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  if (!IsWindow(hwnd)) return FALSE;
  if (rect)
    hwnd->update -= ToQRect(*rect);
  else
    hwnd->update = QRegion();
  // Once nothing is left to paint, the pending erase is dropped too.
  if (hwnd->update.isEmpty()) hwnd->erasePending = false;
  return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN region) {
  if (!IsWindow(hwnd)) return FALSE;
  if (!region) return ValidateRect(hwnd, nullptr);
  hwnd->update -= internal::RegionOf(region);
  if (hwnd->update.isEmpty()) hwnd->erasePending = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  if (!IsWindow(hwnd)) return FALSE;
  if (rect) *rect = hwnd->update.isEmpty() ? RECT{} : ToRECT(hwnd->update.boundingRect());
  return !hwnd->update.isEmpty();
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL) {
  if (!IsWindow(hwnd) || !region) return 0;
  internal::RegionOf(region) = hwnd->update;
  return internal::RegionComplexity(hwnd->update);
}

BOOL UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  // Paints synchronously, and only when the window is visible with something invalid.
  if (!hwnd->update.isEmpty() && IsWindowVisible(hwnd)) SendMessage(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  if (!IsWindow(hwnd)) return FALSE;
  if (flags & RDW_INVALIDATE) {
    if (region) InvalidateRgn(hwnd, region, (flags & RDW_ERASE) != 0);
    else InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
  }
  if (flags & RDW_VALIDATE) {
    if (region) ValidateRgn(hwnd, region);
    else ValidateRect(hwnd, rect);
  }
  if (flags & RDW_ALLCHILDREN)  // the children take the whole of their areas
    for (HWND child : std::vector<HWND>(hwnd->children))
      if (IsWindow(child)) RedrawWindow(child, nullptr, nullptr, flags & ~RDW_UPDATENOW);
  // Children are brought up to date after their parent, recursively.
  if (flags & RDW_UPDATENOW) {
    UpdateWindow(hwnd);
    if (flags & RDW_ALLCHILDREN)
      for (HWND child : std::vector<HWND>(hwnd->children))
        if (IsWindow(child)) RedrawWindow(child, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (!IsWindow(hwnd) || !paint) return nullptr;
  // The update region is taken and cleared before any drawing, so invalidation during the paint
  // starts a new round; drawing is clipped to the taken region.
  QRegion area = hwnd->update;
  bool erase = hwnd->erasePending;
  hwnd->update = QRegion();
  hwnd->erasePending = false;
  HDC dc = GetDC(hwnd);
  internal::SetClipRegion(dc, area);
  paint->hdc = dc;
  paint->rcPaint = area.isEmpty() ? RECT{} : ToRECT(area.boundingRect());
  // WM_ERASEBKGND goes out only when an erase was pending; fErase is set when the handler answered
  // 0, telling the painter it must erase itself.
  paint->fErase = erase ? !SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) : FALSE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint || !paint->hdc) return FALSE;
  ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

HWND SetCapture(HWND hwnd) {
  State& s = S();
  HWND old = s.capture;
  // Asking capture for the window that already has it does nothing; the previous holder hears
  // WM_CAPTURECHANGED with the new one.
  if (!IsWindow(hwnd) || old == hwnd) return old;
  s.capture = hwnd;
  if (hwnd->widget) hwnd->widget->grabMouse();
  if (IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  State& s = S();
  HWND old = s.capture;
  if (!old) return TRUE;
  s.capture = nullptr;
  if (internal::IsLive(old) && old->widget) old->widget->releaseMouse();
  // The releasing window hears WM_CAPTURECHANGED with null unless it has left the live list.
  if (internal::IsLive(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return S().capture; }

HWND SetFocus(HWND hwnd) {
  State& s = S();
  // A stale focus handle counts as no focus.
  HWND old = IsWindow(s.focus) ? s.focus : nullptr;
  if (hwnd && !IsWindow(hwnd)) return nullptr;
  if (hwnd == old) return old;
  s.focus = hwnd;
  if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // WM_KILLFOCUS may move focus elsewhere or destroy the new window, so WM_SETFOCUS goes out only
  // if the new window still holds focus.
  if (hwnd && IsWindow(hwnd) && s.focus == hwnd) {
    if (hwnd->widget) hwnd->widget->setFocus(Qt::OtherFocusReason);
    SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return old;
}

HWND GetFocus() { return IsWindow(S().focus) ? S().focus : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
  State& s = S();
  // Activation always lands on the top-level window of the one given.
  HWND top = TopLevelOf(hwnd);
  HWND old = IsWindow(s.active) ? s.active : nullptr;
  // A disabled window (a modal dialog's owner) stays inactive, as does one that is never to be activated (a dropped list).
  if (!IsWindow(top) || top == old || !top->enabled || (top->exStyle & WS_EX_NOACTIVATE)) return old;
  s.active = top;
  // The activated window reaches the top of the stacking order before either WM_ACTIVATE goes out.
  Restack(top, HWND_TOP());
  if (old) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
  if (IsWindow(top) && s.active == top) {
    if (top->widget && top->widget->isVisible()) internal::TopWidget(top)->activateWindow();
    SendMessage(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  }
  return old;
}

HWND GetActiveWindow() { return IsWindow(S().active) ? S().active : nullptr; }

// True also when the window's top-level window was already active.
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) != nullptr || GetActiveWindow() == TopLevelOf(hwnd); }

namespace {

// Moves the pixels of `area` by (dx, dy), staying inside `clip`; answers the part of
// the area that no pixel moved into.
QRegion ShiftPixels(QImage& image, const QRect& area, const QRect& clip, int dx, int dy) {
  // Only the part of the area inside the clip and the image moves, and a pixel is drawn only where
  // it lands back inside that part: a 100-row area scrolled by dy = -10 copies rows 10..99 to
  // 0..89 and answers rows 90..99 as uncovered.
  QRect inside = area & clip & image.rect();
  QImage moved = image.copy(inside);
  QRegion target = QRegion(inside.translated(dx, dy)) & inside;
  {
    QPainter p(&image);
    p.setClipRegion(target);
    p.drawImage(inside.topLeft() + QPoint(dx, dy), moved);
  }
  return QRegion(inside) - target;
}

QRect OptionalRect(const RECT* r, const QRect& whole) { return r ? ToQRect(*r) : whole; }

}  // namespace

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags) {
  if (!IsWindow(hwnd)) return ERROR;
  QRect client = ClientRect(hwnd);
  QRect area = OptionalRect(scroll, client), limit = OptionalRect(clip, client);
  QRegion uncovered = ShiftPixels(hwnd->backing, area, limit, dx, dy);
  // What was waiting to be painted inside the area moves with the pixels.
  QRegion waiting = hwnd->update & area;
  // Invalid parts inside the area move with the scroll, those pushed outside the clip are dropped,
  // and those outside the area stay.
  hwnd->update = (hwnd->update - area) | (waiting.translated(dx, dy) & area & limit);
  // Uncovered pixels become invalid only with SW_INVALIDATE; the region and rectangle outputs are
  // filled either way.
  if (flags & SW_INVALIDATE) {
    hwnd->update |= uncovered;
    hwnd->erasePending = hwnd->erasePending || (flags & SW_ERASE);
  }
  // With SW_SCROLLCHILDREN every child moves when no scroll rectangle is given, otherwise only
  // children overlapping it.
  if (flags & SW_SCROLLCHILDREN)
    for (HWND child : hwnd->children)
      if (!scroll || area.intersects(child->rect))
        SetWindowPos(child, nullptr, child->rect.x() + dx, child->rect.y() + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (update) internal::RegionOf(update) = uncovered;
  if (updateRect) *updateRect = uncovered.isEmpty() ? RECT{} : ToRECT(uncovered.boundingRect());
  // The screen is refreshed over the area because the backing image changed without any paint.
  internal::ShowOnScreen(hwnd, area);
  return internal::RegionComplexity(uncovered);
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  // ScrollWindow always invalidates and erases what is uncovered, and moves children only when the
  // whole client area scrolls.
  UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN);
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != ERROR;
}

BOOL BringWindowToTop(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  Restack(hwnd, HWND_TOP());
  return TRUE;
}

namespace {
// A size the widget style gives, or the usual one before the application starts.
int StyleMetric(QStyle::PixelMetric metric, int usual) {
  // Before a QApplication exists there is no widget style to ask, so the usual value is answered.
  QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
  return style ? style->pixelMetric(metric) : usual;
}
}  // namespace

int GetSystemMetrics(int index) {
  // Without a primary screen a 1024 by 768 screen is assumed, all of it available.
  QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
  QRect available = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : screen;
  switch (index) {
    case SM_CXSCREEN: return screen.width();
    case SM_CYSCREEN: return screen.height();
    case SM_CXFULLSCREEN: return available.width();
    case SM_CYFULLSCREEN: return available.height();
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: case SM_CYVTHUMB:
    case SM_CXHTHUMB: return StyleMetric(QStyle::PM_ScrollBarExtent, 16);
    case SM_CXICON: case SM_CYICON: return StyleMetric(QStyle::PM_LargeIconSize, 32);
    case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXMIN: case SM_CXMINTRACK: return 112;
    case SM_CYMIN: case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_MOUSEPRESENT: return 1;
    default: return 0;  // frames, borders, captions; Kanji, debug, swapped buttons, pen windows, DBCS
  }
}

UINT GetDoubleClickTime() { return static_cast<UINT>(QApplication::doubleClickInterval()); }

void InjectMouseInput(HWND over, UINT message, int x, int y, WPARAM keys) {
  // Injected input takes the same path as real events, so capture, hit-testing and posting apply;
  // a dead window gets nothing.
  if (IsWindow(over)) TranslateMouse(over, message, QPoint(x, y), keys);
}

void InjectKeyInput(HWND over, int virtualKey, bool down, const std::string& text) {
  // Injected keys never carry Alt or a repeat, and only a press carries text.
  if (IsWindow(over)) TranslateKey(over, virtualKey, down, false, false, down ? text : std::string());
}

bool SaveWindowImage(HWND hwnd, const std::string& path) {
  if (!IsWindow(hwnd) || !hwnd->widget) return false;
  // Grabs what the host widget, or a top-level window's outermost widget, shows and saves it as
  // PNG, answering whether saving worked.
  QWidget* shown = IsChildStyle(hwnd) ? hwnd->widget.data() : internal::TopWidget(hwnd);
  return shown->grab().save(QString::fromStdString(path), "PNG");
}

}  // namespace platform
