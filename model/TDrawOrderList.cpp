/*
 * Keeps the list in the order given by the objects' next-in-chain links, and reorders the
 * selection by rewriting those links. Sort rebuilds the whole list order from the chains, and
 * Insert appends and then sorts. SplitSelection relinks one chain into a chain of selected objects
 * and a chain of the others. BringSelectedToFront and MoveSelectedAfter then join those two chains
 * in a new order. Each relinking must be followed by Sort, because the list order is only
 * recomputed there.
 */
#include "TDrawOrderList.h"

#include <unordered_set>
#include <vector>

#include "TDrawLink.h"

namespace {

// Relinks only when the next object changes.
void Relink(TDrawLink* object, TDrawLink* next) {
  // A null object is ignored, so callers can pass a chain end that SplitSelection left null.
  if (object && object->GetNextInChain() != next) object->SetNextInChain(next, 1);
}

}  // namespace

TDrawLink* TDrawOrderList::DrawLinkAt(int32_t index) const { return static_cast<TDrawLink*>(At(index)); }

bool TDrawOrderList::Follows(const TDrawLink* from, const TDrawLink* to) const {
  // A walk longer than the list is a loop.
  int32_t steps = GetSize() + 1;
  // The step limit ends a walk that has entered a loop without meeting `to`. For example, in a
  // list of 3 where A and B point at each other, Follows(A, C) gives up after 4 steps and returns
  // false.
  for (const TDrawLink* x = from->GetNextInChain(); x && steps > 0; x = x->GetNextInChain(), --steps)
    if (x == to) return true;
  return false;
}

int TDrawOrderList::Compare(const TObject* a, const TObject* b) const {
  if (a == b) return 0;
  const auto* first = static_cast<const TDrawLink*>(a);
  const auto* second = static_cast<const TDrawLink*>(b);
  if (Follows(first, second)) return -1;
  if (Follows(second, first)) return 1;
  // When the objects are not on one chain, a member of the list sorts before an object that is not
  // in it.
  return GetIndexOf(a) != -1 ? -1 : 1;
}

void TDrawOrderList::Insert(TObject* object) {
  InsertLast(object);
  // Sorting moves the new object from the end to its place in its chain.
  Sort();
}

void TDrawOrderList::Sort() {
  const int32_t n = GetSize();
  std::vector<TDrawLink*> elements, ordered;
  std::unordered_set<const TDrawLink*> members, followers, placed;
  // List indexes run from 1 to GetSize().
  for (int32_t i = 1; i <= n; ++i) {
    elements.push_back(DrawLinkAt(i));
    members.insert(DrawLinkAt(i));
  }
  // Followers are members that another member points to. Any member that is not a follower is the
  // head of a chain. A self-link is not counted, so an object that points to itself still counts
  // as a head.
  for (TDrawLink* e : elements)
    if (TDrawLink* next = e->GetNextInChain(); next && members.count(next) && next != e) followers.insert(next);
  auto walk = [&](TDrawLink* x) {
    // The walk stops at null, at a non-member or at an object already placed, so loops and chains
    // that merge are each placed once.
    for (; x && members.count(x) && !placed.count(x); x = x->GetNextInChain()) {
      placed.insert(x);
      ordered.push_back(x);
    }
  };
  for (TDrawLink* e : elements)
    if (!followers.count(e)) walk(e);
  // Members of a pure loop are all followers, so only this second pass places them. For example,
  // with A->B and C->D->C, the first pass places A and B, and this pass places C and D.
  for (TDrawLink* e : elements) walk(e);
  // Every element is placed exactly once by the two passes, so `ordered` holds n entries.
  for (int32_t i = 1; i <= n; ++i) AtPut(i, ordered[static_cast<size_t>(i - 1)]);
  ListChanged();
}

void TDrawOrderList::SplitSelection(int32_t position, TDrawLink*& firstSelected, TDrawLink*& lastSelected,
                                    TDrawLink*& firstOther, TDrawLink*& lastOther) {
  firstSelected = lastSelected = firstOther = lastOther = nullptr;
  // Here `position` counts from 0, and the walk starts at element position+1. An out-of-range
  // position leaves all four results null.
  if (position < 0 || position >= GetSize()) return;
  std::unordered_set<const TDrawLink*> seen;
  // `seen` ends a chain that loops. Next is read before x can itself be relinked as `last`.
  for (TDrawLink* x = DrawLinkAt(position + 1); x && seen.insert(x).second;) {
    TDrawLink* next = x->GetNextInChain();
    TDrawLink*& first = x->IsSelected() ? firstSelected : firstOther;
    TDrawLink*& last = x->IsSelected() ? lastSelected : lastOther;
    if (last)
      Relink(last, x);
    else
      first = x;
    last = x;
    x = next;
  }
  // Both sub-chains are terminated. For example, A(sel) B C(sel) D becomes A->C and B->D.
  Relink(lastSelected, nullptr);
  Relink(lastOther, nullptr);
}

void TDrawOrderList::BringSelectedToFront() {
  TDrawLink *firstSelected, *lastSelected, *firstOther, *lastOther;
  SplitSelection(0, firstSelected, lastSelected, firstOther, lastOther);
  // The others come first, then the selected objects, so B D A C draws the selection last.
  if (lastOther) Relink(lastOther, firstSelected);
  Sort();
}

void TDrawOrderList::MoveSelectedAfter(int32_t position) {
  TDrawLink *firstSelected, *lastSelected, *firstOther, *lastOther;
  SplitSelection(position, firstSelected, lastSelected, firstOther, lastOther);
  if (lastSelected) Relink(lastSelected, firstOther);
  // DrawLinkAt counts from 1, so this is the element just before the split chain. For example,
  // with position 2, elements 1 and 2 stay and the selected objects follow them, then the others.
  if (position > 0 && GetSize() > 0 && firstSelected) Relink(DrawLinkAt(position), firstSelected);
  Sort();
}
