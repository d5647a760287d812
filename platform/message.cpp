/*
 * Keeps one process-wide message queue in Q(): posted messages, input messages with the text their
 * key produced, a quit request, timers, and the message taken last. TakeMessage is the single
 * retrieval path for GetMessage and PeekMessage. It first lets Qt deliver its events, which can
 * send messages or add input, then looks in the order the header gives. GetMessage sleeps in Qt's
 * event loop no longer than the next timer needs. TranslateMessage reads the text left by the last
 * message taken, so it must follow the GetMessage or PeekMessage that took the key.
 */
#include "message.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <deque>
#include <vector>

#include "application.h"
#include "window_internal.h"

namespace platform {
namespace {

struct Queued {
  MSG msg;
  // Characters the key press produced; TranslateMessage posts them one by one.
  std::string text;
};

struct Timer {
  HWND hwnd;
  uintptr_t id;
  UINT elapse;
  // Tick count at which the timer is next due; it wraps along with GetTickCount.
  DWORD due;
  TIMERPROC proc;
};

struct Queue {
  std::deque<Queued> posted;
  std::deque<Queued> input;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  // Windowless timers get ids counting up from here.
  uintptr_t nextTimerId = 0x1000;
  MSG current;
  // The text of the message taken last, kept for TranslateMessage.
  std::string currentText;
};

Queue& Q() {
  static Queue q;
  return q;
}

// A zero pair takes every message, as in GetMessage's filter.
bool InRange(UINT message, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (message >= lo && message <= hi); }

// The signed difference keeps working across the tick count's wrap: with due 0xFFFFFFF0 and now 5,
// now - due is 21, so the timer is due.
bool Due(const Timer& t, DWORD now) { return static_cast<int32_t>(now - t.due) >= 0; }

// Takes the first message of a queue that passes the filters.
bool TakeFrom(std::deque<Queued>& queue, MSG* msg, HWND hwnd, UINT lo, UINT hi, bool remove) {
  auto it = std::find_if(queue.begin(), queue.end(), [&](const Queued& q) {
    return InRange(q.msg.message, lo, hi) && (hwnd ? internal::InFilter(q.msg.hwnd, hwnd) : true);
  });
  if (it == queue.end()) return false;
  *msg = it->msg;
  // Set even when peeking, so a peek replaces the text the next TranslateMessage sees.
  Q().currentText = it->text;
  if (remove) queue.erase(it);
  return true;
}

bool TakeMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi, bool remove) {
  Queue& q = Q();
  internal::ProcessWindowSystemEvents(false, 0);
  if (TakeFrom(q.posted, msg, hwnd, lo, hi, remove) || TakeFrom(q.input, msg, hwnd, lo, hi, remove)) return true;
  DWORD now = GetTickCount();
  if (q.quit) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, now, {}};
    // A peek leaves the quit request pending; taking it clears it, so one PostQuitMessage yields
    // one WM_QUIT taken.
    if (remove) q.quit = false;
    return true;
  }
  if (InRange(WM_PAINT, lo, hi)) {
    // Paint is not removed here; the window is answered again for as long as WindowNeedingPaint
    // names it.
    if (HWND w = internal::WindowNeedingPaint(hwnd)) {
      *msg = MSG{w, WM_PAINT, 0, 0, now, {}};
      return true;
    }
  }
  if (InRange(WM_TIMER, lo, hi)) {
    for (Timer& t : q.timers) {
      if (!Due(t, now) || (hwnd && !internal::InFilter(t.hwnd, hwnd))) continue;
      *msg = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, {}};
      // Rescheduling from now leaves at most one WM_TIMER per timer waiting; a peek does not
      // reschedule, so the same timer is answered again.
      if (remove) t.due = now + t.elapse;
      return true;
    }
  }
  return false;
}

// Milliseconds until the next timer is due, or -1 when there is none.
int NextTimerWait() {
  DWORD now = GetTickCount();
  int wait = -1;
  for (const Timer& t : Q().timers) {
    // A timer already past due waits 0: with now 1200, due 1500 gives 300 and due 1100 gives 0.
    int left = std::max(0, static_cast<int>(static_cast<int32_t>(t.due - now)));
    wait = wait < 0 ? left : std::min(wait, left);
  }
  return wait;
}

}  // namespace

namespace internal {

void PostInput(const MSG& msg, std::string text) { Q().input.push_back({msg, std::move(text)}); }

void ForgetWindow(HWND hwnd) {
  Queue& q = Q();
  auto forQueue = [&](std::deque<Queued>& d) {
    // Removes the window's queued messages and timers, so nothing of it is taken after it goes.
    d.erase(std::remove_if(d.begin(), d.end(), [&](const Queued& m) { return m.msg.hwnd == hwnd; }), d.end());
  };
  forQueue(q.posted);
  forQueue(q.input);
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 q.timers.end());
}

int& EventDepth() {
  static int depth = 0;
  return depth;
}

void ProcessWindowSystemEvents(bool wait, int timeoutMs) {
  if (!QCoreApplication::instance()) return;
  if (wait) {
    QTimer wake;
    wake.setSingleShot(true);
    // The single-shot timer only wakes the blocking call once the timeout passes; with a negative
    // timeout only an event wakes it.
    if (timeoutMs >= 0) wake.start(timeoutMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // processEvents does not deliver deferred deletions, so they are sent here, and only while
  // EventDepth() reads zero.
  if (EventDepth() == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace internal

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  // Blocks in Qt's loop between tries, waking for the next due timer; with no timer only an event
  // wakes it.
  while (!TakeMessage(msg, hwnd, filterMin, filterMax, true)) {
    int wait = NextTimerWait();
    internal::ProcessWindowSystemEvents(true, wait);
  }
  Q().current = *msg;
  // WM_QUIT answers 0, every other message 1.
  return msg->message != WM_QUIT;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  MSG found;
  if (!TakeMessage(&found, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) return FALSE;
  if (msg) *msg = found;
  // A peek makes the found message current even with PM_NOREMOVE.
  Q().current = found;
  return TRUE;
}

void WaitMessage(DWORD timeout) {
  MSG ignored;
  if (PeekMessage(&ignored, nullptr, 0, 0, PM_NOREMOVE)) return;
  int wait = NextTimerWait();
  // 0xFFFFFFFF means no limit; otherwise the sooner of the timeout and the next timer bounds the
  // wait, so a timer due in 300 with a timeout of 100 waits 100.
  int limit = timeout == 0xFFFFFFFF ? -1 : static_cast<int>(std::min<DWORD>(timeout, INT_MAX));
  if (limit >= 0) wait = wait < 0 ? limit : std::min(wait, limit);
  internal::ProcessWindowSystemEvents(true, wait);
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const std::string& text = Q().currentText;
  UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // Each byte of the key's text becomes one character message, posted to the key's window with the
  // key's lParam.
  for (unsigned char c : text) PostMessage(msg->hwnd, charMessage, c, msg->lParam);
  return !text.empty();
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a callback stores it in lParam, and the callback runs instead of the window
  // procedure, with the current tick as its last argument.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window posts a thread message; any other window must still be live.
  if (hwnd && !internal::IsLive(hwnd)) return FALSE;
  Q().posted.push_back({MSG{hwnd, message, wParam, lParam, GetTickCount(), {}}, {}});
  return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Calls the window procedure directly and at once; a dead window, or one without a procedure,
  // answers 0.
  if (!internal::IsLive(hwnd) || !hwnd->proc) return 0;
  return hwnd->proc(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  Q().quit = true;
  Q().quitCode = exitCode;
}

DWORD GetQueueStatus(UINT flags) {
  internal::ProcessWindowSystemEvents(false, 0);
  Queue& q = Q();
  DWORD status = 0;
  if (!q.posted.empty()) status |= QS_POSTMESSAGE;
  for (const Queued& m : q.input)
    status |= m.msg.message >= WM_KEYDOWN && m.msg.message <= WM_SYSCHAR ? QS_KEY : QS_MOUSE;
  if (internal::WindowNeedingPaint(nullptr)) status |= QS_PAINT;
  DWORD now = GetTickCount();
  if (std::any_of(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return Due(t, now); })) status |= QS_TIMER;
  return status & flags;
}

uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT elapse, TIMERPROC proc) {
  if (hwnd && !internal::IsLive(hwnd)) return 0;
  Queue& q = Q();
  // A windowless timer always gets a fresh id; the id passed is ignored.
  if (!hwnd) id = q.nextTimerId++;
  DWORD due = GetTickCount() + elapse;
  for (Timer& t : q.timers)
    if (t.hwnd == hwnd && t.id == id) {
      // Setting an existing id replaces its period, callback and due time, restarting it.
      t = Timer{hwnd, id, elapse, due, proc};
      return id;
    }
  q.timers.push_back(Timer{hwnd, id, elapse, due, proc});
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, uintptr_t id) {
  auto& timers = Q().timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

const MSG& GetCurrentMessage() { return Q().current; }
DWORD GetMessageTime() { return Q().current.time; }
DWORD GetMessagePos() {
  const POINT& p = Q().current.pt;
  // Each coordinate is cut to 16 bits, so x = -5 becomes 0xFFFB in the low word.
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

}  // namespace platform
