// Shared set-up of the unit tests: the crafted unit resources searched before
// kndll, and a handler on a unit system from the resources.
#pragma once

#include <memory>

#include "../toolbox/ResourceLibraries.h"
#include "TUnitHandler.h"

inline ScopedResourceLibraries WithUnitFixtures() {
  return ScopedResourceLibraries(platform::LoadLibrary("knsimulationres"), GetResourceLibrary1(), GetResourceLibrary3());
}

inline std::unique_ptr<TUnitHandler> HandlerOnSystem(int16_t system) {
  auto handler = std::make_unique<TUnitHandler>();
  handler->IUnitHandler();
  handler->SetUnitSystem(system);
  return handler;
}

constexpr int16_t kSIRadians = 1, kCGS = 2, kSIDegrees = 7, kEnglishSlugs = 8, kEnglishPounds = 9;
