/*
 * Keeps one process-wide pointer to the registered owner services and routes window restores and
 * document titles through it, doing nothing or answering an empty title while none is registered.
 */
#include "TOwnerServices.h"

#include "platform/window.h"

namespace {
TOwnerServices* gServices = nullptr;
}

void SetOwnerServices(TOwnerServices* services) { gServices = services; }
TOwnerServices* GetOwnerServices() { return gServices; }

void RestoreWindowOf(TObject* owner) {
  if (!owner || !gServices) return;
  if (platform::HWND window = gServices->WindowOfOwner(owner)) platform::ShowWindow(window, platform::SW_RESTORE);
}

Str255 OwnerNameString(TObject* object) { return object && gServices ? gServices->OwnerDocumentTitle(object) : Str255(); }
