// What the base layer asks of the windows and documents about an object:
// the window toolkit and the documents answer through an implementation that
// the application registers. With none registered, the calls below do nothing
// and answer empty strings.
#pragma once

#include "PString.h"
#include "platform/windef.h"

class TObject;

class TOwnerServices {
public:
  virtual ~TOwnerServices() = default;
  // The window of the view that the object (a window's owner) has, or null.
  virtual platform::HWND WindowOfOwner(TObject* owner) = 0;
  // The title of the document that the object's owner is; empty when it is none.
  virtual Str255 OwnerDocumentTitle(TObject* object) = 0;
};

// Registers the services (null removes them); the caller keeps ownership.
void SetOwnerServices(TOwnerServices* services);
TOwnerServices* GetOwnerServices();

// Restores the window of the object's view (shown as "restore"); nothing for null.
void RestoreWindowOf(TObject* owner);
// The title of the document that the object's owner is.
Str255 OwnerNameString(TObject* object);
