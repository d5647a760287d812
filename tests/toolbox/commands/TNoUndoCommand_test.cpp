/*
 * Tests commands that change nothing undoable, the close-window command and the undo command.
 * FakeServices records the application calls each command makes, in order. Perform runs a command
 * through PerformCommandSequence and checks that it never becomes the last command. The undo tests
 * wire a FakeApplication to a LastCommandHandler holding a CountingCommand. Each DoIt of
 * TUndoCommand then undoes or redoes that command and moves the document's change count.
 */
#include <gtest/gtest.h>

#include "CommandDoubles.h"
#include "ZNException.h"

namespace {

// Counts UndoIt and RedoIt calls instead of changing anything.
struct CountingCommand : TCommand {
  int undone = 0, redone = 0;
  void UndoIt() override { ++undone; }
  void RedoIt() override { ++redone; }
};

// A window whose close is recorded as "Close" and can be made to fail with -128.
struct FakeWindow : TCommandWindow {
  // mutable because the const GetDocument hands out a non-const pointer to it.
  mutable FakeDocument document;
  FakeServices* services = nullptr;
  bool failClose = false;
  TCommandDocument* GetDocument() const override { return &document; }
  void CloseWithDocument() override {
    services->calls.push_back("Close");
    if (failClose) Failure(-128, 0);
  }
};

template <class Command, class Init>
void Perform(Init init) {
  auto* command = new Command;
  init(*command);
  TCommand* last = nullptr;
  PerformCommandSequence(last, command, nullptr, nullptr);
  EXPECT_EQ(last, nullptr) << "a command that changes nothing undoable never becomes the last one";
}

}  // namespace

TEST(NoUndoCommands, AskTheApplicationAndAreDeletedAfterDoIt) {
  FakeServices services;
  Perform<TNewDocCommand>([](TNewDocCommand& c) { c.INewDocCommand(12); });
  Perform<TOpenDocCommand>([](TOpenDocCommand& c) { c.IOpenDocCommand(20); });
  Perform<TAboutCommand>([](TAboutCommand& c) { c.IAboutCommand(1); });
  // The calls appear in the order the three commands were performed.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"OpenNew 12 1", "OpenDocument", "DoAbout"}));
}

TEST(NoUndoCommands, InitialiserClearsUndoAndChange) {
  TNoUndoCommand command;
  FakeDocument document;
  command.INoUndoCommand(7, &document, nullptr, nullptr);
  EXPECT_EQ(command.fCommandNumber, 7);
  EXPECT_EQ(command.fDocument, &document);
  EXPECT_EQ(command.fCanUndo, 0);
  EXPECT_EQ(command.fCausesChange, 0);
  EXPECT_TRUE(command.IsMemberClass(325));
  EXPECT_TRUE(command.IsMemberClass(295));
}

TEST(CloseWindowCommand, ClosesUnderTheWaitCursorAndLetsGoOfTheDocument) {
  FakeServices services;
  FakeWindow window;
  window.services = &services;
  TCloseWindowCommand command;
  command.ICloseWindowCommand(31, &window);
  // The document is taken from the window when the command is initialised.
  EXPECT_EQ(command.fDocument, &window.document);
  command.DoIt();
  // DoIt lets go of the document after closing.
  EXPECT_EQ(command.fDocument, nullptr);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"wait on", "Close", "wait off"}));

  services.calls.clear();
  window.failClose = true;
  // With the close failing, the error -128 comes through ErrorOfFailure.
  EXPECT_EQ(ErrorOfFailure([&] { command.DoIt(); }), -128);
  EXPECT_EQ(services.calls.back(), "wait off") << "the cursor comes back when closing fails";
}

TEST(CloseWindowCommand, WithoutAWindowHasNoDocument) {
  TCloseWindowCommand command;
  // A null window gives a null document, and DoIt must still return normally.
  command.ICloseWindowCommand(31, nullptr);
  EXPECT_EQ(command.fDocument, nullptr);
  command.DoIt();
}

TEST(UndoCommand, UndoesThenRedoesTheLastCommandWithTheChangeCount) {
  FakeApplication application;
  FakeServices services;
  LastCommandHandler target;
  application.target = &target;
  FakeDocument document;
  document.count = 5;
  CountingCommand last;
  last.ICommand(200, &document, nullptr, nullptr);
  // Marked as done, so the first DoIt undoes it.
  last.fDone = 1;
  target.last = &last;

  TUndoCommand undo;
  undo.IUndoCommand(101);
  undo.DoIt();
  EXPECT_EQ(last.undone, 1);
  EXPECT_EQ(last.fDone, 0);
  // Undo lowers the count from 5 to 4, and the redo below raises it back to 5.
  EXPECT_EQ(document.count, 4);
  undo.DoIt();
  EXPECT_EQ(last.redone, 1);
  EXPECT_EQ(last.fDone, 1);
  EXPECT_EQ(document.count, 5);
  EXPECT_TRUE(services.calls.empty()) << "the hook runs only for commands that ask for it";

  // Asking for notification makes the undo call the BeforeUndo hook first.
  last.fNotifyApplication = 1;
  document.count = 0;
  undo.DoIt();
  EXPECT_EQ(services.calls, (std::vector<std::string>{"BeforeUndo"}));
  EXPECT_EQ(document.count, -1) << "Undo sets no lower bound";
}

TEST(UndoCommand, WithoutALastCommandDoesNothing) {
  // Each call stops at a missing link: the application, then its target, then the last command.
  UndoRedoLastCommand();  // no application
  FakeApplication application;
  UndoRedoLastCommand();  // no target
  LastCommandHandler target;
  application.target = &target;
  UndoRedoLastCommand();  // no last command
}

TEST(UndoCommand, ACommandWithoutChangeLeavesTheCountAlone) {
  FakeApplication application;
  LastCommandHandler target;
  application.target = &target;
  FakeDocument document;
  CountingCommand last;
  last.ICommand(200, &document, nullptr, nullptr);
  // With fCausesChange cleared, the redo runs but the document count stays at 0.
  last.fCausesChange = 0;
  target.last = &last;
  UndoRedoLastCommand();
  EXPECT_EQ(last.redone, 1);
  EXPECT_EQ(document.count, 0);
}
