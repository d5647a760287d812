/*
 * Hosts one TView inside a platform view window, turning painting, creation, size and move
 * changes, clicks, characters, activation and closing into calls on that view, and answers the
 * end-of-session query and the clipboard-viewer chain itself. The window owns the view through
 * fView. OnDestroy and the destructor each unlink the view, tell it the host is gone and delete
 * it, so whichever runs second finds nothing. Handlers that reach the view check fView first,
 * since the view may already be gone.
 */
#include "TOwlView.h"

#include "QDRect.h"
#include "TMacApplication.h"
#include "TToolboxEvent.h"
#include "TView.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

IMPLEMENT_DYNCREATE(TOwlView, CView)

TOwlView::TOwlView(CWnd* parent, const char* title, TView* view, LongPoint location, LongPoint size)
    : fRectangle{location.h, location.v, location.h + size.h, location.v + size.v},
      fView(view),
      fParent(parent),
      fTitle(title ? title : "") {}

// Clearing fView before HostWindowGone and delete means calls made during teardown see no view,
// and a later OnDestroy does not free the view again.
TOwlView::~TOwlView() {
  if (TView* view = fView) {
    fView = nullptr;
    view->HostWindowGone();
    delete view;
  }
}

int32_t& TOwlView::ChildIdCounter() {
  static int32_t counter = 0;
  return counter;
}

const TObject* TOwlView::HostedView() const { return fView; }

bool TOwlView::Create(CWnd* parent) {
  if (parent) fParent = parent;
  // Only windows that are not TOwlWindows advance the shared count, which is never reset: the
  // first gets 0xE900 + 1 and the next 0xE900 + 2, while every TOwlWindow reuses 0xE900.
  const platform::UINT id =
      IsOwlWindow() ? kWindowChildId : kWindowChildId + static_cast<platform::UINT>(++ChildIdCounter());
  return CreateWithClass(nullptr, fParent, id);
}

bool TOwlView::CreateWithClass(const char* className, CWnd* parent, platform::UINT id) {
  return CWnd::Create(className, fTitle.c_str(), fStyle, fRectangle, parent, id) != platform::FALSE;
}

void TOwlView::SetRectangleFromMacRect(const ZN_CRect& rect) {
  fRectangle = {rect.left, rect.top, rect.right, rect.bottom};
}

void TOwlView::OnDraw(platform::HDC) {
  if (!fView) return;
  ::SetPort(fView->GetPort());
  fView->Update();
}

int TOwlView::OnCreate(platform::CREATESTRUCT* cs) {
  const int result = CView::OnCreate(cs);
  if (fView) fView->Activate(true);
  return result;
}

void TOwlView::OnDestroy() {
  if (TView* view = fView) {
    fView = nullptr;
    view->HostWindowGone();
    delete view;
  }
  CView::OnDestroy();
}

void TOwlView::OnSize(platform::UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  if (!fView) return;
  // While the view resizes itself, SizeSyncEnabled reads false. The view is resized only when the
  // new client size differs from its stored size.
  fSizeSync = 0;
  if (cx != fView->fSize.h || cy != fView->fSize.v) {
    ::SetPort(fView->GetPort());
    fView->Resize(cx, cy, false);
  }
  fSizeSync = 1;
}

void TOwlView::OnMove(int x, int y) {
  CView::OnMove(x, y);
  if (!fView) return;
  fMoveSync = 0;
  // Both coordinates are cut to 16 bits before the comparison, so only a change in those bits
  // moves the view. MoveSyncEnabled reads false meanwhile, as in OnSize.
  const int16_t h = static_cast<int16_t>(x), v = static_cast<int16_t>(y);
  if (h != fView->fLocation.h || v != fView->fLocation.v) {
    ::SetPort(fView->GetPort());
    fView->SetLocation(h, v, false);
  }
  fMoveSync = 1;
}

void TOwlView::MouseDown(platform::UINT flags, platform::POINT point, int16_t clicks) {
  TMacApplication* app = GetMacApplication();
  auto* event = new TToolboxEvent;
  TCommand* command = nullptr;
  try {
    event->window = m_hWnd;
    event->message = clicks == 1 ? platform::WM_LBUTTONDOWN : platform::WM_LBUTTONDBLCLK;
    event->wParam = flags;
    event->record.where = SetPt(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y));
    event->controlKey = event->commandKey = (flags & platform::MK_CONTROL) != 0;
    event->shiftKey = (flags & platform::MK_SHIFT) != 0;
    event->mouse = true;
    event->clickCount = clicks;
    event->record.when = TickCount();
    // HandleMouseDown may hand back a command through its last argument. The command's start point
    // is the click point, and only a single click marks it as started in this host.
    fView->HandleMouseDown({point.x, point.y}, event, {0, 0}, command);
    if (command) {
      command->fStartPoint = {point.x, point.y};
      if (clicks == 1) command->fStartedInHost = 1;
    }
    // The event is freed and nulled before the command runs, so if the command throws, the
    // handler's delete sees null and does not free the event twice.
    delete event;
    event = nullptr;
    if (command && app) {
      if (clicks == 1)
        app->PerformCommand(command);
      else
        app->PostCommand(command);
    }
  } catch (ZNException* failure) {
    delete event;
    // A double click's failure goes on to the caller once the event is freed.
    if (clicks != 1) throw;
    // A single click's failure is shown once here; error 0 ends it silently.
    if (failure->fError != 0 && app) app->ShowError(failure->fError, failure->fMessage);
    delete failure;
  }
}

void TOwlView::OnLButtonDown(platform::UINT flags, platform::POINT point) {
  if (fView) MouseDown(flags, point, 1);
  CView::OnLButtonDown(flags, point);
}

void TOwlView::OnLButtonDblClk(platform::UINT flags, platform::POINT point) {
  if (fView) MouseDown(flags, point, 2);
}

void TOwlView::OnChar(platform::UINT character, platform::UINT repeat, platform::UINT flags) {
  if (fView) {
    auto* event = new TToolboxEvent;
    event->window = m_hWnd;
    event->message = platform::WM_CHAR;
    event->wParam = character;
    event->record.what = static_cast<int16_t>(platform::WM_CHAR);
    event->record.message = static_cast<int32_t>(character);
    // The flags and the repeat count are packed into the record's point, each cut to 16 bits. Any
    // ZNException from DoKeyDown is discarded, and the base handler still runs.
    event->record.where = SetPt(static_cast<int16_t>(flags), static_cast<int16_t>(repeat));
    try {
      fView->DoKeyDown(static_cast<int16_t>(character), static_cast<int32_t>(repeat), &event->record);
    } catch (ZNException* failure) {
      delete failure;
    }
    delete event;
  }
  CView::OnChar(character, repeat, flags);
}

void TOwlView::OnActivate(platform::UINT state, platform::CWnd* other, platform::BOOL minimized) {
  fActivationState = static_cast<int16_t>(state);
  if (fView) fView->Activate(state != platform::WA_INACTIVE);
  CView::OnActivate(state, other, minimized);
}

void TOwlView::OnMDIActivate(platform::BOOL activate, platform::CWnd* activated, platform::CWnd* deactivated) {
  fActivationState = activate ? 1 : 0;
  if (fView) fView->Activate(activate != platform::FALSE);
  CView::OnMDIActivate(activate, activated, deactivated);
}

void TOwlView::OnClose() {
  if (fView) fView->Close();
  CView::OnClose();
}

bool TOwlView::QueryEndSession() {
  // A window without a view agrees to end the session. Otherwise the answer comes from the parent
  // if it is a TOwlView, walking up the chain of hosts, and is yes when the parent is anything
  // else.
  if (!fView) return true;
  CWnd* owner = GetParent();
  auto* ownerHost = dynamic_cast<TOwlView*>(owner);
  return ownerHost ? ownerHost->QueryEndSession() : true;
}

void TOwlView::ChangeClipboardChain(platform::HWND removed, platform::HWND next) {
  // With no next viewer there is nothing to update or forward. If the removed window is the next
  // viewer, its successor takes its place; otherwise the notice is passed along the chain.
  if (!fNextClipboardViewer) return;
  if (removed == fNextClipboardViewer)
    fNextClipboardViewer = next;
  else
    platform::SendMessage(fNextClipboardViewer, WM_CHANGECBCHAIN, reinterpret_cast<platform::WPARAM>(removed),
                          reinterpret_cast<platform::LPARAM>(next));
}

platform::LRESULT TOwlView::WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (message) {
    case WM_QUERYENDSESSION:
      return QueryEndSession() ? platform::TRUE : platform::FALSE;
    case WM_CHANGECBCHAIN:
      ChangeClipboardChain(reinterpret_cast<platform::HWND>(wParam), reinterpret_cast<platform::HWND>(lParam));
      return 0;
    case WM_DRAWCLIPBOARD:
      // The whole window is repainted on a clipboard change, and the message then goes on to the
      // next viewer so the rest of the chain hears of it too.
      Invalidate(platform::TRUE);
      if (fNextClipboardViewer) platform::SendMessage(fNextClipboardViewer, message, wParam, lParam);
      return 0;
    default:
      return CView::WindowProc(message, wParam, lParam);
  }
}
