// What the command classes ask of the application beyond its handler part:
// opening documents, the About operation, the Undo hook, the wait cursor, and
// the clock and memory check that trackers and placements read. The
// application shell installs it at start-up; tests install doubles.
#pragma once

#include <cstdint>

class TCommand;

class TApplicationServices {
public:
  virtual ~TApplicationServices() = default;
  // A new empty document of the kind for the command.
  virtual void OpenNew(int16_t command, bool show) = 0;
  // The document manager's open: the open-file dialog, then the chosen document.
  virtual void OpenDocument() = 0;
  virtual void DoAbout() = 0;
  // Called before Undo or Redo of a command that asks to notify the application.
  virtual void BeforeUndo(TCommand* /*command*/) {}
  // 1 before a long step, 0 after it.
  virtual void SetWaitCursor(bool on) = 0;
  // Sixtieths of a second.
  virtual int32_t Ticks();
  virtual bool MemorySpaceIsLow();
};

void SetApplicationServices(TApplicationServices* services);
TApplicationServices* GetApplicationServices();

// The installed services' clock and memory check, the platform's without services.
int32_t ServiceTicks();
bool ServiceMemoryIsLow();

// Shows the wait cursor for its lifetime (when services are installed).
class WaitCursorScope {
public:
  WaitCursorScope();
  ~WaitCursorScope();
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};
