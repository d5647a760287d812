/*
 * Forwards the grid queries of a secondary world view to its main view; a view that has no main
 * view, or is its own, enumerates no grid lines and reports unit spacing.
 */
#include "TWorldView.h"

void TWorldView::IWorldView(TShellDocument* document, TView* superView, LongPoint& location, LongPoint& size,
                            int32_t hDeterminer, int32_t vDeterminer, TWorldView* mainView) {
  fMainView = mainView;
  IHostedView(document, superView, location, size, hDeterminer, vDeterminer);
}

void TWorldView::EnumerateGrid(int16_t direction, GridLineFunction fn, void* data) {
  if (fMainView && fMainView != this) fMainView->EnumerateGrid(direction, fn, data);
}

void TWorldView::GetGridSpacing(double& major, double& second, double& third, int16_t& minorDivisions) {
  if (fMainView && fMainView != this) {
    fMainView->GetGridSpacing(major, second, third, minorDivisions);
    return;
  }
  // Without a distinct main view every spacing is 1 and there is one minor division.
  major = second = third = 1.0;
  minorDivisions = 1;
}
