// Start-up registration of the model's trackers: the factories that bodies,
// points, polygons, lines, curved slots and constraints call to make their
// creation and resize trackers; the world window calls it once at start-up. The world
// hands in how to find the view that tracks the mouse over a model root.
//
// Arguments of the factories: the command number; a, the track mode (for a
// resize tracker, the corner index 0 to 3); b and c, the packed point and
// the tick of the press that starts a resize tracker.
#pragma once

class TModelRoot;
class TTrackerView;

using TrackerViewOfWorld = TTrackerView* (*)(TModelRoot* world);

// Registers the factories (a null function unregisters them).
void RegisterModelTrackers(TrackerViewOfWorld viewOfWorld);
