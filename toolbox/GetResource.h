// Resources by four-character type and number from the three resource
// libraries (searched first, second and third) and then the program itself;
// each comes back as a private copy in a handle that the caller releases.
// String lists ('STRD') and command names ('CmdN') are read here too.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "PString.h"
#include "platform/windef.h"

void SetResourceLibrary1(platform::HMODULE library);
void SetResourceLibrary2(platform::HMODULE library);
void SetResourceLibrary3(platform::HMODULE library);
platform::HMODULE GetResourceLibrary1();
platform::HMODULE GetResourceLibrary2();
platform::HMODULE GetResourceLibrary3();

// A copy of the first resource of the type and number, or null.
Handle GetResource(uint32_t type, int16_t number);
inline void ReleaseResource(Handle resource) { DisposeHandle(resource); }
// Every resource is already a private copy.
inline void AddResource(Handle) {}
inline void DetachResource(Handle) {}
inline int16_t ResError() { return 0; }

// The text of a resource that holds a C string: up to its first NUL, or its
// end when it has none, cut at 255 characters. False (and text emptied) when
// there is no such resource.
bool GetCStringResource(uint32_t type, int16_t number, Str255& text);

// Item of a 'STRD' list; falls back to the string resource list + item.
void GetStringListItem(Str255& destination, int16_t list, int16_t item);

