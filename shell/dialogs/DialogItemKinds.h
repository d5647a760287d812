// The item kinds of "fltr" entries: the class each kind makes and the
// property kind that class sets. A kind whose class is not in the program
// yet has no maker and stops the building like an unknown kind.
#pragma once

#include <cstdint>

#include "TDialogItem.h"

struct TItemKind {
  int16_t kind;
  int16_t classId;
  int16_t propertyKind;
  // Makes and initialises the item; the item is freed when its initialisation fails.
  TDialogItem* (*make)(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
};

// The kind's entry, or null for an unknown kind.
const TItemKind* FindItemKind(int16_t kind);
