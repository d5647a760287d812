// Shared by the reader fuzz targets: the input is read as a stream into a
// world-like target holding objects of the model's classes (a thing, a
// named link and a drawable link numbered 1 to 3), completed, and freed
// again. Any bytes give a failure or objects, never a fault or a leak.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ClassRegistry.h"
#include "Handle.h"
#include "RegisterBodyClasses.h"
#include "RegisterConstraintClasses.h"
#include "RegisterFieldClasses.h"
#include "TCurvedSlot.h"
#include "THandleStream.h"
#include "TLine.h"
#include "TNamedLink.h"
#include "TObjectReader.h"
#include "TObjectSet.h"
#include "TThing.h"
#include "ZNException.h"

// Font lookup keeps its caches until the process ends (as tools/lsan.supp says).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace fuzz {

// The classes a stream may name by their codes: bodies, points, every
// constraint kind, lines, curved slots, forces and fields.
inline void RegisterModelClasses() {
  RegisterBodyClasses();
  RegisterConstraintClasses();
  RegisterRopeClasses();
  RegisterSpringClasses();
  RegisterSlotClass();
  RegisterPistonClasses();
  RegisterGearClasses();
  RegisterLineClasses();
  RegisterCurvedSlotClasses();
  RegisterForceClasses();
  RegisterFieldClasses();
  BuildClassTable();
}

inline TLink* MakeTarget() {
  auto* root = new TObjectSet;
  root->Initialize();
  root->SetNumber(0);
  TLink* members[] = {new TThing, new TNamedLink, new TDrawLink};
  for (int16_t i = 0; i < 3; ++i) {
    members[i]->Initialize();
    members[i]->SetNumber(static_cast<int16_t>(i + 1));
    root->Connect(members[i]);
  }
  return root;
}

inline void FreeTarget(TLink* root) {
  while (root->GetSize() > 0) {
    TLink* object = root->LinkAt(root->GetSize());
    root->Disconnect(object);
    object->DisconnectAll();
  }
  delete root;
}

// Reads the bytes with the reader that start() initialises over the stream
// and the target, the given number of times, completing each read. The
// snapshot reader leaves the stream to its caller.
template <class Reader, class Start>
int ReadInput(const uint8_t* data, size_t size, int16_t evenStream, int times, Start start) {
  // Text styles measure their fonts through the windowing layer, headless here.
  static const bool ready = (setenv("QT_QPA_PLATFORM", "offscreen", 0), InitHandleTable(), RegisterModelClasses(), true);
  (void)ready;
  Handle bytes = NewHandle(static_cast<int32_t>(size));
  if (bytes == nullptr) return 0;
  if (size > 0) std::memcpy(*bytes, data, size);
  TLink* target = MakeTarget();
  TStream* stream = NewHandleStream(evenStream, bytes);
  auto* reader = new Reader;
  const bool ownsStream = !reader->IsSnapshotRead();
  try {
    start(*reader, stream, target);
    for (int i = 0; i < times; ++i) {
      reader->ReadAll(nullptr);
      reader->ResolveReferences(nullptr);
    }
  } catch (ZNException* failure) {
    delete failure;
  }
  reader->Free();
  if (!ownsStream) delete stream;
  FreeTarget(target);
  DisposeHandle(bytes);
  return 0;
}

}  // namespace fuzz
