/*
 * Places a template's objects and hands a data handle to the new main object. The tracker owns the
 * handle from initialisation until HandDataToMainObject passes it on, and the destructor disposes
 * whatever it still holds. The picture and paste trackers run the base change first, which can
 * fail on low memory, then hand the data over; the paste tracker also finishes configuring under a
 * wait cursor.
 */
#include "TPlaceDataTracker.h"

#include "TApplicationServices.h"
#include "TLink.h"
#include "ZNException.h"

TPlaceDataTracker::~TPlaceDataTracker() { fData = DisposeIfHandle(fData); }

void TPlaceDataTracker::IPlaceDataTracker(int16_t command, TTrackerView* view, Handle data) {
  fData = data;
  ITemplateTracker(command, view, nullptr);
}

// Inside the change rather than after it, so that a failure here rolls the
// placement back through the undo snapshot.
void TPlaceDataTracker::DoChange() {
  TTemplateTracker::DoChange();
  if (ServiceMemoryIsLow()) Failure(-108, 0);
}

TConfigurableObject* TPlaceDataTracker::HandDataToMainObject() {
  auto* object = dynamic_cast<TConfigurableObject*>(GetNewObject());
  FailNIL(object);
  object->ConfigureWithData(fData);
  // Cleared only after ConfigureWithData returns: on a failure the tracker keeps the handle and
  // its destructor disposes it, and on success the destructor leaves alone what the object now
  // owns.
  fData = nullptr;
  return object;
}

void TPlacePictureTracker::IPlacePictureTracker(TTrackerView* view, Handle picture) {
  IPlaceDataTracker(kPlacePictureCommand, view, picture);
}

void TPlacePictureTracker::DoChange() {
  TPlaceDataTracker::DoChange();
  HandDataToMainObject();
}

void TPasteObjectsTracker::IPasteObjectsTracker(TTrackerView* view, Handle data) {
  IPlaceDataTracker(kPasteObjectsCommand, view, data);
}

void TPasteObjectsTracker::DoChange() {
  WaitCursorScope wait;
  TPlaceDataTracker::DoChange();
  HandDataToMainObject()->FinishConfigure();
}
