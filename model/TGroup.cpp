/*
 * Keeps a group's member entries as a list sorted by object number and answers whether an object
 * or a pair belongs to the group. TGroup holds a mode, an inclusive flag (the list names members)
 * or exclusive (it names exceptions), the single object of mode 0 and the TMemberPairList; each
 * add or remove turns into listing or unlisting an entry according to that flag. Lookups
 * binary-search the list, so it must stay sorted, which NumberChanged restores. The group is saved
 * and read as one tag whose object references are resolved afterwards, one index at a time.
 */
#include "TGroup.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

// Objects with equal numbers are ordered by address, so 0 comes back only for the same object.
int CompareMembersByNumber(const TLink* a, const TLink* b) {
  if (a->GetNumber() != b->GetNumber()) return a->GetNumber() < b->GetNumber() ? -1 : 1;
  if (a == b) return 0;
  return std::less<const TLink*>()(a, b) ? -1 : 1;
}

// When either entry is a member alone, only the first objects are compared, so a lone member
// matches every pair that starts with it.
int CompareMemberPairs(const MemberPair& key, const MemberPair& element) {
  const int first = CompareMembersByNumber(key.first, element.first);
  if (first != 0 || !key.second || !element.second) return first;
  return CompareMembersByNumber(key.second, element.second);
}

}  // namespace

// ---- TMemberPairList

void TMemberPairList::Init() { IElementArray(0, sizeof(MemberPair)); }

// Puts the lower address first, so (a, b) and (b, a) become one entry; a lone member is left as it
// is.
MemberPair TMemberPairList::Normalised(TLink* a, TLink* b) {
  if (b && !std::less<TLink*>()(a, b)) std::swap(a, b);
  return {a, b};
}

MemberPair TMemberPairList::PairAt(int32_t index) const {
  MemberPair pair{};
  GetElementsAt(index, &pair, 1);
  return pair;
}

// One-based binary search. Example: with numbers 2, 5 and 8 and a key numbered 6, it tests 5 and
// then 8 and ends with comparison < 0 and middle 3, so index 3, before the 8.
bool TMemberPairList::Search(MemberPair element, int32_t& index) {
  LoopRecord loop;
  RegisterLoop(&loop);
  int32_t low = 1, high = GetSize(), middle = 0;
  int comparison = 1;
  while (comparison != 0 && high >= low) {
    middle = (low + high) / 2;
    comparison = CompareMemberPairs(element, PairAt(middle));
    if (comparison < 0) high = middle - 1;
    else low = middle + 1;
  }
  UnregisterLoop(&loop);
  if (GetSize() == 0) {
    index = 1;
    return false;
  }
  if (comparison == 0) {
    index = middle;
    return true;
  }
  index = comparison > 0 ? middle + 1 : middle;
  if (index < 1 || index > GetSize() + 1) index = -1;
  return false;
}

bool TMemberPairList::Contains(TLink* a, TLink* b) {
  int32_t index = 0;
  return Search(Normalised(a, b), index);
}

void TMemberPairList::Add(TLink* a, TLink* b) { InsertSorted(Normalised(a, b)); }

void TMemberPairList::Remove(TLink* a, TLink* b) { DeleteSorted(Normalised(a, b)); }

void TMemberPairList::RemoveAllWith(TLink* x) {
  // Walks backwards so that deleting an entry does not move the entries still to be checked.
  for (int32_t i = GetSize(); i >= 1; --i) {
    const MemberPair pair = PairAt(i);
    if (pair.first == x || pair.second == x) DeleteElements(i, 1);
  }
}

void TMemberPairList::Clear() { DeleteElements(1, GetSize()); }

void TMemberPairList::InsertSorted(MemberPair element) {
  // Listing an object alone drops its pairs first; otherwise the search would find one of them and
  // skip the insert. A pair whose first object is already listed alone is found in the same way
  // and is not added.
  if (!element.second) RemoveAllWith(element.first);
  int32_t index = 0;
  if (!Search(element, index) && index > 0) InsertElementsBefore(index, &element, 1);
}

void TMemberPairList::DeleteSorted(MemberPair element) {
  int32_t index = 0;
  if (Search(element, index)) DeleteElements(index, 1);
}

// Search depends on this order, which goes stale when an object's number changes; the stable sort
// keeps entries with equal keys in their stored order.
void TMemberPairList::Resort() {
  std::vector<MemberPair> pairs(static_cast<size_t>(GetSize()));
  if (pairs.empty()) return;
  GetElementsAt(1, pairs.data(), GetSize());
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const MemberPair& a, const MemberPair& b) { return CompareMemberPairs(a, b) < 0; });
  ReplaceElementsAt(1, pairs.data(), GetSize());
}

// ---- TGroup

TGroup::~TGroup() {
  if (fMembers) fMembers->Free();
}

void TGroup::Initialize() {
  fMode = kGroupAllPairs;
  fSingle = nullptr;
  fInclusive = 0;
  THandlerLink::Initialize();
  // If the list cannot be made, the half-built group is freed before the exception goes on.
  try {
    fMembers = new TMemberPairList;
    fMembers->Init();
  } catch (...) {
    Free();
    throw;
  }
}

void TGroup::SetMode(int32_t mode, bool inclusive) {
  // Entries mean different things in each mode, so a mode change empties the list.
  if (fMembers) fMembers->Clear();
  fMode = mode;
  fInclusive = inclusive ? 1 : 0;
}

bool TGroup::PairInGroup(TLink* a, TLink* b) {
  // With no list, nothing is listed, so the answer is the one for an unlisted object.
  if (!fMembers) return !fInclusive;
  switch (fMode) {
    case kGroupSingle: {
      // In mode 0 only pairs that contain the single object count, and the answer depends on
      // whether the other object is listed.
      TLink* other = a == fSingle ? b : b == fSingle ? a : nullptr;
      if (!other) return false;
      return ListHolds(other) == IsInclusive();
    }
    // When exclusive, a pair is in the group unless both of its objects are listed.
    case kGroupAllPairs: return (ListHolds(a) && ListHolds(b)) == IsInclusive();
    case kGroupListedPairs: return fMembers->Contains(a, b) == IsInclusive();
    default: return false;
  }
}

bool TGroup::IsMember(TLink* x) {
  if (fMode == kGroupSingle && x == fSingle) return !fInclusive;
  return ListHolds(x) == IsInclusive();
}

void TGroup::DropSingleFromPair(TLink*& a, TLink*& b) const {
  if (fMode != kGroupSingle) return;
  if (a == fSingle) a = b, b = nullptr;
  else if (b == fSingle) b = nullptr;
}

void TGroup::AddPair(TLink* a, TLink* b) {
  DropSingleFromPair(a, b);
  // Adding means listing when inclusive and unlisting an exception when exclusive; RemovePair does
  // the opposite.
  if (a) SetPair(a, b, IsInclusive());
}

void TGroup::RemovePair(TLink* a, TLink* b) {
  DropSingleFromPair(a, b);
  if (a) SetPair(a, b, !IsInclusive());
}

void TGroup::AddMember(TLink* x) {
  if (fMode == kGroupSingle && x == fSingle) return;
  SetPair(x, nullptr, IsInclusive());
}

void TGroup::RemoveMember(TLink* x) {
  if (fMode == kGroupSingle && x == fSingle) return;
  SetPair(x, nullptr, !IsInclusive());
}

void TGroup::SetPair(TLink* a, TLink* b, bool listed) {
  if (!fMembers) return;
  if (!listed) return fMembers->Remove(a, b);
  // An object is never paired with itself.
  if (a == b) return;
  Connect(a);
  Connect(b);
  fMembers->Add(a, b);
}

// Clears every pointer to the removed object so that no entry or pending read refers to it.
void TGroup::LinkRemoved(TLink* other) {
  if (other == fSingle) fSingle = nullptr;
  if (other == fPendingFirst) fPendingFirst = nullptr;
  if (fMembers) fMembers->RemoveAllWith(other);
  THandlerLink::LinkRemoved(other);
}

void TGroup::NumberChanged(TLink* object, int16_t oldNumber) {
  if (fMembers) fMembers->Resort();
  THandlerLink::NumberChanged(object, oldNumber);
}

void TGroup::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagEngGroup);
  THandlerLink::ListTags(writer);
}

void TGroup::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagEngGroup) return THandlerLink::WriteTag(tag, writer);
  const int32_t count = fMembers ? fMembers->GetSize() : 0;
  // Packs mode and flag into one number: inclusive gives 0 to 2 and exclusive gives 3 to 5, so
  // listed pairs that are exceptions are written as 5.
  writer.WriteShort(fMode + 3 * (1 - fInclusive));
  writer.WriteObjectRef(fSingle);
  // Listed pairs write two references per entry; the other modes write only each entry's first
  // object.
  writer.WriteShort(fMode == kGroupListedPairs ? 2 * count : count);
  for (int32_t i = 1; i <= count; ++i) {
    const MemberPair pair = fMembers->PairAt(i);
    writer.WriteObjectRef(pair.first);
    if (fMode == kGroupListedPairs) writer.WriteObjectRef(pair.second);
  }
}

int32_t TGroup::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagEngGroup) return THandlerLink::ReadTag(tag, reader);
  const int32_t code = reader.ReadShort();
  // Reverses the packing: 5 becomes mode 2, exclusive. This runs before the references are read
  // because SetMode empties the list.
  SetMode(code % 3, code < 3);
  fPendingFirst = nullptr;
  reader.ReadObjectRef(this, 0);
  const int32_t count = reader.ReadCount();
  for (int32_t i = 1; i <= count; ++i) reader.ReadObjectRef(this, i);
  return kHandled;
}

void TGroup::ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) {
  if (tag != tagEngGroup) return THandlerLink::ResolveTagReference(reader, tag, index, object);
  if (index == 0) {
    if (IsMemberOfClass(object, TLink::kClassId)) SetSingleObject(object);
    return;
  }
  // Index 0 is the single object; in these modes each later reference is one member listed alone.
  if (fMode != kGroupListedPairs) {
    if (IsMemberOfClass(object, TLink::kClassId)) SetPair(object, nullptr, true);
    return;
  }
  // Listed pairs arrive as first, second: a pair with a missing half is dropped.
  if (index % 2 == 1) {
    fPendingFirst = IsMemberOfClass(object, TLink::kClassId) ? object : nullptr;
    return;
  }
  if (fPendingFirst && IsMemberOfClass(object, TLink::kClassId)) SetPair(fPendingFirst, object, true);
  fPendingFirst = nullptr;
}
