// Start-up registration of the trackers that drag out two-point
// constraints: linear kinds get the linear tracker, rotational kinds the
// pivot's. The world hands in how to find the view over a model root.
#pragma once

#include "RegisterModelTrackers.h"

// Registers the factory (a null function unregisters it).
void RegisterConstraintTrackers(TrackerViewOfWorld viewOfWorld);
