/*
 * Holds stop conditions, each a formula (default "time > 1.0") with an action and its last result,
 * and acts when a computed value turns positive. VarListItemChanged takes one value per condition
 * in order and posts commands, sets a stop frame or finishes the runs of the linked TStopWorld.
 * Count, results and actions are saved under their own tag, the formulas in the variable list.
 */
#include "TStopWhen.h"

#include <cstring>
#include <new>
#include <vector>

#include "ClassRegistry.h"
#include "GetResource.h"
#include "Handle.h"
#include "Menus.h"
#include "NextWorldNumber.h"
#include "TFourCC.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ZNException.h"

void TStopCondition::IStopCondition() {
  fLastResult = 0;
  fAction = kStopRun;
  Clear();
  SetFormulaText(Str255::FromCString("time > 1.0"));
}

TStopWhen::~TStopWhen() { SetConditionCount(0); }

void TStopWhen::GetKindName(Str255& text) const { text = Str255::FromCString("Output"); }

// Shrinks by deleting from the end and grows by appending fresh conditions; a condition whose
// setup fails is deleted before the failure passes on.
void TStopWhen::SetConditionCount(int32_t n) {
  while (fConditions.GetSize() > n && fConditions.GetSize() > 0) delete fConditions.PopLast();
  while (fConditions.GetSize() < n) {
    auto* condition = new (std::nothrow) TStopCondition;
    FailNIL(condition);
    try {
      condition->IStopCondition();
    } catch (ZNException*) {
      delete condition;
      throw;
    }
    fConditions.InsertLast(condition);
  }
}

void TStopWhen::VarListItemChanged(int16_t frame, DoubleCursor& values) {
  for (int32_t i = 1; i <= fConditions.GetSize(); ++i) {
    TStopCondition* condition = ConditionAt(i);
    // The cursor advances once per condition even when nothing is done, so the i-th value always
    // belongs to the i-th condition. Values 0.5 then 0.7 fire once; a fall to 0 is only recorded.
    const int16_t result = values.Current() > 0 ? 1 : 0;
    values.Next();
    if (result == condition->fLastResult) continue;
    condition->fLastResult = result;
    // Without a world the new result is still recorded but no action runs.
    if (!result || !fWorld) continue;
    switch (condition->fAction) {
      case kBackToStart:
        fWorld->PostCommand(cmdGoToStart, 1);
        break;
      case kRunAgain:
        fWorld->PostCommand(cmdGoToStart, 1);
        fWorld->PostCommand(cmdRun, 0);
        break;
      default:
        // Stop run and stop at frame share this path; only the second records the frame before the
        // world's runs finish.
        if (condition->fAction == kStopAtFrame) fWorld->SetStopFrame(frame);
        fWorld->FinishPending();
        break;
    }
  }
}

void TStopWhen::Connected(TLink* other) {
  THandlerLink::Connected(other);
  if (auto* world = dynamic_cast<TStopWorld*>(other)) fWorld = world;
}

void TStopWhen::LinkRemoved(TLink* other) {
  // Only removing the linked world clears fWorld; any other link leaves it.
  if (other && dynamic_cast<TStopWorld*>(other) == fWorld) fWorld = nullptr;
  THandlerLink::LinkRemoved(other);
}

void TStopWhen::GetIDText(Str255& text) const {
  if (!GetCStringResource(FourCC("hCmd"), cmdStopConditions, text)) THandlerLink::GetIDText(text);
}

TCommand* TStopWhen::DoMenuCommand(int16_t command, int16_t& handled) {
  if (command != cmdStopConditions || !GetOwnerDocument() || !fWorld)
    return THandlerLink::DoMenuCommand(command, handled);
  CheckEditAllowed();
  TCommand* dialog = fWorld->NewSelectionDialogCommand(cmdStopConditions, this);
  FailNIL(dialog);
  handled = 1;
  return dialog;
}

void TStopWhen::SetupMenus() {
  EnableCommand(cmdStopConditions, !MemSpaceIsLow());
  THandlerLink::SetupMenus();
}

void TStopWhen::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUIStopWhen);
  THandlerLink::ListTags(writer);
}

void TStopWhen::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagUIStopWhen) {
    THandlerLink::WriteTag(tag, writer);
    return;
  }
  // A short count, then per condition a boolean result, the action's low byte and two null
  // operations, then three closing ones; ReadConditions mirrors this.
  writer.WriteShort(fConditions.GetSize());
  for (int32_t i = 1; i <= fConditions.GetSize(); ++i) {
    writer.WriteBoolean(ConditionAt(i)->fLastResult != 0);
    writer.WriteByte(ConditionAt(i)->fAction & 0xFF);
    writer.NullOperationA(2);
  }
  writer.NullOperationA(3);
}

int32_t TStopWhen::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUIStopWhen) return THandlerLink::ReadTag(tag, reader);
  ReadConditions(reader);
  return kHandled;
}

// The whole record is read before anything changes, so a damaged one leaves
// the conditions and the stop frame as they were.
void TStopWhen::ReadConditions(TObjectReader& reader) {
  const int32_t n = reader.ReadShort();
  // A negative count, or one the remaining data cannot hold at two items per condition, fails
  // before anything is read.
  reader.FailIf(n < 0 || !reader.CanHoldItems(2 * n));
  struct Stored {
    int16_t result;
    int32_t action;
  };
  std::vector<Stored> stored(static_cast<size_t>(n));
  for (Stored& s : stored) {
    s.result = reader.ReadBoolean() ? 1 : 0;
    s.action = reader.ReadByte() & 0xFF;
    reader.NoteGenericValue(2);
  }
  reader.NoteGenericValue(3);
  if (fWorld) fWorld->ClearStopFrame();
  SetConditionCount(n);
  for (int32_t i = 1; i <= n; ++i) {
    ConditionAt(i)->fLastResult = stored[static_cast<size_t>(i - 1)].result;
    ConditionAt(i)->fAction = stored[static_cast<size_t>(i - 1)].action;
  }
}

void TStopWhen::WriteVarList(TObjectWriter& writer) {
  for (int32_t i = 1; i <= fConditions.GetSize(); ++i) writer.WriteFormulaValue(ConditionAt(i));
  THandlerLink::WriteVarList(writer);
}

void TStopWhen::ReadVarList(int32_t count, TObjectReader& reader) {
  const int32_t conditions = fConditions.GetSize();
  // Conditions take the first entries and the base the rest: a count of 5 with 2 conditions leaves
  // 3.
  reader.FailIf(count < conditions);
  for (int32_t i = 1; i <= conditions; ++i) {
    reader.ReadFormulaValue(ConditionAt(i));
    ValueChanged(ConditionAt(i));
  }
  THandlerLink::ReadVarList(count - conditions, reader);
}

TObject* NewStopWhen() { return new (std::nothrow) TStopWhen; }

namespace {

TStopWhenStartup*& StopWhenStartup() {
  // Null until SetStopWhenStartup sets it; RegisterStopWhen then skips the startup steps.
  static TStopWhenStartup* startup = nullptr;
  return startup;
}

}  // namespace

void SetStopWhenStartup(TStopWhenStartup* startup) { StopWhenStartup() = startup; }

void RegisterStopWhen() {
  RegisterObjectClass(Str255::FromCString("TStopWhen").AsStringPtr(), FourCC("Stop"), TStopWhen::kClassId, NewStopWhen,
                      static_cast<int32_t>(sizeof(TStopWhen)));
  SetNextWorldNumber(1);
  if (TStopWhenStartup* startup = StopWhenStartup()) {
    startup->ClearPlayOnlySwitch();
    startup->StartWindowModule();
  }
}
