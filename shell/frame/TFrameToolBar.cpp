/*
 * Adds the always-tip flag to any tool info the base hit test fills.
 */
#include "TFrameToolBar.h"

int TFrameToolBar::OnToolHitTest(platform::POINT point, platform::TOOLINFO* info) const {
  const int hit = CToolBar::OnToolHitTest(point, info);
  if (info) info->uFlags |= platform::TTF_ALWAYSTIP;
  return hit;
}
