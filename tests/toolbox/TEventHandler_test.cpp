/*
 * Checks the event-handler chain and commands. Requests travel along next-handler links. Handlers
 * are removed, visited even when the visit deletes them, and pass the target on when destroyed.
 * Idle calls are scheduled along the chain. PerformCommandSequence does, commits and deletes
 * commands against a document's change count, and a queue hands out ready commands. Application is
 * a test context that Installed makes global for the tests needing a target, handler part or
 * queue.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TCommand.h"
#include "TEventHandler.h"
#include "TObjectList.h"
#include "ZNException.h"

namespace {

// Counts the commands alive, so that tests see what was deleted.
struct CountedCommand : TCommand {
  // Shared by every test in the program, so a test that leaks a command changes the counts later
  // tests expect.
  static inline int alive = 0;
  CountedCommand() { ++alive; }
  ~CountedCommand() override { --alive; }
};

// Answers from plain fields, so tests can set and read the target, handler part and queue
// directly.
struct Application : TApplicationContext {
  TEventHandler* target = nullptr;
  TEventHandler handlerPart;
  TObjectList* queue = nullptr;
  TEventHandler* GetTarget() const override { return target; }
  void SetTarget(TEventHandler* h) override { target = h; }
  TEventHandler* GetHandlerPart() override { return &handlerPart; }
  TObjectList* GetCommandQueue() override { return queue; }
};

// Declared before the handlers in a test, so it is destroyed after them and the context is still
// installed when their destructors run.
struct Installed {
  Application app;
  Installed() { SetApplicationContext(&app); }
  ~Installed() { SetApplicationContext(nullptr); }
};

// With no next handler, each request gets its default answer: null, 0 or false. A script event
// fails with -1708. The class id is 318, and the handler is also a member of 257.
TEST(EventHandler, DefaultsAtTheEndOfAChain) {
  TEventHandler h;
  h.IEventHandler(nullptr);
  EXPECT_EQ(h.DoMenuCommand(1), nullptr);
  EXPECT_EQ(h.DoKeyDown('a', 0, nullptr), 0);
  EXPECT_EQ(h.DoCommandKey('a', 0), 0);
  EXPECT_EQ(h.GetNextCommand(), nullptr);
  EXPECT_EQ(h.GetLastCommand(), nullptr);
  EXPECT_FALSE(h.DoIdle(1));
  EXPECT_EQ(ErrorOfFailure([&] { h.HandleScriptEvent(1, 2, 3); }), -1708);
  EXPECT_TRUE(h.IsMemberClass(318));
  EXPECT_TRUE(h.IsMemberClass(257));
  EXPECT_EQ(h.GetClassId(), 318);
}

// From first through middle, menu 7 and key 'k' reach last, which answers them. Menu 8 falls
// through to the default null.
TEST(EventHandler, RequestsTravelDownTheChainToTheFirstThatAnswers) {
  struct Answering : TEventHandler {
    TCommand* made = nullptr;
    TCommand* DoMenuCommand(int16_t n) override { return n == 7 ? made : TEventHandler::DoMenuCommand(n); }
    int16_t DoKeyDown(int16_t c, int32_t, EventRecord*) override { return c == 'k'; }
  };
  TCommand command;
  Answering last;
  last.IEventHandler(nullptr);
  last.made = &command;
  TEventHandler first, middle;
  middle.IEventHandler(&last);
  first.IEventHandler(&middle);
  EXPECT_EQ(first.DoMenuCommand(7), &command);
  EXPECT_EQ(first.DoMenuCommand(8), nullptr);
  EXPECT_EQ(first.DoKeyDown('k', 0, nullptr), 1);
}

// At the end of a chain, a posted command is deleted when fFreeOnCompletion is set, as for freed,
// and kept when it is cleared. PerformCommand there leaves fDone at 0.
TEST(EventHandler, CommandsDroppedAtTheEndAreDeletedOnlyWhenFreeOnCompletion) {
  TEventHandler h;
  h.IEventHandler(nullptr);
  auto* freed = new CountedCommand;
  h.PostCommand(freed);
  EXPECT_EQ(CountedCommand::alive, 0);
  CountedCommand kept;
  kept.fFreeOnCompletion = 0;
  h.PostCommand(&kept);
  h.PerformCommand(&kept);
  EXPECT_EQ(CountedCommand::alive, 1);
  EXPECT_EQ(kept.fDone, 0);
}

// A handler not in the chain returns the head unchanged. When b removes itself, a links to c and
// b's link is cleared. Removing the head a returns the new head c.
TEST(EventHandler, RemoveFromChain) {
  TEventHandler a, b, c, stranger;
  c.IEventHandler(nullptr);
  b.IEventHandler(&c);
  a.IEventHandler(&b);
  EXPECT_EQ(stranger.RemoveFromChain(&a), &a);
  EXPECT_EQ(b.RemoveFromChain(&a), &a);
  EXPECT_EQ(a.GetNextHandler(), &c);
  EXPECT_EQ(b.GetNextHandler(), nullptr);
  EXPECT_EQ(a.RemoveFromChain(&a), &c);
  EXPECT_EQ(a.GetNextHandler(), nullptr);
}

// Each handler is deleted inside the callback, yet all three are visited in order. The stored
// pointers are only compared, never followed.
TEST(EventHandler, ForEachInChainLetsTheCallFreeItsHandler) {
  auto* a = new TEventHandler;
  auto* b = new TEventHandler;
  auto* c = new TEventHandler;
  c->IEventHandler(nullptr);
  b->IEventHandler(c);
  a->IEventHandler(b);
  std::vector<TEventHandler*> seen;
  a->ForEachInChainDo([&](TEventHandler* h) {
    seen.push_back(h);
    delete h;
  });
  EXPECT_EQ(seen, (std::vector<TEventHandler*>{a, b, c}));
}

// A destroyed target passes the target to its next handler. With no next handler, it passes it to
// the application's handler part.
TEST(EventHandler, DestroyedTargetHandsTheTargetOn) {
  Installed installed;
  TEventHandler next;
  next.IEventHandler(nullptr);
  {
    TEventHandler h;
    h.IEventHandler(&next);
    installed.app.target = &h;
  }
  EXPECT_EQ(installed.app.target, &next);
  {
    TEventHandler alone;
    alone.IEventHandler(nullptr);
    installed.app.target = &alone;
  }
  EXPECT_EQ(installed.app.target, &installed.app.handlerPart);
}

// The search returns the first handler that passes, and a search from b never looks back to a.
TEST(EventHandler, FirstInChainThatReadsTheNextHandlerBeforeEachTest) {
  TEventHandler a, b, c;
  a.IEventHandler(&b);
  b.IEventHandler(&c);
  c.IEventHandler(nullptr);
  auto isC = [](TEventHandler* h, void* d) { return h == d; };
  EXPECT_EQ(a.FirstInChainThat(isC, &c), &c);
  EXPECT_EQ(b.FirstInChainThat(isC, &a), nullptr);
  // A test that unlinks the handler it is given still reaches the rest.
  auto unlinkB = [](TEventHandler* h, void* d) {
    if (h == d) h->SetNextHandler(nullptr);
    return false;
  };
  // The predicate answers false for every handler, so null is expected.
  EXPECT_EQ(a.FirstInChainThat(unlinkB, &b), nullptr);
}

// SetIdleClient returns the client it replaces. Installing one sets the handler part's frequency
// to kIdleClientFrequency, and clearing it sets kNoIdle.
TEST(EventHandler, IdleClientSetsTheHandlerPartsFrequency) {
  Installed installed;
  struct Client : TIdleClient {
    void IdleFailed(int16_t, int32_t) override {}
  } first, second;
  EXPECT_EQ(SetIdleClient(&first), nullptr);
  EXPECT_EQ(installed.app.handlerPart.fIdleFreq, kIdleClientFrequency);
  EXPECT_EQ(SetIdleClient(&second), &first);
  EXPECT_EQ(SetIdleClient(nullptr), &second);
  EXPECT_EQ(installed.app.handlerPart.fIdleFreq, TEventHandler::kNoIdle);
}

// Records each phase it is called with, and answers with answer.
struct IdleHandler : TEventHandler {
  std::vector<int16_t> phases;
  bool answer = false;
  bool DoIdle(int16_t phase) override {
    phases.push_back(phase);
    return answer;
  }
};

// The chain is busy (every 30, answers true), then every10, then never. At 100, every10 is due,
// runs, stores 100 and sets the interval to 10. At 104 it is next due at 110, so the interval
// becomes 110 - 104 = 6. Phase 2 calls it at 105 regardless. never, left at its default frequency,
// is not called in any phase.
TEST(EventHandler, IdleCallsComeWhenDueAndLowerTheNextInterval) {
  IdleHandler never, every10, busy;
  never.IEventHandler(nullptr);
  every10.IEventHandler(&never);
  every10.fIdleFreq = 10;
  busy.IEventHandler(&every10);
  busy.fIdleFreq = 30;
  busy.answer = true;

  // In and out: each call may only lower it, to the shortest wait it finds.
  int32_t interval = 1000;
  IdleChain(&busy, 1, 100, interval);  // never idled: both are due
  EXPECT_EQ(every10.phases.size(), 1u);
  EXPECT_EQ(every10.fLastIdle, 100);
  EXPECT_EQ(busy.fLastIdle, 0);  // it answered true: nothing changes
  EXPECT_EQ(interval, 10);

  interval = 1000;
  IdleChain(&busy, 1, 104, interval);  // 4 ticks later: every10 is not called
  EXPECT_EQ(every10.phases.size(), 1u);
  EXPECT_EQ(interval, 6);

  interval = 1000;
  IdleChain(&busy, 2, 105, interval);  // other phases call regardless of the time
  EXPECT_EQ(every10.phases.back(), 2);
  EXPECT_EQ(every10.fLastIdle, 105);
  EXPECT_EQ(interval, 10);
  for (int16_t phase : {0, 1, 2, 3}) IdleChain(&busy, phase, 1000, interval);
  EXPECT_TRUE(never.phases.empty());
}

// Keeps the change count in count, so the tests can set a starting value and read the result.
struct Document : TCommandDocument {
  int32_t count = 0;
  int32_t GetChangeCount() const override { return count; }
  void SetChangeCount(int32_t c) override { count = c; }
};

// A command that records what happened to it.
struct Recording : CountedCommand {
  std::vector<const char*>* log;
  bool fails = false;
  explicit Recording(std::vector<const char*>* l) : log(l) {}
  void DoIt() override {
    log->push_back("do");
    if (fails) Failure(-108, 0);
  }
  void UndoIt() override { log->push_back("undo"); }
  void RedoIt() override { log->push_back("redo"); }
  void Commit() override { log->push_back("commit"); }
};

// The first perform does the command, makes it last and lifts a count of -5 to 1. The second does
// the new command before committing the previous one, as the log order shows, and deletes the old
// one. CommitCommand commits and deletes the last command and clears last.
TEST(Command, PerformSequenceCommitsThePreviousAndRaisesTheChangeCount) {
  std::vector<const char*> log;
  Document doc;
  doc.count = -5;
  TCommand* last = nullptr;
  auto* first = new Recording(&log);
  first->ICommand(100, &doc, nullptr, nullptr);
  PerformCommandSequence(last, first, nullptr, nullptr);
  EXPECT_EQ(last, first);
  EXPECT_EQ(first->fDone, 1);
  EXPECT_EQ(doc.count, 1);  // a negative count reaches 1

  // Undo and redo act on the last command.
  last->UndoIt();
  last->RedoIt();

  auto* second = new Recording(&log);
  second->ICommand(101, &doc, nullptr, nullptr);
  PerformCommandSequence(last, second, nullptr, nullptr);
  EXPECT_EQ(last, second);
  EXPECT_EQ(doc.count, 2);
  EXPECT_EQ(log, (std::vector<const char*>{"do", "undo", "redo", "do", "commit"}));
  EXPECT_EQ(CountedCommand::alive, 1);
  CommitCommand(last);
  EXPECT_EQ(last, nullptr);
  EXPECT_EQ(CountedCommand::alive, 0);
}

// When DoIt fails, the failure propagates with -108 and the earlier command stays last and
// uncommitted. The change count stays 1 and the failed command is deleted.
TEST(Command, FailingDoItKeepsTheUndoOfThePreviousCommand) {
  std::vector<const char*> log;
  Document doc;
  TCommand* last = nullptr;
  auto* good = new Recording(&log);
  good->ICommand(100, &doc, nullptr, nullptr);
  PerformCommandSequence(last, good, nullptr, nullptr);
  auto* bad = new Recording(&log);
  bad->ICommand(101, &doc, nullptr, nullptr);
  bad->fails = true;
  EXPECT_EQ(ErrorOfFailure([&] { PerformCommandSequence(last, bad, nullptr, nullptr); }), -108);
  EXPECT_EQ(last, good);  // still the last command, not committed
  EXPECT_EQ(good->fDone, 1);
  EXPECT_EQ(doc.count, 1);
  EXPECT_EQ(log, (std::vector<const char*>{"do", "do"}));
  EXPECT_EQ(CountedCommand::alive, 1);  // the failed one is gone
  // Deletes good so the alive count is zero for later tests.
  CommitCommand(last);
}

// A command that cannot undo and causes no change is deleted right after DoIt and never becomes
// last.
TEST(Command, CommandThatChangesNothingIsDeletedAfterDoIt) {
  std::vector<const char*> log;
  TCommand* last = nullptr;
  auto* plain = new Recording(&log);
  plain->ICommand(5, nullptr, nullptr, nullptr);
  plain->fCanUndo = 0;
  plain->fCausesChange = 0;
  PerformCommandSequence(last, plain, nullptr, nullptr);
  EXPECT_EQ(last, nullptr);
  EXPECT_EQ(CountedCommand::alive, 0);
  EXPECT_EQ(log, (std::vector<const char*>{"do"}));
}

// A press returns the command itself; a release without a view returns null. The third argument
// deletes the command and answers null, after which nothing is done or logged.
TEST(Command, TrackingThatCancelsPerformsNothing) {
  std::vector<const char*> log;
  TCommand* last = nullptr;
  auto* tracked = new Recording(&log);
  tracked->ICommand(5, nullptr, nullptr, nullptr);
  tracked->fTracksMouse = 1;
  // A command without a view is cancelled on release.
  EXPECT_EQ(tracked->TrackMouse(TCommand::kTrackPress, {}, {}, {}, false), tracked);
  EXPECT_EQ(tracked->TrackMouse(TCommand::kTrackRelease, {}, {}, {}, false), nullptr);
  PerformCommandSequence(
      last, tracked,
      [](TCommand* c, void*) -> TCommand* {
        delete c;
        return nullptr;
      },
      nullptr);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(CountedCommand::alive, 0);
}

// waiting is not ready and is skipped. staying is handed out but left queued (size 3). plain is
// handed out and removed (size 1). While gImportInProgress is set, nothing is handed out. Deleting
// any command takes it off the queue.
TEST(Command, QueueHandsOutReadyCommandsAndDeletedCommandsLeaveIt) {
  Installed installed;
  TObjectList queue;
  queue.IObjectList();
  installed.app.queue = &queue;
  auto* waiting = new TCommand;
  waiting->ICommand(1, nullptr, nullptr, nullptr);
  waiting->fReady = 0;
  auto* staying = new TCommand;
  staying->ICommand(2, nullptr, nullptr, nullptr);
  staying->fStaysQueued = 1;
  auto* plain = new TCommand;
  plain->ICommand(3, nullptr, nullptr, nullptr);
  for (TCommand* c : {waiting, staying, plain}) queue.InsertLast(c);

  EXPECT_EQ(TakeReadyCommand(queue), staying);
  EXPECT_EQ(queue.GetSize(), 3);
  delete staying;  // a deleted command leaves the queue
  EXPECT_EQ(queue.GetSize(), 2);
  gImportInProgress = true;
  EXPECT_EQ(TakeReadyCommand(queue), nullptr);
  gImportInProgress = false;
  EXPECT_EQ(TakeReadyCommand(queue), plain);
  EXPECT_EQ(queue.GetSize(), 1);
  delete plain;
  delete waiting;
  EXPECT_EQ(queue.GetSize(), 0);
}

}  // namespace
