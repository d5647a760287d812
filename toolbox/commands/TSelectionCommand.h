// Undoable commands on the world's selection: each selected object is saved
// whole before and after the change. The menu-attribute command applies the
// menu item's toggled state, the value commands one attribute value (the
// text size by command number).
#pragma once

#include <cstdint>

#include "TFourCC.h"
#include "TSnapshotCommand.h"
#include "TTrackerView.h"

class TObjectList;

class TSelectionCommand : public TSnapshotCommand {
  ZN_CLASS_ID(TSnapshotCommand, 460)

public:
  // The list is the world's selection; the command does not own it.
  void ISelectionCommand(int16_t command, TTrackerView* view, TObjectList* selection);
  void BeforeSnapshot() override;
  void FreeSnapshots() override;

  TObjectList* fSelection = nullptr;

protected:
  TTrackerWorld* SelectionWorld() const;
  // Calls the function for every object of the selection.
  template <class F>
  void EachSelected(F&& f);
};

// Commands 1151-1158, 5700-5709 and 11001-11008.
class TMenuAttributeCommand : public TSelectionCommand {
  ZN_CLASS_ID(TSelectionCommand, 461)

public:
  void IMenuAttributeCommand(int16_t command, TTrackerView* view, TObjectList* selection);
  void DoChange() override;
};

class TSelectionValueCommand : public TSelectionCommand {
  ZN_CLASS_ID(TSelectionCommand, 462)

public:
  void ISelectionValueCommand(int16_t command, TTrackerView* view, TObjectList* selection, int16_t flag,
                              uint32_t attribute);
  void DoChange() override;
  virtual int32_t GetValue() { return 0; }

  int16_t fFlag = 0;
  uint32_t fAttribute = 0;
};

inline constexpr uint32_t kTextSizeAttribute = FourCC("sizT");

// Commands 1600-1699: 1600 is size 66, the others the number less 1600.
class TTextSizeCommand : public TSelectionValueCommand {
  ZN_CLASS_ID(TSelectionValueCommand, 464)

public:
  static constexpr int16_t kFirstCommand = 1600, kFirstCommandSize = 66;
  void ITextSizeCommand(int16_t command, TTrackerView* view, TObjectList* selection);
  int32_t GetValue() override;
};
