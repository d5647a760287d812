// A "KMOX" block on the clipboard as another program may have left it: any
// bytes, their last four the payload length, are taken by a scrap view and
// pasted as objects into a world. Any bytes give a failure or objects,
// never a fault or a leak.
#include "ObjectSets.h"
#include "Scrap.h"
#include "TScrapView.h"
#include "platform/application.h"
#include "platform/clipboard.h"
#include "reader_fuzz.h"

namespace {

void PutRawPrivateBlock(const uint8_t* data, size_t size) {
  if (!platform::OpenClipboard(nullptr)) return;
  platform::EmptyClipboard();
  platform::SetClipboardData(platform::RegisterClipboardFormat("KMOX"), data, size);
  platform::CloseClipboard();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (setenv("QT_QPA_PLATFORM", "offscreen", 0), platform::InitApplication(0, nullptr),
                             RegisterScrapFormat(false), true);
  (void)ready;
  PutRawPrivateBlock(data, size);
  TLink* target = fuzz::MakeTarget();
  Handle pasted = NewHandle(0);
  TScrapView* view = nullptr;
  ErrorOfFailure([&] {
    auto* made = new TScrapView;
    made->IScrapView(nullptr, 0);  // frees the view when it fails
    view = made;
    if (view->GetScrapData(pasted, kScrapPrivate) > 0)
      ReadObjects(pasted, kNativeObjects, 1, target, nullptr, nullptr, nullptr)->FinishAndFree(nullptr);
  });
  delete view;
  DisposeHandle(pasted);
  fuzz::FreeTarget(target);
  return 0;
}
