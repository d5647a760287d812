// What the number fields need of a document's unit handler: the unit context
// that formula texts are parsed for, the factor from the shown unit to the
// internal one, the unit's name, the digits setting, number formatting and
// the building of a formula's display text. The simulation's unit handler
// implements it; a dialog hands it to its fields (it is found on the handler
// object the dialog keeps by a cross cast).
#pragma once

#include <cstdint>

#include "PString.h"
#include "TFormulaValue.h"

class TFieldUnitHandler {
public:
  virtual ~TFieldUnitHandler() = default;
  virtual TFormulaContext* Context() = 0;
  // The factor that turns a number typed in the shown unit into the internal unit.
  virtual double ToSIFactor(FormulaDimension dimension) = 0;
  virtual void GetUnitName(FormulaDimension dimension, Str255& name) = 0;
  virtual int16_t Digits() const = 0;
  // The internal value in the shown unit, in the handler's number format.
  virtual void FormatValue(double value, FormulaDimension dimension, int16_t digits, Str255& text) = 0;
  // The formula's text with the unit factors of the dimension; non-zero when the units cannot be expressed.
  virtual int16_t BuildText(const TFormulaValue& value, FormulaDimension dimension, int16_t digits,
                            Str255& text) = 0;
  // Parses the formula's expression again for the handler and the dimension; the parser's error or 0.
  virtual int16_t Parse(TFormulaValue& value, FormulaDimension dimension) = 0;
};

// The application's handler, for values shown outside a document (null until
// the simulation installs it; the grid then shows values unconverted).
void SetDefaultFieldUnits(TFieldUnitHandler* handler);
TFieldUnitHandler* DefaultFieldUnits();
