// Swaps the searched resource libraries for one test and restores them after.
#pragma once

#include "GetResource.h"
#include "platform/module.h"

class ScopedResourceLibraries {
public:
  ScopedResourceLibraries(platform::HMODULE first, platform::HMODULE second, platform::HMODULE third)
      : fSaved{GetResourceLibrary1(), GetResourceLibrary2(), GetResourceLibrary3()} {
    SetResourceLibrary1(first);
    SetResourceLibrary2(second);
    SetResourceLibrary3(third);
  }
  ~ScopedResourceLibraries() {
    SetResourceLibrary1(fSaved[0]);
    SetResourceLibrary2(fSaved[1]);
    SetResourceLibrary3(fSaved[2]);
  }

  // The crafted test library first, then kndll and knerr.
  static ScopedResourceLibraries WithFixtures() {
    return ScopedResourceLibraries(platform::LoadLibrary("kntoolboxres"), GetResourceLibrary1(), GetResourceLibrary3());
  }

private:
  platform::HMODULE fSaved[3];
};
