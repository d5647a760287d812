// The writer of undo snapshots: native byte order, full mode, into its own
// handle. It keeps a change list of what a command touches, one entry per
// object and tag, where the tag -1 stands for a delete record of the object
// and -2 for the whole object; the entries of one object stand together.
#pragma once

#include <cstdint>
#include <vector>

#include "TObjectWriter.h"

class TSnapshotWriter : public TObjectWriter {
  ZN_CLASS_ID(TObjectWriter, 558)

public:
  static constexpr int16_t kDeleteEntry = -1;
  static constexpr int16_t kWholeEntry = -2;

  // Initialises the writer on its own handle with an empty change list; a
  // failure frees the writer and is raised again.
  void ISnapshotWriter();

  // Notes the object as a whole (delete-only: only its delete record).
  void NoteObject(TLink* object, bool deleteOnly);
  // Notes one record of the object, unless the object is noted whole.
  void NoteTag(TLink* object, int16_t tag) override;
  // Drops every entry of the object.
  void ForgetObject(TLink* object);
  // Writes the delete records of the delete-only entries and removes them.
  void NoteDeletions();
  // Writes the other entries (whole objects and single records) and removes them.
  void WriteNoted();

  struct Entry {
    TLink* object;
    int16_t value;
  };
  const std::vector<Entry>& Entries() const { return fEntries; }

private:
  bool HasWholeEntry(const TLink* object) const;
  // Where an entry of the object goes: after its last entry, else at the end.
  size_t InsertionPoint(const TLink* object) const;
  // Writes and removes, from the last to the first, the entries that the test picks.
  template <class Pick, class Write>
  void WriteEntries(Pick pick, Write write);

  std::vector<Entry> fEntries;
};
