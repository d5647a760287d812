// Scripted mouse steps for the tracker tests, over the view double whose
// pixel is a hundredth of a world unit (y downward on the screen).
#pragma once

#include <cmath>
#include <vector>

#include "TCommand.h"
#include "Vector2D.h"

// The mouse point of a world point.
inline LongPoint MouseAt(Vector2D p) {
  return {static_cast<int32_t>(std::lround(p.x * 100)), static_cast<int32_t>(std::lround(-p.y * 100))};
}

// The press at the first point, moves through the others, the release at the last.
inline void Drag(TCommand* tracker, const std::vector<Vector2D>& points) {
  LongPoint anchor = MouseAt(points.front()), previous = anchor;
  for (size_t i = 0; i < points.size(); ++i) {
    const int16_t phase = i == 0 ? TCommand::kTrackPress : i + 1 == points.size() ? TCommand::kTrackRelease
                                                                                   : TCommand::kTrackMove;
    LongPoint next = MouseAt(points[i]);
    const bool moved = !(next == previous);
    tracker->TrackConstrain(anchor, previous, next);
    tracker->TrackMouse(phase, anchor, previous, next, moved);
    tracker->TrackFeedback(anchor, next, true, moved);
    previous = next;
  }
}
