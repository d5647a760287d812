// The class-parent table, resource 'HIER' 10: a 16-bit count n (pairs minus
// one) followed by n + 1 pairs (class id, parent id), little-endian; a root's
// parent is 0. It answers descent questions about class ids.
#pragma once

#include <cstdint>

#include "Handle.h"

void LoadClassHierarchy();
void FreeClassHierarchy();
// Installs a table held in a handle (taking it over); null removes the table.
void InstallClassHierarchy(Handle table);

bool ClassDescendsFrom(int16_t a, int16_t b);
int16_t ParentClassOf(int16_t classId);
int16_t CommonAncestorClass(int16_t a, int16_t b);
int16_t MoreSpecificClass(int16_t a, int16_t b);
