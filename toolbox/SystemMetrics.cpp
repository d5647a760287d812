/*
 * Copies the platform's system metrics into the static fields of SystemMetrics. Load walks a table
 * that pairs each field with its metric index and stores the answer of GetSystemMetrics through a
 * reference. Refresh reloads everything before applying its flag, so the zeroing for flag 1 always
 * follows a fresh read.
 */
#include "SystemMetrics.h"

#include "platform/window.h"

using namespace platform;

void SystemMetrics::Load() {
  struct Field {
    int32_t& value;
    int index;
  };
  // Each entry binds a reference to one static field, so a new metric needs both a field in the
  // header and a row here.
  const Field fields[] = {
      {cxBorder, SM_CXBORDER},           {cyBorder, SM_CYBORDER},
      {cyCaption, SM_CYCAPTION},         {cxCursor, SM_CXCURSOR},
      {cyCursor, SM_CYCURSOR},           {cxDoubleClick, SM_CXDOUBLECLK},
      {cyDoubleClick, SM_CYDOUBLECLK},   {cxDlgFrame, SM_CXDLGFRAME},
      {cyDlgFrame, SM_CYDLGFRAME},       {cxFrame, SM_CXFRAME},
      {cyFrame, SM_CYFRAME},             {cxFullScreen, SM_CXFULLSCREEN},
      {cyFullScreen, SM_CYFULLSCREEN},   {cxIcon, SM_CXICON},
      {cyIcon, SM_CYICON},               {cxIconSpacing, SM_CXICONSPACING},
      {cyIconSpacing, SM_CYICONSPACING}, {cyKanjiWindow, SM_CYKANJIWINDOW},
      {cyMenu, SM_CYMENU},               {cxMin, SM_CXMIN},
      {cyMin, SM_CYMIN},                 {cxMinTrack, SM_CXMINTRACK},
      {cyMinTrack, SM_CYMINTRACK},       {cxScreen, SM_CXSCREEN},
      {cyScreen, SM_CYSCREEN},           {cxVScroll, SM_CXVSCROLL},
      {cyHScroll, SM_CYHSCROLL},         {cyVScroll, SM_CYVSCROLL},
      {cxHScroll, SM_CXHSCROLL},         {cxSize, SM_CXSIZE},
      {cySize, SM_CYSIZE},               {cyVThumb, SM_CYVTHUMB},
      {cxHThumb, SM_CXHTHUMB},           {dbcsEnabled, SM_DBCSENABLED},
      {debug, SM_DEBUG},                 {menuDropAlignment, SM_MENUDROPALIGNMENT},
      {mousePresent, SM_MOUSEPRESENT},   {penWindows, SM_PENWINDOWS},
      {swapButton, SM_SWAPBUTTON},
  };
  for (const Field& f : fields) f.value = GetSystemMetrics(f.index);
}

void SystemMetrics::Refresh(int16_t flag) {
  Load();
  // Any flag other than 1 leaves the fresh values as they were read.
  if (flag != 1) return;
  cyCaption = 0;
  cxSize = 0;
  cySize = 0;
}
