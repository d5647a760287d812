#pragma once
// CDockState: where each bar of a frame sits (its side, row and place in the
// row, or its floating position) and whether it shows, kept in the profile
// under a name: section "<name>-Summary" holds the count "Bars", sections
// "<name>-Bar<n>" one bar each. Loading checks what it reads: an entry with an
// unknown side or a negative place is left out.
#include <string>
#include <vector>

#include "windef.h"

namespace platform {

struct CControlBarInfo {
  UINT m_nBarID = 0;
  BOOL m_bVisible = TRUE;
  BOOL m_bFloating = FALSE;
  UINT m_nDockBarID = 0;  // AFX_IDW_DOCKBAR_* while docked
  int m_nRow = 0;         // the row of its side, top to bottom (left to right at the sides)
  int m_nIndex = 0;       // the place in the row
  POINT m_pointPos{};     // the screen position of a floating bar
  bool operator==(const CControlBarInfo&) const = default;
};

class CDockState {
 public:
  std::vector<CControlBarInfo> m_arrBarInfo;

  void Clear() { m_arrBarInfo.clear(); }
  void SaveState(const std::string& profileName) const;
  void LoadState(const std::string& profileName);
};

}  // namespace platform
