// The system's metrics as the window code reads them: one static record,
// filled from the platform at start-up.
#pragma once

#include <cstdint>

struct SystemMetrics {
  static void Load();
  // Reads the metrics again; with flag 1 the caption and size-box values
  // become 0 (windows drawn without them).
  static void Refresh(int16_t flag);

  static inline int32_t cxBorder = 0, cyBorder = 0, cyCaption = 0, cxCursor = 0, cyCursor = 0, cxDoubleClick = 0,
                        cyDoubleClick = 0, cxDlgFrame = 0, cyDlgFrame = 0, cxFrame = 0, cyFrame = 0,
                        cxFullScreen = 0, cyFullScreen = 0, cxIcon = 0, cyIcon = 0, cxIconSpacing = 0,
                        cyIconSpacing = 0, cyKanjiWindow = 0, cyMenu = 0, cxMin = 0, cyMin = 0, cxMinTrack = 0,
                        cyMinTrack = 0, cxScreen = 0, cyScreen = 0, cxVScroll = 0, cyHScroll = 0, cyVScroll = 0,
                        cxHScroll = 0, cxSize = 0, cySize = 0, cyVThumb = 0, cxHThumb = 0, dbcsEnabled = 0,
                        debug = 0, menuDropAlignment = 0, mousePresent = 0, penWindows = 0, swapButton = 0;
};
