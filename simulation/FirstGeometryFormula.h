// Which formula of a group of objects a geometry change edits: the first
// body other than the background, else the first point, else the first
// constraint, with its first position formula (the body's initial x, the
// point's x, the constraint record's first formula field: its base angle)
// and the placement code.
#pragma once

#include <cstdint>

class TFormulaValue;
class TLink;
class TObjectList;

// Null (and no formula) for an empty group or one without such an object.
TLink* FirstGeometryFormula(TObjectList* objects, TFormulaValue*& formula, uint32_t& code);
