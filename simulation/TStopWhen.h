// A document's stop conditions: formulas that the engine evaluates with each
// frame; when one turns from false to true it ends the run, records the
// frame as the world's stop frame, returns to frame 0 or runs again from
// there. The conditions are kept in record 5006 (last results and actions)
// and the variable-list record 1600 (their formulas).
#pragma once

#include <cstdint>

#include "TFormulaValue.h"
#include "TFrameHistory.h"
#include "THandlerLink.h"
#include "TObjectList.h"

class TCommand;

inline constexpr int16_t tagUIStopWhen = 5006;
inline constexpr int16_t cmdStopConditions = 1056;
inline constexpr int16_t cmdGoToStart = 1032, cmdRun = 1031;
// Actions of a condition that turns true.
inline constexpr int32_t kStopRun = 0, kStopAtFrame = 1, kBackToStart = 2, kRunAgain = 3;

// What the conditions ask of the world they are linked to.
class TStopWorld {
public:
  // No stop frame (0x7FFF).
  virtual void ClearStopFrame() = 0;
  // Lowers the stop frame to the frame, no later than the world's last frame.
  virtual void SetStopFrame(int16_t frame) = 0;
  // Stops the world's run commands.
  virtual void FinishPending() = 0;
  virtual void PostCommand(int16_t command, int32_t argument) = 0;
  virtual TCommand* NewSelectionDialogCommand(int16_t dialog, TLink* object) = 0;

protected:
  ~TStopWorld() = default;
};

class TStopCondition : public TFormulaValue {
  ZN_CLASS_ID(TFormulaValue, 468)

public:
  TStopCondition() = default;
  // Last result 0, action 0 and the text "time > 1.0".
  void IStopCondition();

  int16_t fLastResult = 0;
  int32_t fAction = kStopRun;
};

class TStopWhen : public THandlerLink {
  ZN_CLASS_ID(THandlerLink, 469)

public:
  TStopWhen() { fConditions.IObjectList(); }
  ~TStopWhen() override;

  void GetKindName(Str255& text) const override;
  int32_t CountVarList() override { return fConditions.GetSize(); }
  using TLink::VarListItemChanged;
  // Reads one value per condition from the frame's values, in list order,
  // and acts for each condition that has just turned true.
  virtual void VarListItemChanged(int16_t frame, DoubleCursor& values);
  void Connected(TLink* other) override;
  void LinkRemoved(TLink* other) override;
  void GetIDText(Str255& text) const override;
  TCommand* DoMenuCommand(int16_t command, int16_t& handled) override;
  void SetupMenus() override;
  // Frees conditions from the end, or appends new ones, until n remain.
  virtual void SetConditionCount(int32_t n);

  void ListTags(TObjectWriter& writer) override;
  bool HasReadableTag(int16_t tag) const override { return tag == tagUIStopWhen; }
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteVarList(TObjectWriter& writer) override;
  // A count below the number of conditions fails with -25002 before any formula is read.
  void ReadVarList(int32_t count, TObjectReader& reader) override;

  TStopCondition* ConditionAt(int32_t index) const { return static_cast<TStopCondition*>(fConditions.At(index)); }
  int32_t CountConditions() const { return fConditions.GetSize(); }
  TStopWorld* GetWorld() const { return fWorld; }

private:
  void ReadConditions(TObjectReader& reader);

  TStopWorld* fWorld = nullptr;
  TObjectList fConditions;
};

// The shell's process-wide state that start-up resets when it registers
// the stop conditions; the shell installs its side here.
class TStopWhenStartup {
public:
  virtual void ClearPlayOnlySwitch() = 0;
  // The window module's start-up step (its modal-window state cleared).
  virtual void StartWindowModule() = 0;

protected:
  ~TStopWhenStartup() = default;
};
void SetStopWhenStartup(TStopWhenStartup* startup);

// The class registry's factory; null when no memory is left.
TObject* NewStopWhen();
// Registers the class, sets the next world number to 1, clears the
// play-only switch and starts the window module.
void RegisterStopWhen();
