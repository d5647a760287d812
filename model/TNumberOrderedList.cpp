/*
 * Orders links by ascending object number; equal numbers compare as equal.
 */
#include "TNumberOrderedList.h"

#include "TLink.h"

int TNumberOrderedList::Compare(const TObject* a, const TObject* b) const {
  const int16_t x = static_cast<const TLink*>(a)->GetNumber(), y = static_cast<const TLink*>(b)->GetNumber();
  return x < y ? -1 : x > y ? 1 : 0;
}
