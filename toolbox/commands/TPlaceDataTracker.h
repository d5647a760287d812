// Trackers that place the objects of a template and hand them data: imported
// pictures and pasted objects. The data handles come from the clipboard and
// from imported files; the new main object receives them as untrusted bytes.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "TGroupTracker.h"

// What the placing commands need of the new main object (a gadget).
class TConfigurableObject {
public:
  virtual ~TConfigurableObject() = default;
  // Configures the object with a data handle; it owns the handle once this
  // returns, and a failure leaves it with the caller.
  virtual void ConfigureWithData(Handle data) = 0;
  // The follow-up after configuring.
  virtual void FinishConfigure() = 0;
};

inline constexpr int16_t kPasteObjectsCommand = 2010, kPlacePictureCommand = 2011;

class TPlaceDataTracker : public TTemplateTracker {
  ZN_CLASS_ID(TTemplateTracker, 455)

public:
  TPlaceDataTracker() = default;
  ~TPlaceDataTracker() override;

  // The objects come from the template resource of the command's number.
  // The tracker owns the handle from here on, also when this fails.
  void IPlaceDataTracker(int16_t command, TTrackerView* view, Handle data);
  // Fails with -108 when memory is low, before the placement is complete.
  void DoChange() override;

  Handle fData = nullptr;

protected:
  // Configures the main object with the data handle, which it then owns.
  TConfigurableObject* HandDataToMainObject();
};

class TPlacePictureTracker : public TPlaceDataTracker {
  ZN_CLASS_ID(TPlaceDataTracker, 456)

public:
  void IPlacePictureTracker(TTrackerView* view, Handle picture);
  void DoChange() override;
};

class TPasteObjectsTracker : public TPlaceDataTracker {
  ZN_CLASS_ID(TPlaceDataTracker, 457)

public:
  void IPasteObjectsTracker(TTrackerView* view, Handle data);
  void DoChange() override;
};
