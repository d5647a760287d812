// Writing and reading sets of objects: documents, the clipboard scrap, the
// engine data, the preferences document, the older format and the object
// templates of the resource libraries all go through these.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "TObjectReader.h"

class TLink;
class TObjectList;
class TObjectWriter;
class TStream;

// The forms of a set: 0 text, 1 native binary, 2 big-endian binary.
enum ObjectSetKind : int16_t { kTextObjects = 0, kNativeObjects = 1, kBigEndianObjects = 2 };

inline constexpr int16_t kTemplateError = -25005;

// Writes one object's records with the writer.
using WriteObjectFunction = void (*)(TLink* object, TObjectWriter& writer, void* data);

// Writes the single object (if any), then each object of the list (if any),
// with the function, into the stream or the writer's own handle. Without
// interface tags the writer is the engine data writer; with them kind 2 is
// big-endian and kind 1 native; another kind fails with -25002. Answers the
// writer, finished; the caller takes its handle and frees it.
TObjectWriter* WriteObjects(TObjectList* list, int16_t interfaceTags, TLink* single, int16_t kind,
                            WriteObjectFunction function, TStream* stream, void* data);
// WriteObjects with every object writing all its records once.
TObjectWriter* WriteObjectsWithList(TObjectList* list, int16_t interfaceTags, TLink* single, int16_t kind,
                                    TStream* stream);
// Reads the handle's set of that kind into the target; answers the reader
// before references are resolved (the caller completes it). A failure gives
// up the new objects, frees the reader and is raised again.
TObjectReader* ReadObjects(Handle handle, int16_t kind, int16_t numberFormatCode, TLink* target,
                           TObjectWriter* beforeWriter, TObjectWriter* changeWriter, ReadProgressFunction progress);
// Reads the object template of the number ("KMOX" text, else "FzzX"
// big-endian); a format or syntax error becomes -25005.
TObjectReader* LoadTemplateObjects(int16_t number, TLink* target, TObjectWriter* beforeWriter,
                                   TObjectWriter* changeWriter);
// Loads the template into the target and completes the read.
void LoadTemplate(int16_t number, TLink* target);
