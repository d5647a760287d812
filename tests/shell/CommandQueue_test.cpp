// Posting, ordering and performing commands; failures shown once; the run rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellDoubles.h"
#include "TViewCommand.h"
#include "ZNException.h"
#include "platform/application.h"
#include "platform/message.h"

namespace {

// LogCommand appends its name on DoIt, "c" plus its name on Commit and "~" plus its name when
// destroyed, so one string records the order of running, committing and freeing.
std::string gLog;

class LogCommand : public TCommand {
public:
  // Priority defaults to 64; an undoable command is also marked as causing a change.
  LogCommand(char name, int16_t priority = 64, bool undoable = false) : fName(name) {
    ICommand(0, nullptr, nullptr, nullptr);
    fQueuePriority = priority;
    fCanUndo = fCausesChange = undoable;
  }
  ~LogCommand() override { gLog += std::string("~") + fName; }
  void DoIt() override { gLog += fName; }
  void Commit() override { gLog += std::string("c") + fName; }
  char fName;
};

class FailingCommand : public TCommand {
public:
  // DoIt fails with the given error and message 77.
  explicit FailingCommand(int16_t error) : fError(error) { ICommand(0, nullptr, nullptr, nullptr); }
  void DoIt() override { Failure(fError, 77); }
  int16_t fError;
};

// Performs another command from its own DoIt, as a command that pumps messages does.
class NestingCommand : public TCommand {
public:
  explicit NestingCommand(TCommand* inner) : fInner(inner) { ICommand(0, nullptr, nullptr, nullptr); }
  void DoIt() override { GetMacApplication()->PerformCommand(fInner); }
  TCommand* fInner;
};

class CommandTest : public ::testing::Test {
protected:
  void SetUp() override { gLog.clear(); }
  // Runs queued commands until PerformNextCommand reports that none ran.
  void PerformAll() {
    while (app.PerformNextCommand()) {
    }
  }
  RecordingApp app;
};

TEST_F(CommandTest, QueueOrderIsPriorityThenPostingOrder) {
  app.PostCommand(new LogCommand('a'));
  app.PostCommand(new LogCommand('b'));
  app.PostCommand(new LogCommand('c', 10));
  app.PostCommand(new LogCommand('d', 95));
  app.PostCommand(new LogCommand('e'));
  PerformAll();
  // Priority 10 runs first and 95 last; the three at 64 run in posting order a, b, e. Each is
  // freed right after it runs, as in "c~c".
  EXPECT_EQ(gLog, "c~ca~ab~be~ed~d");
}

TEST_F(CommandTest, NotReadyStaysQueuedAndStaysQueuedRunsEveryPass) {
  auto* waiting = new LogCommand('w');
  waiting->fReady = 0;
  auto* resident = new LogCommand('r');
  resident->fStaysQueued = 1;
  resident->fFreeOnCompletion = 0;
  app.PostCommand(waiting);
  app.PostCommand(resident);
  app.PostCommand(new LogCommand('x'));
  // w is not ready and is skipped, and r runs on every pass and stays queued ahead of x, so two
  // passes log "rr" and x has not run.
  ASSERT_TRUE(app.PerformNextCommand());
  ASSERT_TRUE(app.PerformNextCommand());
  EXPECT_EQ(gLog, "rr");
  resident->fReady = 0;
  PerformAll();
  EXPECT_EQ(gLog, "rrx~x");
  // w and r remain queued.
  EXPECT_EQ(app.GetCommandQueue()->GetSize(), 2);
  // r is not freed on completion, so the test takes it off the queue before deleting it.
  app.GetCommandQueue()->Delete(resident);
  delete resident;
}

TEST_F(CommandTest, UndoableCommandCommitsAndFreesThePreviousOne) {
  app.PerformCommand(new LogCommand('a', 64, true));
  app.PerformCommand(new LogCommand('n'));
  EXPECT_EQ(gLog, "an~n");
  app.PerformCommand(new LogCommand('b', 64, true));
  // Performing the undoable b commits and frees a. n could not be undone and was freed as soon as
  // it ran, so it never became the last command.
  EXPECT_EQ(gLog, "an~nca~ab");
  EXPECT_EQ(static_cast<LogCommand*>(app.GetLastCommand())->fName, 'b');
}

TEST_F(CommandTest, ChangeCountAfterUndoPastZeroBecomesOne) {
  FakeDocument document;
  document.changeCount = -1;
  auto* command = new LogCommand('a', 64, true);
  command->fDocument = &document;
  app.PerformCommand(command);
  // From -1, one change gives 1, not 0.
  EXPECT_EQ(document.changeCount, 1);
  // Menu command 101 then takes the count to 0 and leaves the command not done.
  app.PerformCommand(app.DoMenuCommand(101));
  EXPECT_EQ(document.changeCount, 0);
  EXPECT_EQ(command->fDone, 0);
}

TEST_F(CommandTest, FailureIsShownOnceByTheOutermostCommand) {
  // The inner failure passes up through the nesting command, and only the outermost PerformCommand
  // shows it, once, with error -25204 and message 77; the nesting depth is 0 afterwards.
  app.PerformCommand(new NestingCommand(new FailingCommand(-25204)));
  ASSERT_EQ(app.alerts.size(), 1u);
  EXPECT_EQ(app.alerts[0].error, -25204);
  EXPECT_EQ(app.alerts[0].message, 77);
  EXPECT_EQ(app.NestingDepth(), 0);
  // An error of 0 shows no alert.
  app.PerformCommand(new FailingCommand(0));
  EXPECT_EQ(app.alerts.size(), 1u);
}

TEST_F(CommandTest, MenuCommandsOfTheApplication) {
  struct Case {
    int16_t number;
    int16_t classId;  // 0: no command
  } cases[] = {{1, 333}, {10, 328}, {19, 328}, {20, 329}, {101, 332}, {35, 0}, {500, 0}, {-3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    TCommand* command = app.DoMenuCommand(c.number);
    EXPECT_EQ(command != nullptr, c.classId != 0);
    if (command) {
      EXPECT_EQ(command->GetClassId(), c.classId);
      EXPECT_TRUE(command->IsMemberClass(325)) << "every one is a command that cannot be undone";
    }
    delete command;
  }
}

TEST_F(CommandTest, NewWithoutDocumentsGivesOneClearAlert) {
  SetDocumentFactory(nullptr);
  // With no document factory, menu command 10 ends in a single alert carrying kNoDocumentsError.
  app.PerformCommand(app.DoMenuCommand(10));
  ASSERT_EQ(app.alerts.size(), 1u);
  EXPECT_EQ(app.alerts[0].error, kNoDocumentsError);
}

TEST_F(CommandTest, CommandsThatEndARunStopItWhenPostedOrQueued) {
  FakeRun run;
  SetRunControl(&run);
  auto* close = new LogCommand('q');
  close->fCommandNumber = 31;
  app.PostCommand(close);
  // Posting command 31 stops the run at once.
  EXPECT_EQ(run.stops, 1);

  run.running = true;
  app.GetCommandQueue()->Delete(close);
  // Inserted straight into the queue, q raises no stop, and neither does posting o.
  app.GetCommandQueue()->Insert(close);  // queued before the run began
  auto* other = new LogCommand('o');
  other->fCommandNumber = 500;
  app.PostCommand(other);
  EXPECT_EQ(run.stops, 1);
  ASSERT_TRUE(app.PerformNextCommand());
  EXPECT_EQ(gLog, "o~o");
  // The second stop comes from the next PerformNextCommand, which runs o first; q runs afterwards.
  EXPECT_EQ(run.stops, 2);
  PerformAll();
  EXPECT_EQ(gLog, "o~oq~q");
  SetRunControl(nullptr);
}

TEST_F(CommandTest, IdlePassesFollowTheHandlersFrequency) {
  struct Idler : TEventHandler {
    bool DoIdle(int16_t) override {
      ++calls;
      return false;
    }
    int calls = 0;
  } idler;
  idler.IEventHandler(nullptr);
  idler.fIdleFreq = 30;
  platform::DWORD now = 1000;
  platform::SetMillisecondClock([&] { return now; });
  app.InstallCohandler(&idler, true);
  for (int tick = 0; tick < 90; ++tick) {
    app.Idle(1);
    // Each tick moves the clock by 1000 / 60 + 1 = 17 ms, so 90 ticks cover 1530 ms, in which the
    // idler must run 2 to 4 times.
    now += 1000 / 60 + 1;
  }
  platform::SetMillisecondClock({});
  app.InstallCohandler(&idler, false);
  EXPECT_GE(idler.calls, 2);
  EXPECT_LE(idler.calls, 4);
}

TEST_F(CommandTest, WaitNextEventAnswersFalseForItsTimerAndTrueForAKey) {
  platform::MSG message{};
  // With an empty queue and no wait, WaitNextEvent returns false and fills in a WM_TIMER message.
  EXPECT_FALSE(app.WaitNextEvent(0, &message, 0));
  EXPECT_EQ(message.message, static_cast<platform::UINT>(platform::WM_TIMER));
  platform::PostMessage(nullptr, platform::WM_KEYDOWN, 'A', 0);
  EXPECT_TRUE(app.WaitNextEvent(0, &message, 60));
  EXPECT_EQ(message.message, static_cast<platform::UINT>(platform::WM_KEYDOWN));
}

TEST_F(CommandTest, LookingForAButtonLeavesItQueued) {
  // The posted message is the button press; peeking with kPeekButton leaves it queued, so the
  // first GetNextEvent(6) takes it and the second finds none.
  platform::PostMessage(nullptr, 0x201, 0, 0);
  EventRecord event;
  EXPECT_TRUE(app.GetNextEvent(TMacApplication::kPeekButton, &event));
  EXPECT_TRUE(app.GetNextEvent(6, &event));
  EXPECT_FALSE(app.GetNextEvent(6, &event));
}

}  // namespace

namespace {

class FailingViewCommand : public TViewCommand {
public:
  // Runs the base action, then fails with -108 and message 0.
  void Action() override {
    ++runs;
    TViewCommand::Action();
    Failure(-108, 0);
  }
  int runs = 0;
};

TEST_F(CommandTest, ViewCommandFailsSilentlyAndRunsAgainWhenReady) {
  auto* command = new FailingViewCommand;
  command->IViewCommand(7);
  EXPECT_EQ(command->fQueuePriority, 95);
  app.PostCommand(command);
  // Posted while not ready, it does not run until fReady is set; each pass then runs it once, with
  // no alert, and it stays queued.
  PerformAll();
  EXPECT_EQ(command->runs, 0);
  for (int pass = 1; pass <= 2; ++pass) {
    command->fReady = 1;
    PerformAll();
    EXPECT_EQ(command->runs, pass);
  }
  EXPECT_TRUE(app.alerts.empty());
  EXPECT_TRUE(app.GetCommandQueue()->Contains(command));
  const int32_t queued = app.GetCommandQueue()->GetSize();
  delete command;
  // Deleting the command also takes it off the queue, so the size drops by one.
  EXPECT_EQ(app.GetCommandQueue()->GetSize(), queued - 1);
}

}  // namespace
