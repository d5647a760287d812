// The world's own settings as its document keeps them: records 5110 (two
// menu switches), 5204 (playback and grid), 5211 (the window and its
// view), 5215 (play-only), 5408 (window placement) and 10000 (initial
// state), written and read over a plain settings record that the world holds.
#pragma once

#include <cstdint>

#include "RGBColor.h"
#include "ZN_CRect.h"

class TObjectReader;
class TObjectWriter;

inline constexpr int16_t tagUIWorldSwitches = 5110, tagUIStuff = 5204, tagUIWorldViewRelated = 5211,
                         tagUIPlayOnly = 5215, tagUIWindowPlacement = 5408, tagMacInitialState = 10000;

// Drawing speed of the world view (record 5211, item 7).
inline constexpr int16_t kForceFast = 0, kForceSlow = 1, kAutoSpeed = 2;

// The window's placement as the platform's WINDOWPLACEMENT holds it.
struct WorldPlacement {
  int16_t length = 44;
  int16_t flags = 0;
  int16_t showCommand = 0;
  ZN_CPoint minimised{0, 0};
  ZN_CPoint maximised{0, 0};
  ZN_CRect normal{};
};

// The sizes of the window frame that record 5211 takes off the normal rectangle.
struct WindowFrameMetrics {
  int16_t frameWidth = 0, frameHeight = 0, captionHeight = 0;
};

struct WorldSettings {
  // 5110
  bool switch1089 = false, switch1026 = false;
  // 5204
  int16_t frameSkip = 1;
  int16_t stopBehaviour = 0;  // "st b"
  bool saveViewPosition = true;  // "svvP"
  bool gridSnap = true;  // the switch of command 1110
  bool secondGrid = true;
  double fixedGridSpacing = 1.0;
  bool switchA = true, switchB = true, switchC = true;
  bool wrTH1 = true, wrTH2 = true;
  RGBColor background{0xFFFF, 0xFFFF, 0xFFFF};
  bool back = false;
  bool doubleBuffered = true;  // "dblP" (off: "dblS")
  // 5211
  ZN_CPoint contentSize{-1, -1};  // h width, v height
  ZN_CPoint topLeft{-1, -1};
  bool scrollBars = true;  // "scro"
  bool inlineEditing = true;  // "inln"
  bool frameIndicator = true;  // "indi"
  bool helpRibbon = true;  // "hlpR"
  bool gridShown = false;  // "grid"
  bool rulers = false;  // "rule"
  bool coordinates = true;  // "coor"
  int16_t drawingSpeed = kAutoSpeed;
  // 5215
  bool playOnly = false, playOnlySecond = false;
  bool savingPlayOnly = false;  // while saved with the play-only choice: written as 3
  // 5408
  bool hasWindow = false;
  WorldPlacement placement;
  // 10000
  bool initialState = false;
};

// Writes the record of the tag; answers false for a tag that is not one of these.
bool WriteWorldRecord(int16_t tag, const WorldSettings& settings, const WindowFrameMetrics& metrics,
                      TObjectWriter& writer);
// Reads the record of the tag; a damaged record fails (-25002) and leaves the
// settings as they were. Answers false for a tag that is not one of these.
bool ReadWorldRecord(int16_t tag, WorldSettings& settings, TObjectReader& reader);

class TEngine;
// The frame step of the world's engine; 1.0 without one.
double WorldFrameStep(TEngine* engine);
// The world's "back" setting.
inline int16_t WorldBackOption(const WorldSettings& settings) { return settings.back ? 1 : 0; }
