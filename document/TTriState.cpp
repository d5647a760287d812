/*
 * Merges yes-or-no summaries into a single state, where any disagreement gives mixed.
 */
#include "TTriState.h"

// A summary that is not yet set takes the other's state. Mixed never changes, and a not-set other
// is ignored. Otherwise on meeting off, in either order, gives mixed.
bool TTriState::Combine(const TTriState& other) {
  if (fState == kNotSet)
    fState = other.fState;
  else if (fState != kMixed && other.fState != kNotSet && other.fState != fState)
    fState = kMixed;
  return fState == kMixed;
}

bool TTriState::AddBool(int16_t flag) {
  TTriState value;
  value.SetBool(flag);
  return Combine(value);
}
