/*
 * Runs a Toolbox-style event and command model on top of the CWinApp message loop. Menu choices
 * become commands through the current target's DoMenuCommand, and posted commands wait in a
 * priority queue that PumpMessage drains before each message. PerformCommand counts nesting so
 * that only the outermost level reports failures. DoPerformCommand tracks the mouse, runs DoIt,
 * and keeps an undoable command as the last command until the next one commits it. The object also
 * keeps the window and document lists, the clipboard owner, the idle chains and the Undo menu
 * text.
 */
#include "TMacApplication.h"

#include <filesystem>

#include "ErrorAlert.h"
#include "GetFileTypeOf.h"
#include "QDDraw.h"
#include "TStandardFileDialog.h"
#include "GetResource.h"
#include "GrafPort.h"
#include "Handle.h"
#include "Menus.h"
#include "TPortDCSaver.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"
#include "TNoUndoCommand.h"
#include "platform/cursor.h"
#include "platform/window.h"

namespace {

// Set by the constructor and by IMacApplication; the destructor clears it only while it still
// points at that object.
TMacApplication* gMacApplication = nullptr;

constexpr int16_t kUndoCommand = 101, kOpenDocumentCommand = 20;
// Indexes into string list 248 for the Undo, Redo and cannot-undo texts.
constexpr int16_t kUndoTexts = 248, kUndoIndex = 5, kRedoIndex = 6, kCannotUndoIndex = 11;
constexpr platform::UINT kMouseFirst = 0x200, kLeftDown = 0x201, kLeftUp = 0x202, kLeftDouble = 0x203;
constexpr uintptr_t kWaitTimer = 1;

// A command with either flag set is kept as the last command after DoIt; one with neither is
// dropped.
bool IsUndoable(const TCommand* command) { return command->fCausesChange || command->fCanUndo; }

// The application's own commands are initialised from their number alone.
template <class Command>
TCommand* NewAppCommand(void (Command::*initialise)(int16_t), int16_t number) {
  auto* command = new Command;
  (command->*initialise)(number);
  return command;
}

// Sends an MDI arrangement message to the client, when there is one.
TCommand* ArrangeWindows(platform::HWND client, platform::UINT message) {
  // Always answers null, so the arrangement itself runs no command.
  if (client) SendMessage(client, message, 0, 0);
  return nullptr;
}

}  // namespace

TMacApplication* GetMacApplication() { return gMacApplication; }

int16_t THandlerPart::DoKeyDown(int16_t, int32_t, EventRecord*) { return 0; }

// Brings the menus up to date before a command key is matched, and answers 0.
int16_t THandlerPart::DoCommandKey(int16_t, int32_t) {
  fApplication.SetupMenus();
  return 0;
}

// The handler part is the default target and forwards the command calls to the application.
TCommand* THandlerPart::DoMenuCommand(int16_t command) { return fApplication.DoMenuCommand(command); }
void THandlerPart::DoSetupMenus() { fApplication.DoSetupMenus(); }
void THandlerPart::CommitLastCommand() { fApplication.CommitLastCommand(); }
TCommand* THandlerPart::GetLastCommand() { return fApplication.GetLastCommand(); }
TCommand* THandlerPart::GetNextCommand() { return fApplication.GetNextCommand(); }
void THandlerPart::PerformCommand(TCommand* command) { fApplication.PerformCommand(command); }
void THandlerPart::PostCommand(TCommand* command) { fApplication.PostCommand(command); }

IMPLEMENT_DYNAMIC(TMacApplication, CWinApp)

TMacApplication::TMacApplication() : fHandlerPart(*this) {
  gMacApplication = this;
  fTarget = &fHandlerPart;
  SetApplicationContext(this);
  SetApplicationServices(this);
}

TMacApplication::~TMacApplication() {
  // The pending last command is committed before the lists it may refer to are freed.
  CommitLastCommand();
  fCommandQueue = static_cast<TCommandQueue*>(FreeObjectList(fCommandQueue));
  delete fWindowList;
  delete fDocumentList;
  fWindowList = fDocumentList = nullptr;
  // Each global registration is cleared only while it still names this object.
  if (GetApplicationContext() == this) SetApplicationContext(nullptr);
  if (GetApplicationServices() == this) SetApplicationServices(nullptr);
  if (gMacApplication == this) gMacApplication = nullptr;
}

void TMacApplication::IMacApplication(uint32_t creator) {
  gMacApplication = this;
  fQuitting = false;
  fTarget = &fHandlerPart;
  fLastIdlePass = fNextIdleInterval = 0;
  fLastCommand = nullptr;
  fHandlerPart.IEventHandler(nullptr);
  fWindowList = NewEmptyObjectList();
  fCommandQueue = new TCommandQueue;
  fCommandQueue->ICommandQueue();
  fDocumentList = NewEmptyObjectList();
  fCreator = creator;
  SetCurrentDC(nullptr);
  SetCurrentWindow(nullptr);
  // A clipboard window set before initialisation is claimed as the owner again.
  if (fClipboardWindow) ClaimClipboard(fClipboardWindow);
  fUndoDone = true;
  fUndoCommand = 0;
  platform::LoadCursor(nullptr, platform::IDC_ARROW);
}

// Resets the command nesting count before the message loop starts.
int TMacApplication::Run() {
  fNestingDepth = 0;
  return CWinApp::Run();
}

platform::BOOL TMacApplication::PumpMessage() {
  // Every ready posted command runs before the next message is fetched. PerformCommand handles a
  // command's failure, so this loop keeps going until the queue has no ready command.
  while (PerformNextCommand()) {
  }
  TPortDCSaver saver(TPortDCSaver::PortHoldsWindowDC());
  return CWinApp::PumpMessage();
}

platform::BOOL TMacApplication::OnIdle(long count) {
  // The base class's answer decides whether idle calls continue. Idle runs on every call.
  const platform::BOOL more = CWinApp::OnIdle(count);
  Idle(1);
  return more;
}

platform::BOOL TMacApplication::SaveAllModified() {
  TShellDocument* refused = nullptr;
  if (fDocumentList)
    fDocumentList->FirstThatDo([&](TObject* entry) {
      auto* document = static_cast<TShellDocument*>(entry);
      if (!document->SaveModified()) refused = document;
      return refused != nullptr;
    });
  if (refused) return platform::FALSE;
  fQuitting = true;
  return platform::TRUE;
}

int32_t TMacApplication::PollEvent(int16_t) { return PumpMessage(); }

// ---- messages as Toolbox events

bool TMacApplication::GetNextMessage(int16_t kind, platform::MSG* message) {
  // The kind selects a message filter. Kind 0 takes any message outside 0x201 to 0x202. Kinds 6
  // and 7 take only 0x201 or only 0x202. Kind 12 takes 0x100 to 0x108. 0xDBC1 takes double-clicks
  // in the current window, and 0xDEAD takes 0x200 only. 0xBEEF looks at 0x201 to 0x202 without
  // removing the message. Any other kind takes the next message.
  TPortDCSaver saver(TPortDCSaver::PortHoldsWindowDC());
  constexpr platform::UINT take = platform::PM_REMOVE | platform::PM_NOYIELD;
  switch (static_cast<uint16_t>(kind)) {
    case 0:
      return PeekMessage(message, nullptr, 0, kMouseFirst, take) ||
             PeekMessage(message, nullptr, kLeftDouble, 0xFFFF, take);
    case 6: return PeekMessage(message, nullptr, kLeftDown, kLeftDown, take);
    case 7: return PeekMessage(message, nullptr, kLeftUp, kLeftUp, take);
    case 12: return PeekMessage(message, nullptr, 0x100, 0x108, take);
    case 0xBEEF: return PeekMessage(message, nullptr, kLeftDown, kLeftUp, platform::PM_NOYIELD);
    case 0xDBC1: return PeekMessage(message, GetCurrentWindow(), kLeftDouble, kLeftDouble, take);
    case 0xDEAD: return PeekMessage(message, nullptr, kMouseFirst, kMouseFirst, take);
    default: return PeekMessage(message, nullptr, 0, 0, take);
  }
}

// event->what is set to the requested kind, not to anything from the message. The event may be
// null, in which case only the answer is given.
bool TMacApplication::GetNextEvent(int16_t kind, EventRecord* event) {
  platform::MSG message{};
  const bool taken = GetNextMessage(kind, &message);
  if (taken && event) {
    event->what = kind;
    event->message = static_cast<int32_t>(message.message);
    event->when = static_cast<int32_t>(message.time);
  }
  return taken;
}

// sleepTicks are sixtieths of a second: 6 ticks give 6*50/3 = 100 ms, and a negative count gives
// 0.
bool TMacApplication::WaitNextEvent(int16_t, platform::MSG* message, int32_t sleepTicks) {
  TPortDCSaver saver(TPortDCSaver::PortHoldsWindowDC());
  const platform::HWND main = GetMainWindowHandle();
  // Without a main window the timer is a thread timer with an id of its own.
  const uintptr_t timer =
      platform::SetTimer(main, kWaitTimer, static_cast<platform::UINT>(std::max(sleepTicks, 0) * 50 / 3), nullptr);
  GetMessage(message, nullptr, 0, 0);
  // Paint messages are dispatched here and the wait goes on, so the message finally returned is
  // never a paint. That message is not dispatched.
  while (message->message == platform::WM_PAINT) {
    // m_msgCur is set so that handlers see the paint as the current message, as a normal pump
    // would.
    m_msgCur = *message;
    if (!PreTranslateMessage(message)) {
      TranslateMessage(message);
      DispatchMessage(message);
    }
    GetMessage(message, nullptr, 0, 0);
  }
  platform::KillTimer(main, timer);
  // False when the wait timer fired first, meaning nothing else arrived within sleepTicks.
  return message->message != platform::WM_TIMER;
}

// ---- commands

TCommand* TMacApplication::MakeCommandForId(int32_t menuAndItem) {
  // The high 16 bits are the menu and the low 16 the item: 0x00050003 is menu 5, item 3.
  const auto menu = static_cast<int16_t>(menuAndItem >> 16);
  const auto item = static_cast<int16_t>(menuAndItem & 0xFFFF);
  const int16_t number = CommandFromMenuItem(menu, item);
  // An item of menu 5 without a command number yields no command and never reaches the target.
  if (number < 0 && menu == 5) return nullptr;
  try {
    return fTarget->DoMenuCommand(number);
  } catch (ZNException* failure) {
    // A failure without a message is tagged with the command number before it is rethrown.
    if (failure->fMessage == 0) failure->fMessage = number;
    throw;
  }
}

// Commands 31, 35 and 36 act at once and return null. The three arrangement commands each have two
// numbers. Numbers 10 to 19 make a new-document command, and 20 to 29 an open-document command.
// Everything else goes to the handler base class.
TCommand* TMacApplication::DoMenuCommand(int16_t number) {
  switch (number) {
    case 1: return NewAppCommand<TAboutCommand>(&TAboutCommand::IAboutCommand, number);
    case 31:
      if (TShellWindow* front = FrontWindow()) front->CloseWithDocument();
      return nullptr;
    case 35: return nullptr;
    case 36:
      OnAppExit();
      return nullptr;
    case kUndoCommand: return NewAppCommand<TUndoCommand>(&TUndoCommand::IUndoCommand, number);
    case 7951:
    case 24335: return ArrangeWindows(fMDIClient, platform::WM_MDIICONARRANGE);
    case 7952:
    case 24336: return ArrangeWindows(fMDIClient, platform::WM_MDITILE);
    case 7953:
    case 24337: return ArrangeWindows(fMDIClient, platform::WM_MDICASCADE);
    default: break;
  }
  if (number >= 10 && number <= 19) return NewAppCommand<TNewDocCommand>(&TNewDocCommand::INewDocCommand, number);
  if (number >= 20 && number <= 29) return NewAppCommand<TOpenDocCommand>(&TOpenDocCommand::IOpenDocCommand, number);
  return fHandlerPart.TEventHandler::DoMenuCommand(number);
}

void TMacApplication::PostCommand(TCommand* command) {
  // A null command is ignored.
  if (command) fCommandQueue->Insert(command);
}

TCommand* TMacApplication::GetNextCommand() {
  // Null when the queue is missing, empty, or holds no ready command.
  return fCommandQueue && fCommandQueue->GetSize() > 0 ? fCommandQueue->TakeReady() : nullptr;
}

// Goes through the handler part, which forwards back to this object.
bool TMacApplication::PerformNextCommand() {
  TCommand* command = fHandlerPart.GetNextCommand();
  if (!command) return false;
  fHandlerPart.PerformCommand(command);
  return true;
}

void TMacApplication::PerformCommand(TCommand* command) {
  // A failure inside a nested PerformCommand is rethrown after the count drops. Only the outermost
  // level, at count 0, reports it: for a perform inside a DoIt, the count goes 2 to 1 and
  // rethrows, then 1 to 0 and shows the error. Error 0 is silent, so Failure(0, 0) ends a command
  // quietly.
  ++fNestingDepth;
  try {
    DoPerformCommand(command);
  } catch (ZNException* failure) {
    if (--fNestingDepth > 0) throw;
    const int16_t error = failure->fError;
    const int32_t message = failure->fMessage;
    delete failure;
    if (error != 0) ShowError(error, message);
    InvalidateMenus();
    return;
  } catch (...) {
    // Any other exception restores the count before leaving.
    --fNestingDepth;
    throw;
  }
  --fNestingDepth;
}

void TMacApplication::DoPerformCommand(TCommand* command) {
  if (!command) return;
  if (command->fTracksMouse) {
    // Tracking may return another command, or null, which ends the perform.
    command = TrackCommandMouse(kTrackThreshold, kTrackThreshold, command);
    if (!command) return;
  }
  // Only one undoable command is kept, so the previous one is committed before this one can
  // replace it.
  if (IsUndoable(command)) CommitLastCommand();
  fClaimedDuringCommand = false;
  TClipView* previousClipView = fClipView;
  try {
    command->DoIt();
  } catch (...) {
    // Set only by ClaimClipboard during this DoIt, so a failed command undoes its own clipboard
    // claim.
    if (fClaimedDuringCommand) {
      // The view the command claimed the clipboard for goes; the old owner comes back.
      if (fClipView && fClipView != previousClipView && fClipView != fClipboardWindow)
        fClipView->DeleteViewOrDocument();
      SetClipView(previousClipView);
      fPreviousClipView = nullptr;
    }
    // Clearing the last command first means fLastCommand cannot point at the dropped command.
    if (command == fLastCommand) fLastCommand = nullptr;
    DropCommand(command);
    throw;
  }
  if (IsUndoable(command)) {
    fLastCommand = command;
    command->fDone = 1;
    if (command->fCausesChange && command->fDocument) {
      // The count is at least 1 after a change. A count of -1 left by an undo becomes 0 and is
      // raised to 1, so the document reads as changed.
      int16_t count = static_cast<int16_t>(command->fDocument->GetChangeCount() + 1);
      if (count < 1) count = 1;
      command->fDocument->SetChangeCount(count);
    }
    return;
  }
  // Commands that cannot be undone are dropped as soon as DoIt returns.
  DropCommand(command);
}

void TMacApplication::CommitLastCommand() { CommitCommand(fLastCommand); }

namespace {

// The state of one mouse-tracking loop.
struct Tracking {
  // anchor is the start point, previous the last point reported to the command, and next the
  // newest sample.
  TCommand* command;
  LongPoint anchor, previous, next;
  bool moved = false;

  bool Active() const { return command != nullptr; }
  void Constrain() {
    if (Active() && command->fConstrainsMouse) command->TrackConstrain(anchor, previous, next);
  }
  void Feedback(bool on, bool changed) {
    if (!Active()) return;
    PenFeedback();
    command->TrackFeedback(anchor, previous, on, changed);
  }
  // TrackMouse may answer a different command, in which case the old one is deleted. A null answer
  // ends tracking, because Active turns false.
  void Mouse(int16_t phase, bool changed) {
    if (!Active()) return;
    TCommand* answer = command->TrackMouse(phase, anchor, previous, next, changed);
    if (answer != command) {
      delete command;
      command = answer;
    }
  }
};

LongPoint MousePoint() {
  ZN_CPoint point;
  GetMouse(point);
  return LongPoint{point.h, point.v};
}

bool Differs(const LongPoint& a, const LongPoint& b) { return a.h != b.h || a.v != b.v; }

}  // namespace

// Captures the mouse to the current window and feeds the command press, move and release phases.
// Until the mouse leaves the threshold box around the anchor, each sample snaps to the anchor.
// With a threshold of 3 and an anchor of (10,10), the point (12,11) snaps back, while (14,10) sets
// moved. Capture is released on both the normal and the exception path, and the command returned
// may be a different one or null.
TCommand* TMacApplication::TrackCommandMouse(int32_t hThreshold, int32_t vThreshold, TCommand* command) {
  Tracking t{command, command->fStartPoint, command->fStartPoint, command->fStartPoint};
  const platform::HWND capture = GetCurrentWindow();
  if (capture) platform::SetCapture(capture);
  auto within = [&](const LongPoint& p) {
    return std::abs(p.h - t.anchor.h) < hThreshold && std::abs(p.v - t.anchor.v) < vThreshold;
  };
  try {
    t.Constrain();
    t.Mouse(TCommand::kTrackPress, true);
    t.previous = t.next;
    t.Feedback(true, true);
    int32_t lastCheck = 0;
    while (t.Active() && !t.command->TrackingEnded()) {
      platform::MSG message{};
      if (GetNextMessage(kMouseMove, &message)) {
        t.next = MousePoint();
        if (!PreTranslateMessage(&message)) {
          platform::TranslateMessage(&message);
          platform::DispatchMessage(&message);
        }
      } else if (GetNextMessage(kPeekButton, &message)) {
        t.next = MousePoint();
      } else if (GetNextMessage(0, &message)) {
        platform::TranslateMessage(&message);
        platform::DispatchMessage(&message);
      }
      if (!t.moved) {
        if (within(t.next)) t.next = t.anchor;
        t.Constrain();
        if (!within(t.next)) t.moved = true;
        lastCheck = TickCount();
      }
      if (t.moved || t.command->fConstrainAlways) t.Constrain();
      // Before moving, a change counts only once more than one tick has passed since the last
      // check.
      const bool elapsed = lastCheck != 0 && TickCount() - lastCheck > 1;
      const bool changed = Differs(t.next, t.previous) && (t.moved || elapsed);
      t.Feedback(false, changed);
      t.Mouse(TCommand::kTrackMove, changed);
      t.previous = t.next;
      t.Feedback(true, changed);
    }
    // A press that never moved reports its release at the point last reported to the command.
    if (!t.moved) t.next = t.previous;
    t.Feedback(false, true);
    t.Mouse(TCommand::kTrackRelease, true);
  } catch (...) {
    platform::ReleaseCapture();
    throw;
  }
  platform::ReleaseCapture();
  return t.command;
}

void TMacApplication::ShowError(int16_t error, int32_t message) {
  if (error != 0) ErrorAlertShort(error, message);
}

// ---- the clipboard owner

void TMacApplication::ClaimClipboard(TClipView* view) {
  // The clipboard window lives as long as the application; only other views go.
  if (fPreviousClipView && fPreviousClipView != fClipboardWindow) fPreviousClipView->DeleteViewOrDocument();
  // The previous owner is deleted first, except the clipboard window, which is never deleted here.
  // The current owner then becomes the previous one, and the flag lets a failing command undo the
  // claim.
  fPreviousClipView = fClipView;
  if (view) SetClipView(view);
  fClaimedDuringCommand = true;
}

void TMacApplication::SetClipView(TClipView* view) { fClipView = view; }

// ---- target, cohandlers, idle time and menus

void TMacApplication::SetTarget(TEventHandler* handler) {
  // The old and new targets are told of the change. A null handler falls back to the handler part.
  // Resetting the interval makes the next Idle run the chains at once.
  if (handler == fTarget) return;
  if (fTarget) fTarget->TargetChanged(1, 0);
  if (handler) handler->TargetChanged(0, 1);
  fTarget = handler ? handler : &fHandlerPart;
  fNextIdleInterval = 0;
}

void TMacApplication::InstallCohandler(TEventHandler* handler, bool install) {
  fNextIdleInterval = 0;
  if (install) {
    // New cohandlers go on the front of the chain.
    handler->SetNextHandler(fCohandlers);
    fCohandlers = handler;
  } else {
    fCohandlers = handler->RemoveFromChain(fCohandlers);
  }
}

void TMacApplication::Idle(int16_t phase) {
  const int32_t now = TickCount();
  // The chains run once the interval wanted since the last pass has elapsed. They lower
  // fNextIdleInterval from INT_MAX to the soonest interval any handler asks for. The cursor is
  // adjusted on every call.
  if (now - fLastIdlePass >= fNextIdleInterval) {
    fNextIdleInterval = INT_MAX;
    IdleChain(fCohandlers, phase, now, fNextIdleInterval);
    IdleChain(fTarget, phase, now, fNextIdleInterval);
    fLastIdlePass = now;
  }
  AdjustCursor();
}

bool TMacApplication::AdjustCursor() {
  platform::POINT screen;
  platform::GetCursorPos(&screen);
  TShellWindow* active = ActiveWindow();
  if (!active) return false;
  GrafPtr port = nullptr;
  // Packs the screen point with y in the high 16 bits and x in the low: (x=100, y=50) becomes
  // 0x00320064. Outside a window's content, the cursor is left alone.
  if (MacFindWindow(static_cast<int32_t>((static_cast<uint32_t>(screen.y) << 16) | (screen.x & 0xFFFF)), &port) !=
      kInContent)
    return false;
  platform::ScreenToClient(platform::GetActiveWindow(), &screen);
  return active->SetCursorAt(screen.x, screen.y);
}

TShellWindow* TMacApplication::ActiveWindow() {
  if (!fWindowList) return nullptr;
  // The first shown and active window in list order, or null.
  return WindowOf(fWindowList->FirstThatDo([](TObject* w) {
    TShellWindow* window = WindowOf(w);
    return window->IsShown() && window->IsActive();
  }));
}

TShellWindow* TMacApplication::FrontWindow() {
  if (!fWindowList) return nullptr;
  return WindowOf(fWindowList->FirstThatDo([](TObject* w) { return WindowOf(w)->IsShown(); }));
}

void TMacApplication::SetupMenus() {
  // Nothing is done unless the menus or the menu bar are marked as needing it.
  if (!MenusNeedSetup() && !MenuBarNeedsRedraw()) return;
  SetupTheMenus([](void* data) { static_cast<TMacApplication*>(data)->EnableMenus(); }, this);
}

void TMacApplication::EnableUndo(TCommand* last) {
  const TShellWindow* active = ActiveWindow();
  // Undo is enabled when the last command belongs to a document, or when the active window has no
  // document.
  EnableCommand(kUndoCommand, last->fDocument != nullptr || (active && !active->GetDocument()));
}

void TMacApplication::EnableMenus() {
  fTarget->DoSetupMenus();
  TCommand* last = fTarget->GetLastCommand();
  // The Undo item is updated only for a last command that can be undone.
  if (last && last->fCanUndo) {
    EnableUndo(last);
    SetUndoMenuText(last->fDone, last->fCommandNumber);
  }
}

void TMacApplication::DoSetupMenus() {
  const bool low = MemSpaceIsLow();
  // About, Quit and 35 stay enabled. New, Open and the arrangement commands are disabled when
  // memory is low.
  for (int16_t command : {1, 36, 35}) EnableCommand(command, true);
  for (int16_t command : {10, 20, 24337, 24336, 24335}) EnableCommand(command, !low);
}

void TMacApplication::SetUndoMenuText(bool done, int16_t number) {
  // The item is rebuilt only when the done state or the command differs from the last text set.
  if (done == fUndoDone && number == fUndoCommand) return;
  Str255 text;
  GetIndString(text, kUndoTexts, number == -1 ? kCannotUndoIndex : (done ? kUndoIndex : kRedoIndex));
  std::string item(text.Text(), static_cast<size_t>(text.Length()));
  // Number -1 shows the cannot-undo text, and 0 the bare Undo or Redo text. Any other number
  // appends that command's name.
  if (number != 0 && number != -1) {
    Str255 name;
    GetCmdName(number, name);
    item.append(name.Text(), static_cast<size_t>(name.Length()));
  }
  item += "\bCtrl+Z";
  SetCommandName(kUndoCommand, item.c_str());
  fUndoDone = done;
  fUndoCommand = number;
}

// ---- documents and windows

TShellDocument* TMacApplication::MakeDocumentOf(int16_t kind, uint32_t fileType, bool asTemplate) {
  TDocumentFactory* factory = GetDocumentFactory();
  // Without an installed factory, making a document fails with kNoDocumentsError.
  if (!factory) Failure(kNoDocumentsError, 0);
  TShellDocument* document = factory->CreateNewDocument(kind, fileType, asTemplate);
  FailNIL(document);
  return document;
}

TShellDocument* TMacApplication::DoMakeDocument(int16_t kind) { return MakeDocumentOf(kind, fCreator, false); }

int16_t TMacApplication::KindOfDocument(int16_t command, const FileReference*) { return command; }

void TMacApplication::OpenNew(int16_t command, bool show) {
  TShellDocument* document = DoMakeDocument(KindOfDocument(command, nullptr));
  // A document whose windows or list entry fail is deleted, so a failed New leaves nothing behind.
  try {
    document->MakeWindows(show, {});
    AddDocument(document);
  } catch (...) {
    delete document;
    throw;
  }
  if (show) SetupMenus();
}

void TMacApplication::OpenOld(int16_t command, const FileReference& file, bool show, bool asUntitled) {
  // An already open file is brought to the front, and the open ends with the silent error 0.
  if (TShellDocument* open = FindDocumentForFile(file.path)) {
    open->BringToFront();
    Failure(0, 0);
  }
  TShellDocument* document = DoMakeDocument(KindOfDocument(command, &file));
  try {
    // A document that cannot read its file ends the open silently.
    if (!document->OnOpenDocument(file.path)) Failure(0, 0);
    if (!asUntitled) document->SetPathName(file.path);
    document->MakeWindows(show, file.path);
    AddDocument(document);
  } catch (ZNException* failure) {
    delete document;
    // For a reported error without its own message, the file's name is set as the fourth parameter
    // text before the failure goes on.
    if (failure->fError != 0 && failure->fMessage == 0) {
      const Str255 name = Str255::FromCString(std::filesystem::path(file.path).filename().c_str());
      SetParamText(nullptr, nullptr, nullptr, name.AsStringPtr());
    }
    throw;
  }
  if (show) SetupMenus();
}

void TMacApplication::OpenDocument() {
  FileReference file;
  if (ChooseFile(kOpenDocumentCommand, file)) OpenOld(kOpenDocumentCommand, file, true, false);
}

void TMacApplication::SetWaitCursor(bool on) {
  if (on)
    fCursorBeforeWait = platform::SetCursor(platform::LoadCursor(nullptr, platform::IDC_WAIT));
  else
    platform::SetCursor(fCursorBeforeWait);
}

void TMacApplication::AddDocument(TShellDocument* document) { fDocumentList->InsertLast(document); }
void TMacApplication::AddWindow(TShellWindow* window) { fWindowList->InsertLast(window->WindowObject()); }
void TMacApplication::RemoveDocument(TShellDocument* document) { fDocumentList->Delete(document); }
void TMacApplication::RemoveWindow(TShellWindow* window) { fWindowList->Delete(window->WindowObject()); }

void TMacApplication::SelectWindow(platform::HWND host) {
  SetActiveWindow(host);
  SetFocus(host);
}

TShellDocument* TMacApplication::FindDocumentForFile(const std::string& path) {
  // The same file reached by another spelling (a link, "..") counts as open.
  std::error_code error;
  // Paths are compared by their weakly canonical form. A path that cannot be resolved matches no
  // document, and documents with no path are skipped.
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, error);
  if (error || !fDocumentList) return nullptr;
  return static_cast<TShellDocument*>(fDocumentList->LastThatDo([&](TObject* entry) {
    std::error_code e;
    const std::string open = static_cast<TShellDocument*>(entry)->GetPathName();
    return !open.empty() && std::filesystem::weakly_canonical(open, e) == wanted && !e;
  }));
}

// "*.kn" gives "*.kn|*.kn|*.*|*.*||", while "*.*" gives "*.*|*.*||" without repeating the
// all-files pair.
std::string FileChooserFilter(const std::string& pattern) {
  std::string filter = pattern + "|" + pattern + "|";
  if (pattern != "*.*") filter += "*.*|*.*|";
  return filter + "|";
}

bool ChooseFile(int16_t command, FileReference& file) {
  GetMacApplication()->HandlePendingEvents();
  // Command 20 gives "*.kn" and 5515 gives "*.qbs". Any other command uses the incoming path as
  // the pattern, or "*.kn" when that is empty.
  const std::string pattern = command == 20 ? "*.kn" : command == 5515 ? "*.qbs" : file.path.empty() ? "*.kn" : file.path;
  const std::string filter = FileChooserFilter(pattern);
  TStandardFileDialog dialog(platform::TRUE, pattern.c_str(), pattern.c_str(),
                             platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT, filter.c_str(),
                             platform::AfxGetMainWnd(), nullptr);
  // Only IDCANCEL counts as a cancel; it empties the path and sets the type to all ones. Any other
  // result takes the chosen path and its file type.
  if (dialog.DoModal() == platform::IDCANCEL) {
    file.path.clear();
    file.type = 0xFFFFFFFFu;
    return false;
  }
  file.path = dialog.GetPathName();
  file.type = GetFileTypeOf(Str255::FromCString(file.path.c_str()));
  return true;
}
