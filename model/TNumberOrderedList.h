// A sorted list of links in the order of their object numbers.
#pragma once

#include "TObjectList.h"

class TNumberOrderedList : public TSortedObjectList {
  ZN_CLASS_ID(TSortedObjectList, 402)

public:
  int Compare(const TObject* a, const TObject* b) const override;
};
