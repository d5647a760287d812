// A recorded run as the model root keeps it: the frames live in a data block
// of the simulation's history class (derived from this one and made through
// the factory that the simulation installs); the model keeps the entries,
// one per recorded object, and switches between runs.
#pragma once

#include <cstdint>

#include "TObject.h"
#include "TObjectList.h"

class TLink;

// A reader of the doubles of one recorded frame, in order.
class DoubleCursor {
public:
  virtual ~DoubleCursor() = default;
  virtual double Current() const = 0;
  virtual void Next() = 0;
};

// One recorded object: the object, its number when recorded and the number
// of values it records per frame.
class THistoryEntry : public TObject {
  ZN_CLASS_ID(TObject, 441)

public:
  THistoryEntry() = default;
  THistoryEntry(TLink* object, int16_t number, int32_t value) : fValue(value), fObject(object), fNumber(number) {}
  void Clear() { fValue = 0, fObject = nullptr, fNumber = 0; }

  int32_t fValue = 0;
  TLink* fObject = nullptr;
  int16_t fNumber = 0;
};

class TFrameHistory : public TObject {
  ZN_CLASS_ID(TObject, 440)

public:
  TFrameHistory() = default;
  ~TFrameHistory() override;

  // Makes the data block and the entry list; a failure frees nothing and is raised.
  virtual void Initialize();
  virtual int16_t GetFrame() const = 0;
  virtual int16_t FirstFrame() const = 0;
  virtual int16_t LastFrame() const = 0;
  // The world changed: the frames after the current one no longer hold.
  virtual void WorldChanged() = 0;
  // A new history with a copy of the data block (not of the entries); -108 when none can be made.
  virtual TFrameHistory* Clone() = 0;
  // Off locks the data block (and resets the history when the block was
  // purged meanwhile); on unlocks it.
  virtual void SetPurgeable(bool on) = 0;

  // The entries, one per recorded object.
  void AddEntry(TLink* object, int16_t number, int32_t values);
  void CopyEntriesFrom(const TFrameHistory& other);
  void FreeEntries();
  int32_t CountEntries() const { return fEntries ? fEntries->GetSize() : 0; }
  THistoryEntry* EntryAt(int32_t index) const;

private:
  void MakeEntryList();

  TObjectList* fEntries = nullptr;
};

// Makes a new, not yet initialised history; installed by the simulation.
using FrameHistoryFactory = TFrameHistory* (*)();
void SetFrameHistoryFactory(FrameHistoryFactory factory);
bool HasFrameHistoryFactory();
// The failure of a history asked for while no factory is installed (memory).
inline constexpr int16_t kNoFrameHistory = -108;
// A new history from the installed factory; -108 when there is none or it makes none.
TFrameHistory* NewFrameHistory();
