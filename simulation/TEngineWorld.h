// What a document's engine binding asks of its world: the model's extent for
// the automatic settings, the preparation of a model edit and the settings
// dialog. The world controller implements it and hands itself to its
// TEngine when the engine joins the world.
#pragma once

#include <cstdint>

class TCommand;
class TLink;

struct WorldExtent {
  double size = 0.0;  // the larger side of the model's bounding rectangle
  int32_t count = 0;  // bodies, not counting the ground
  double speed = 0.0;  // the largest initial velocity component of any body
  double largestMass = 0.0;
  double smallestMass = 0.0;
};

class TEngineWorld {
public:
  virtual WorldExtent GetWorldExtent() = 0;
  // May ask the user to discard the recorded frames; fails silently on a cancel.
  virtual void PrepareModelEdit() = 0;
  // The command that shows the dialog editing the object's properties.
  virtual TCommand* NewSelectionDialogCommand(int16_t dialog, TLink* object) = 0;

protected:
  ~TEngineWorld() = default;
};
