// The member list of a world-wide interaction (a field force or collision
// detection): a membership mode, the single object of mode 0, whether the
// list names members or exceptions, and a sorted list of member entries.
// It reaches the engine as record 1800, which says which bodies interact.
#pragma once

#include <cstdint>

#include "TCollection.h"
#include "THandlerLink.h"

inline constexpr int16_t tagEngGroup = 1800;
// Membership modes: the single object against the members, every pair of members, the listed pairs.
inline constexpr int32_t kGroupSingle = 0, kGroupAllPairs = 1, kGroupListedPairs = 2;

// One entry: a member alone (second null) or a pair of members.
struct MemberPair {
  TLink* first;
  TLink* second;
};

// The entries, each stored with its two objects in identity order, kept
// sorted by the first object's number, then (when both entries are pairs)
// by the second's; a member alone compares equal to every entry with the
// same first object. Ties of numbers fall back on identity, so two objects
// that share a number are never mistaken for each other.
class TMemberPairList : public TElementArray {
  ZN_CLASS_ID(TElementArray, 437)

public:
  virtual void Init();
  virtual bool Contains(TLink* a, TLink* b);
  virtual void Add(TLink* a, TLink* b);
  virtual void Remove(TLink* a, TLink* b);
  virtual void RemoveAllWith(TLink* x);
  virtual void Clear();
  virtual void InsertSorted(MemberPair element);
  virtual void DeleteSorted(MemberPair element);
  // Whether a matching entry exists; index is its place, or where it would
  // go (-1 outside 1 .. count + 1).
  virtual bool Search(MemberPair element, int32_t& index);

  MemberPair PairAt(int32_t index) const;
  // Sorts again after an object's number changed.
  void Resort();
  static MemberPair Normalised(TLink* a, TLink* b);
};

class TGroup : public THandlerLink {
  ZN_CLASS_ID(THandlerLink, 438)

public:
  TGroup() = default;
  ~TGroup() override;

  virtual void SetMode(int32_t mode, bool inclusive);
  virtual bool PairInGroup(TLink* a, TLink* b);
  virtual bool IsMember(TLink* x);
  virtual void AddPair(TLink* a, TLink* b);
  virtual void RemovePair(TLink* a, TLink* b);
  virtual void AddMember(TLink* x);
  virtual void RemoveMember(TLink* x);
  virtual void SetPair(TLink* a, TLink* b, bool listed);

  void Initialize() override;
  void LinkRemoved(TLink* other) override;
  void NumberChanged(TLink* object, int16_t oldNumber) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) override;
  void ListTags(TObjectWriter& writer) override;

  int32_t GetMode() const { return fMode; }
  bool IsInclusive() const { return fInclusive != 0; }
  TLink* GetSingleObject() const { return fSingle; }
  void SetSingleObject(TLink* object) { fSingle = ConnectIfNew(fSingle, object); }
  TMemberPairList* GetMembers() const { return fMembers; }

private:
  bool ListHolds(TLink* x) { return fMembers->Contains(x, nullptr); }
  // In mode 0 a pair with the single object stands for the other object alone.
  void DropSingleFromPair(TLink*& a, TLink*& b) const;

  int32_t fMode = kGroupAllPairs;
  TLink* fSingle = nullptr;
  int16_t fInclusive = 0;
  TMemberPairList* fMembers = nullptr;
  TLink* fPendingFirst = nullptr;  // the first object of a listed pair being read
};
