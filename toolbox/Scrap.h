// Macintosh-style scrap calls over the clipboard: data in a handle is put on
// the clipboard under a scrap type ('TEXT', 'PICT' or the program's private
// 'KMOX') and read back into a handle.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "TFourCC.h"

inline constexpr OSType kScrapText = FourCC("TEXT");
inline constexpr OSType kScrapPicture = FourCC("PICT");
inline constexpr OSType kScrapPrivate = FourCC("KMOX");
inline constexpr int16_t kScrapError = -46;

// The number of the private clipboard format, 0 until it is registered.
extern uint32_t gScrapFormat;
// Set by NoteScrapType when the clipboard holds a known scrap type, and that type.
extern bool gScrapHasKnownType;
extern OSType gScrapLastType;

void RegisterScrapFormat(bool openClipboard);
void NoteScrapType(OSType type);
int16_t PutScrap(OSType type, Handle data);
// With a null handle only tests whether the type is there.
int16_t GetScrap(Handle destination, OSType type);
bool ZeroScrap();
