// The document type of a file, from its first bytes or, when it cannot be
// opened, from its extension.
#pragma once

#include <cstdint>

#include "PString.h"
#include "TFourCC.h"

// The program's documents.
extern uint32_t gDocumentFileType;
// The older format's documents: the bytes 6B 6D B4 58.
constexpr uint32_t kOldDocumentFileType = 0x58B46D6Bu;
// Set by GetFileTypeOf for the document reader: an old-format header with the
// marker word 0xF613, and one without it.
extern int16_t gOldFormatMarkerFlag;
extern int16_t gOldDocumentFlag;
// Raised by a stream header whose file type is empty, lowered by any other.
extern int16_t gUntypedStreamFlag;

// Answers 'FzzX', 'TEXT', the old-document type, or 0 for a file whose
// contents are none of these. A read error raises its error number.
uint32_t GetFileTypeOf(const Str255& path);
