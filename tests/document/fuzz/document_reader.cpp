// Whole documents as the application opens them: any bytes are read as a
// set of objects (big-endian when they start as the binary form does, else
// text) into a world root that also reads the recorded run. Any bytes give
// a failure or a document, never a fault or a leak.
#include "../BlockHistory.h"
#include "ObjectSets.h"
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (setenv("QT_QPA_PLATFORM", "offscreen", 0), InitHandleTable(), true);
  (void)ready;
  Handle bytes = NewHandle(static_cast<int32_t>(size));
  if (bytes == nullptr) return 0;
  if (size > 0) std::memcpy(*bytes, data, size);
  auto* root = new RecordingRoot;
  root->Initialize();
  root->SetNumber(0);
  const int16_t kind = size >= 4 && std::memcmp(data, "FzzX", 4) == 0 ? kBigEndianObjects : kTextObjects;
  ErrorOfFailure([&] { ReadObjects(bytes, kind, 2, root, nullptr, nullptr, nullptr)->FinishAndFree(nullptr); });
  fuzz::FreeTarget(root);
  DisposeHandle(bytes);
  return 0;
}
