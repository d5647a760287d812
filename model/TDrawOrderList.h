// A list of drawable objects in drawing order: the order of the chains they
// form through their next-in-chain references. The order is computed once
// per sort by walking the chains, so a chain that loops back on itself
// (a damaged record) still sorts and the sort ends.
#pragma once

#include "TObjectList.h"

class TDrawLink;

class TDrawOrderList : public TSortedObjectList {
  ZN_CLASS_ID(TSortedObjectList, 403)

public:
  // Before when the second follows the first in its chain, after when the
  // first follows the second; otherwise a member of the list comes first.
  int Compare(const TObject* a, const TObject* b) const override;
  // Appends and sorts again.
  void Insert(TObject* object) override;
  int32_t IndexOf(const TObject* object) const override { return GetIndexOf(object); }
  // Puts the elements in chain order: each chain from its head, heads in
  // list order, then the members of loops in list order.
  void Sort();

  TDrawLink* DrawLinkAt(int32_t index) const;

  // Splits the chain that starts after the element at position into the
  // selected objects and the others, each in its order.
  void SplitSelection(int32_t position, TDrawLink*& firstSelected, TDrawLink*& lastSelected, TDrawLink*& firstOther,
                      TDrawLink*& lastOther);
  // The selected objects move to the end of the drawing order (drawn on top).
  void BringSelectedToFront();
  // The selected objects follow the element at position (with 0: drawn first).
  void MoveSelectedAfter(int32_t position);

private:
  bool Follows(const TDrawLink* from, const TDrawLink* to) const;
};
