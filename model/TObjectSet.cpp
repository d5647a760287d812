/*
 * Initializes as a link, then takes the fixed set number.
 */
#include "TObjectSet.h"

void TObjectSet::Initialize() {
  TLink::Initialize();
  SetNumber(kSetNumber);
}
