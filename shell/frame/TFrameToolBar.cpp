#include "TFrameToolBar.h"

using namespace platform;

int TFrameToolBar::OnToolHitTest(POINT point, TOOLINFO* info) const {
  const int hit = CToolBar::OnToolHitTest(point, info);
  if (info) info->uFlags |= TTF_ALWAYSTIP;
  return hit;
}
