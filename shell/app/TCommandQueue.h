// The application's queue of posted commands: lower queue priority first,
// first in first out among equals.
#pragma once

#include "TObjectList.h"

class TCommand;

class TCommandQueue : public TSortedObjectList {
  ZN_CLASS_ID(TSortedObjectList, 294)

public:
  void ICommandQueue() { ISortedObjectList(); }
  int Compare(const TObject* a, const TObject* b) const override;
  // Places the command after every queued command of its priority or lower.
  void Insert(TObject* command) override;
  // The first ready command in queue order, removed unless it stays queued.
  // `accept` (when given) may refuse a ready command, which then stays.
  using Accept = bool (*)(TCommand* command, void* data);
  TCommand* TakeReady(Accept accept = nullptr, void* data = nullptr);
};
