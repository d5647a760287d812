// Doubles of the application, its services, a document and a window for the
// command tests; each installs itself for its lifetime.
#pragma once

#include <string>
#include <vector>

#include "TApplicationServices.h"
#include "TCommand.h"
#include "TEventHandler.h"
#include "TNoUndoCommand.h"

struct FakeDocument : TCommandDocument {
  int32_t count = 0;
  int32_t GetChangeCount() const override { return count; }
  void SetChangeCount(int32_t c) override { count = c; }
};

// A target whose last command the test sets.
struct LastCommandHandler : TEventHandler {
  TCommand* last = nullptr;
  TCommand* GetLastCommand() override { return last; }
};

struct FakeApplication : TApplicationContext {
  TEventHandler* target = nullptr;
  FakeApplication() { SetApplicationContext(this); }
  ~FakeApplication() override { SetApplicationContext(nullptr); }
  TEventHandler* GetTarget() const override { return target; }
  void SetTarget(TEventHandler* handler) override { target = handler; }
  TEventHandler* GetHandlerPart() override { return nullptr; }
  TObjectList* GetCommandQueue() override { return nullptr; }
};

// Records every call as a line of text; the clock is set by the test (60 ticks a second).
struct FakeServices : TApplicationServices {
  std::vector<std::string> calls;
  int32_t now = 0;
  bool memoryLow = false;
  FakeServices() { SetApplicationServices(this); }
  ~FakeServices() override { SetApplicationServices(nullptr); }
  void OpenNew(int16_t command, bool show) override {
    calls.push_back("OpenNew " + std::to_string(command) + " " + std::to_string(show));
  }
  void OpenDocument() override { calls.push_back("OpenDocument"); }
  void DoAbout() override { calls.push_back("DoAbout"); }
  void BeforeUndo(TCommand*) override { calls.push_back("BeforeUndo"); }
  void SetWaitCursor(bool on) override { calls.push_back(on ? "wait on" : "wait off"); }
  int32_t Ticks() override { return now; }
  bool MemorySpaceIsLow() override { return memoryLow; }
};
