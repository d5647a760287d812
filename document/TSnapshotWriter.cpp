/*
 * Keeps a change list of entries, each an object with a tag or with -1 or -2, and writes it in two
 * passes. NoteObject and NoteTag add entries next to the object's other entries. NoteDeletions
 * writes and removes the delete-only entries; WriteNoted writes and removes the rest. Both passes
 * walk from the last entry to the first.
 */
#include "TSnapshotWriter.h"

#include <algorithm>

#include "TLink.h"
#include "ZNException.h"

void TSnapshotWriter::ISnapshotWriter() {
  IObjectWriter(nullptr);
  fEntries.clear();
}

// Any negative value counts here, so a delete-only entry also blocks further notes of its object.
bool TSnapshotWriter::HasWholeEntry(const TLink* object) const {
  return std::any_of(fEntries.begin(), fEntries.end(),
                     [&](const Entry& e) { return e.object == object && e.value < 0; });
}

size_t TSnapshotWriter::InsertionPoint(const TLink* object) const {
  for (size_t i = fEntries.size(); i > 0; --i)
    if (fEntries[i - 1].object == object) return i;
  return fEntries.size();
}

void TSnapshotWriter::NoteObject(TLink* object, bool deleteOnly) {
  if (HasWholeEntry(object)) return;
  const auto first = std::find_if(fEntries.begin(), fEntries.end(), [&](const Entry& e) { return e.object == object; });
  const size_t at = static_cast<size_t>(first - fEntries.begin());
  // The object's tag entries are replaced by one entry where its first entry stood: with [B:3,
  // A:5, A:7], noting A whole gives [B:3, A:-2].
  ForgetObject(object);
  fEntries.insert(fEntries.begin() + static_cast<std::ptrdiff_t>(at),
                  Entry{object, deleteOnly ? kDeleteEntry : kWholeEntry});
}

void TSnapshotWriter::NoteTag(TLink* object, int16_t tag) {
  const bool known = std::any_of(fEntries.begin(), fEntries.end(), [&](const Entry& e) {
    // A tag is skipped when the object is noted whole or for delete, or already has that tag.
    return e.object == object && (e.value < 0 || e.value == tag);
  });
  if (known) return;
  fEntries.insert(fEntries.begin() + static_cast<std::ptrdiff_t>(InsertionPoint(object)), Entry{object, tag});
}

void TSnapshotWriter::ForgetObject(TLink* object) {
  std::erase_if(fEntries, [&](const Entry& e) { return e.object == object; });
}

template <class Pick, class Write>
void TSnapshotWriter::WriteEntries(Pick pick, Write write) {
  // Walking backwards lets an erase shift only entries already visited.
  for (size_t i = fEntries.size(); i > 0; --i) {
    const Entry entry = fEntries[i - 1];
    if (!pick(entry)) continue;
    write(entry);
    fEntries.erase(fEntries.begin() + static_cast<std::ptrdiff_t>(i - 1));
  }
}

void TSnapshotWriter::NoteDeletions() {
  WriteEntries([](const Entry& e) { return e.value == kDeleteEntry; },
               [&](const Entry& e) { e.object->ListTagsFor(*this, true); });
}

void TSnapshotWriter::WriteNoted() {
  WriteEntries([](const Entry& e) { return e.value != kDeleteEntry; },
               [&](const Entry& e) {
                 if (e.value == kWholeEntry)
                   e.object->ListTagsFor(*this, false);
                 else
                   AddTag(e.object, e.value);
               });
}
