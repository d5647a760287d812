/*
 * Implements the root view of a window. IWindow binds the TWindow to the host window behind its
 * port, takes the host's screen rectangle as its place and size, enters it in the document's or
 * the application's window list and activates it to match the host. Showing, hiding, moving and
 * resizing go through the port to the host window. Activation deactivates the previously active
 * window and moves the application's target between this window's target view and the
 * application's handler part. Mouse clicks are checked against the host and its child windows
 * before they reach sub-views.
 */
#include "TWindow.h"

#include "Menus.h"
#include "QDDraw.h"
#include "QDRect.h"
#include "StartupTable.h"
#include "SystemMetrics.h"
#include "TMacApplication.h"
#include "TOwlWindow.h"
#include "TToolboxEvent.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"
#include "platform/cursor.h"
#include "platform/win_app.h"

namespace {

// The tick of the last DragWindow, read through TWindow::LastDragTime.
int32_t& LastDragTick() {
  static int32_t tick = 0;
  return tick;
}

// An all-zero rectangle when there is no host or it has no window handle.
platform::RECT HostScreenRect(const TOwlView* host) {
  platform::RECT r{0, 0, 0, 0};
  if (host && host->m_hWnd) GetWindowRect(host->m_hWnd, &r);
  return r;
}

// Null for a null window or for one whose object is not a TWindow.
TWindow* AsWindow(TShellWindow* window) {
  return window ? dynamic_cast<TWindow*>(window->WindowObject()) : nullptr;
}

}  // namespace

int32_t TWindow::LastDragTime() { return LastDragTick(); }

TWindow::TWindow() = default;

TWindow::~TWindow() {
  // The parent frame forgets the host first; LeaveWindowList then does nothing if the window was
  // never listed.
  if (auto* host = dynamic_cast<TOwlWindow*>(fHostWindow)) host->ForgetInParentFrame();
  LeaveWindowList();
}

void TWindow::IWindow(TShellDocument* document, TWindowPort* port, bool resizable, bool closable, bool) {
  fPort = port;
  // The host is the port's window, taken only if it is a TOwlView, and it learns its view before
  // the window reads its size.
  fHostWindow = port ? dynamic_cast<TOwlView*>(port->fWindow) : nullptr;
  if (fHostWindow) fHostWindow->SetView(this);
  ::SetPort(port);
  const platform::RECT r = HostScreenRect(fHostWindow);
  LongPoint location{r.left, r.top}, size{r.right - r.left, r.bottom - r.top};
  IView(nullptr, nullptr, location, size, 4, 4);
  try {
    fResizable = resizable;
    fClosable = closable;
    fTargetView = this;
    const ScreenRectangle& screen = GetScreenRectangle();
    // Size limits default to the screen rectangle, in the same order as SetSizeLimits: the
    // screen's top and left act as the minimum, its bottom and right as the maximum.
    fSizeLimits = ZN_CRect{screen.top, screen.left, screen.bottom, screen.right};
    SetDocument(document);
  } catch (...) {
    // On failure the window deletes itself and rethrows, so a caller must not touch it after the
    // throw.
    delete this;
    throw;
  }
  // Active only when the host reports a non-zero activation state.
  Activate(fHostWindow && fHostWindow->GetActivationState() != 0);
}

void TWindow::LeaveWindowList() {
  // The flag makes leaving happen once, so both the destructor and SetDocument may call this.
  if (!fInWindowList) return;
  fInWindowList = false;
  if (fDocument) {
    // A window with a document is listed with it both as window and as view; otherwise it is
    // listed with the application.
    fDocument->RemoveWindow(this);
    fDocument->RemoveView(this);
  } else if (TMacApplication* app = GetMacApplication()) {
    app->RemoveWindow(this);
  }
}

void TWindow::SetDocument(TShellDocument* document) {
  // A listed window leaves its old list first, so a change of document moves it rather than
  // listing it twice.
  LeaveWindowList();
  fDocument = document;
  fInWindowList = true;
  if (document) {
    document->AddView(this);
    document->AddWindow(this);
    // An empty document title leaves the host's title as it was.
    if (const std::string title = document->GetTitle(); !title.empty()) SetTitle(title);
    // Unhandled events go on to the document, or without one to the application's handler part.
    SetNextHandler(document);
  } else if (TMacApplication* app = GetMacApplication()) {
    app->AddWindow(this);
    SetNextHandler(app->GetHandlerPart());
  }
}

std::string TWindow::GetTitle() const { return fHostWindow ? fHostWindow->GetWindowText() : std::string(); }

void TWindow::SetTitle(const std::string& title) {
  if (fHostWindow && fHostWindow->m_hWnd) fHostWindow->SetWindowText(title.c_str());
}

void TWindow::SetSizeLimits(ZN_CPoint minimum, ZN_CPoint maximum) {
  // Stored like the default in IWindow: minimum height and width, then maximum height and width.
  fSizeLimits = ZN_CRect{minimum.v, minimum.h, maximum.v, maximum.h};
}

void TWindow::CloseWithDocument() {
  // Without a document the window just closes; otherwise the document closes only when
  // SaveModified agrees.
  if (!fDocument) {
    Close();
    return;
  }
  if (fDocument->SaveModified()) fDocument->CloseDocument();
}

void TWindow::SelectWindow() {
  if (TMacApplication* app = GetMacApplication(); app && fHostWindow) app->SelectWindow(fHostWindow->m_hWnd);
}

TCommand* TWindow::DoMenuCommand(int16_t command) {
  // Only the close command is built here; a failure while building it is dropped and no command is
  // returned.
  if (command != kCloseCommand) return TView::DoMenuCommand(command);
  try {
    auto* close = new TCloseWindowCommand;
    close->ICloseWindowCommand(kCloseCommand, this);
    return close;
  } catch (ZNException* failure) {
    delete failure;
    return nullptr;
  }
}

void TWindow::DoSetupMenus() {
  if (fClosable) EnableCommand(kCloseCommand, true);
  TView::DoSetupMenus();
}

void TWindow::Activate(bool active) {
  // Pending updates are drawn before the activation changes; the size box is drawn whenever the
  // window is resizable and focused and visible, even when the state stays the same.
  ReleaseFocus();
  TMacApplication* app = GetMacApplication();
  if (active != fActive) {
    UpdateNow();
    TView::Activate(active);
    if (active) {
      // Activating first deactivates the application's other active window, then makes this
      // window's target view the application's target.
      TWindow* previous = app ? AsWindow(app->ActiveWindow()) : nullptr;
      if (previous && previous != this) previous->Activate(false);
      fActive = true;
      if (app) app->SetTarget(fTargetView);
    } else {
      fActive = false;
      // Deactivating hands the target back to the application's handler part and gives activation
      // and keyboard focus to the main window's first child.
      if (app) app->SetTarget(app->GetHandlerPart());
      if (platform::CWnd* main = platform::AfxGetMainWnd(); main && main->m_hWnd)
        if (platform::HWND top = platform::GetWindow(main->m_hWnd, platform::GW_CHILD)) {
          platform::SetActiveWindow(top);
          platform::SetFocus(top);
        }
    }
  }
  if (fResizable && Focus() && IsFocusedAndVisible()) DrawSizeBox();
}

void TWindow::Open() {
  // An already shown window only runs the base Open; otherwise it takes the port rectangle's size,
  // adjusts it and shows itself.
  if (!IsShown()) {
    ZN_CRect r{0, 0, 0, 0};
    if (fPort) fPort->GetPortRect(r);
    Resize(r.right - r.left, r.bottom - r.top, false);
    AdjustSize();
    Show(true, true);
  }
  TView::Open();
}

void TWindow::Close() {
  TView::Close();
  Show(false, false);
  Activate(false);
}

void TWindow::Resize(int32_t width, int32_t height, bool invalidate) {
  // An unchanged size does nothing, not even for sub-views.
  if (width == fSize.h && height == fSize.v) return;
  if (fHostWindow && fHostWindow->m_hWnd) {
    platform::RECT client;
    fHostWindow->GetClientRect(&client);
    // The host's client area less two frame borders across, and less the caption and two frame
    // borders down; the host is resized only when that differs, so with a 640 client and cxFrame 4
    // a width of 632 leaves the host alone.
    const int32_t hostWidth = client.right - 2 * SystemMetrics::cxFrame;
    const int32_t hostHeight = client.bottom - SystemMetrics::cyCaption - 2 * SystemMetrics::cyFrame;
    if (hostWidth != width || hostHeight != height)
      MacSizeWindow(fPort, static_cast<int16_t>(width), static_cast<int16_t>(height), invalidate);
  }
  ReleaseFocus();
  const LongPoint change{width - fSize.h, height - fSize.v};
  // Resizable and invalidating: the old and the new size-box corners are invalidated, each a
  // scroll-bar width less one wide; 400x300 to 500x300 with 16-pixel bars gives 385,285-400,300
  // and 485,285-500,300.
  if (fResizable && invalidate && Focus()) {
    const int32_t boxWidth = SystemMetrics::cxVScroll - 1, boxHeight = SystemMetrics::cyHScroll - 1;
    InvalidateLongRect({fSize.h - boxWidth, fSize.v - boxHeight, fSize.h, fSize.v});
    InvalidateLongRect({width - boxWidth, height - boxHeight, width, height});
  }
  fSize = {width, height};
  ReleaseFocus();
  // Sub-views get the change, (100, 0) in that example, after fSize holds the new size.
  EachSubViewDo([change, invalidate](TView* v) { v->SuperViewChangedSize(change, invalidate); });
}

void TWindow::SetLocation(int32_t h, int32_t v, bool invalidate) {
  // The view's location is set first; the host moves only when its screen place differs, with the
  // point converted to the parent's client coordinates.
  TView::SetLocation(h, v, invalidate);
  if (!fPort || !fHostWindow || !fHostWindow->m_hWnd) return;
  const platform::RECT r = HostScreenRect(fHostWindow);
  if (r.left == h && r.top == v) return;
  platform::POINT at{h, v};
  if (platform::HWND parent = platform::GetParent(fHostWindow->m_hWnd)) platform::ScreenToClient(parent, &at);
  MacMoveWindow(fPort, static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), invalidate);
}

void TWindow::DragWindow(LongPoint) {
  // Records the drag time, then takes the host's current screen place as the location without
  // invalidating.
  LastDragTick() = TickCount();
  const platform::RECT r = HostScreenRect(fHostWindow);
  SetLocation(r.left, r.top, false);
}

void TWindow::CenterWindow(bool horizontal, bool vertical, bool) {
  // Nothing happens unless at least one direction is asked; once asked, both axes are centred.
  if (!fHostWindow || !fHostWindow->m_hWnd || (!horizontal && !vertical)) return;
  platform::RECT reference{0, 0, 0, 0};
  if (fPort) {
    ZN_CRect r{0, 0, 0, 0};
    fPort->GetPortRect(r);
    ZN_CPoint topLeft(r.left, r.top), bottomRight(r.right, r.bottom);
    ::SetPort(fPort);
    LocalToGlobal(topLeft);
    LocalToGlobal(bottomRight);
    // The reference is the port rectangle in global coordinates, or all zero without a port.
    reference = {topLeft.h, topLeft.v, bottomRight.h, bottomRight.v};
  }
  platform::RECT window;
  fHostWindow->GetWindowRect(&window);
  const int width = window.right - window.left, height = window.bottom - window.top;
  // A reference of 0,0-800,600 and a 200x100 window give (300, 250).
  platform::POINT at{(reference.left + reference.right - width) / 2, (reference.top + reference.bottom - height) / 2};
  platform::RECT client;
  fHostWindow->GetClientRect(&client);
  fHostWindow->MoveWindow(at.x, at.y, client.right, client.bottom, platform::FALSE);
}

void TWindow::SetTargetView(TView* view) {
  // A null view means the window itself; the application's target changes only while this window
  // is the active one.
  fTargetView = view ? view : this;
  TMacApplication* app = GetMacApplication();
  if (app && AsWindow(app->ActiveWindow()) == this) app->SetTarget(fTargetView);
}

void TWindow::EraseWindow() {
  if (!Focus()) return;
  // Erases the whole extent in port coordinates, clipped to the port, and only when focusing
  // succeeds.
  ZN_CRect r = ToPortRect(GetExtent());
  ClipRectToPort(r);
  EraseRect(r);
}

void TWindow::Show(bool shown, bool redraw) {
  if (shown) {
    ZN_CRect r{0, 0, 0, 0};
    if (fPort) fPort->GetPortRect(r);
    // Showing first resizes to the port rectangle, so sub-views follow the host's size; the base
    // Show runs both when showing and when hiding.
    Resize(r.right - r.left, r.bottom - r.top, redraw);
    MacShowWindow(fPort);
  } else {
    HideWindow(fPort);
  }
  TView::Show(shown, redraw);
}

// Visibility is the host port's, not fShown.
bool TWindow::IsShown() const { return fPort && fPort->IsWindowVisible(); }

bool TWindow::NeedsUpdate() {
  if (!fPort) return false;
  RgnHandle update = fPort->GetUpdateRegion();
  // An update is needed only for a non-empty update region.
  return update && !EmptyRgn(update);
}

void TWindow::UpdateNow() {
  if (!NeedsUpdate()) return;
  ReleaseFocus();
  // The port is unfocused and the focus released on every exit, also when Update throws, and the
  // exception passes on.
  FocusPort(fPort);
  try {
    Update();
  } catch (...) {
    UnfocusPort();
    ReleaseFocus();
    throw;
  }
  UnfocusPort();
  ReleaseFocus();
}

bool TWindow::Focus() {
  // A root window focuses its port at origin (0, 0); without a port the clip is emptied and false
  // is returned.
  if (IsFocused()) return true;
  if (!fPort) {
    ClipRect(ZN_CRect{0, 0, 0, 0});
    ReleaseFocus();
    return false;
  }
  ::SetPort(fPort);
  SetOrigin(0, 0);
  SetFocusOrigin({0, 0});
  SetFocusedView(this);
  return true;
}

bool TWindow::HandleMouseDown(LongPoint point, TToolboxEvent* event, LongPoint hysteresis, TCommand*& command) {
  command = nullptr;
  // The screen point is the event's where point, converted from the event window's client
  // coordinates when it has one, else the given point in the host's client coordinates.
  platform::POINT screen{point.h, point.v};
  if (event) {
    const ZN_CPoint where = PointFromLong(event->record.where);
    screen = {where.h, where.v};
    if (event->window) ClientToScreen(event->window, &screen);
  } else if (fHostWindow && fHostWindow->m_hWnd) {
    fHostWindow->ClientToScreen(&screen);
  }
  GrafPtr port = nullptr;
  const int16_t part =
      MacFindWindow(SetPt(static_cast<int16_t>(screen.x), static_cast<int16_t>(screen.y)), &port);
  // Sub-views have ports of their own over child windows of the host.
  const platform::HWND hit = port ? port->WindowHandle() : nullptr;
  const platform::HWND own = fPort ? fPort->WindowHandle() : nullptr;
  // A hit outside the content, or in a window that is neither this port's window nor one of its
  // children, is consumed with true and no command.
  if (!hit || !own || (hit != own && !platform::IsChild(own, hit)) || part != kInContent) return true;
  TMacApplication* app = GetMacApplication();
  // A click into an inactive window only selects it and answers false; only the active window
  // passes the click to its sub-views.
  if (app && AsWindow(app->ActiveWindow()) != this) {
    SelectWindow();
    return false;
  }
  return TView::HandleMouseDown(point, event, hysteresis, command);
}

TView* TWindow::HandleCursor(LongPoint point, RgnHandle cursorRegion) {
  TMacApplication* app = GetMacApplication();
  TClipView* excluded = app ? app->GetClipView() : nullptr;
  // Indices run from the count down to 1, so the front-most sub-view wins; the point is made local
  // to each, and the application's clip view is skipped.
  for (int32_t i = CountSubViews(); i >= 1; --i) {
    TView* sub = SubViewAt(i);
    LongPoint local = point;
    SubLongPoint(sub->fLocation, local);
    if (sub->ContainsPoint(local) && !(excluded && dynamic_cast<TClipView*>(sub) == excluded))
      return sub->HandleCursor(local, cursorRegion);
  }
  // With no sub-view under the point, the window sets no cursor.
  return nullptr;
}
