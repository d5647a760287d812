// Macintosh-style scrap calls over the clipboard: data in a handle is put on
// the clipboard under a scrap type ('TEXT', 'PICT' or the program's private
// 'KMOX') and read back into a handle.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "TFourCC.h"
#include "platform/metafile.h"

inline constexpr OSType kScrapText = FourCC("TEXT");
inline constexpr OSType kScrapPicture = FourCC("PICT");
inline constexpr OSType kScrapPrivate = FourCC("KMOX");
inline constexpr int16_t kScrapError = -46;

// The number of the private clipboard format, 0 until it is registered.
extern uint32_t gScrapFormat;
// Set by NoteScrapType when the clipboard holds a known scrap type, and that type.
extern bool gScrapHasKnownType;
extern OSType gScrapLastType;

// 'PICT' data in a handle: mapping mode, horizontal and vertical extent, and
// the number of a metafile kept for the scrap (see KeepScrapMetafile).
struct ScrapPicture {
  int32_t mapMode, xExtent, yExtent;
  uint32_t metafile;
};
static_assert(sizeof(ScrapPicture) == 16);
// Metafiles of 'PICT' data are named by 32-bit numbers: the holder of a
// number deletes its metafile with DeleteScrapMetafile.
uint32_t KeepScrapMetafile(platform::HMETAFILE metafile);
platform::HMETAFILE ScrapMetafile(uint32_t number);
void DeleteScrapMetafile(uint32_t number);

void RegisterScrapFormat(bool openClipboard);
void NoteScrapType(OSType type);
int16_t PutScrap(OSType type, Handle data);
// With a null handle only tests whether the type is there.
int16_t GetScrap(Handle destination, OSType type);
bool ZeroScrap();
