// The main frame's tool bar: its tips show even while the frame is inactive.
#pragma once

#include "platform/tool_bar.h"

class TFrameToolBar : public platform::CToolBar {
public:
  int OnToolHitTest(platform::POINT point, platform::TOOLINFO* info) const override;
};
