/*
 * Stores a CDockState's list of bar positions in the profile and reads it back. SaveState writes
 * the count and then one section per bar, numbered from 0 in list order. LoadState clears the
 * list, reads at most 256 sections, gives missing keys defaults and drops entries that fail its
 * checks. A dropped entry leaves no gap, so the loaded list can be shorter than the stored count
 * and its positions can differ from the section numbers.
 */
#include "dock_state.h"

#include "frame_bars.h"
#include "profile.h"

namespace platform {
namespace {

std::string BarSection(const std::string& profileName, size_t n) { return profileName + "-Bar" + std::to_string(n); }

bool IsDockSide(UINT side) {
  return side == AFX_IDW_DOCKBAR_TOP || side == AFX_IDW_DOCKBAR_BOTTOM || side == AFX_IDW_DOCKBAR_LEFT ||
         side == AFX_IDW_DOCKBAR_RIGHT;
}

// A cap on the sections read, whatever the stored count says.
constexpr int kMostBars = 256;

}  // namespace

void CDockState::SaveState(const std::string& profileName) const {
  WriteProfileInt(profileName + "-Summary", "Bars", static_cast<int>(m_arrBarInfo.size()));
  for (size_t n = 0; n < m_arrBarInfo.size(); ++n) {
    const CControlBarInfo& info = m_arrBarInfo[n];
    const std::string section = BarSection(profileName, n);
    WriteProfileInt(section, "BarID", static_cast<int>(info.m_nBarID));
    WriteProfileInt(section, "Visible", info.m_bVisible ? 1 : 0);
    WriteProfileInt(section, "Floating", info.m_bFloating ? 1 : 0);
    WriteProfileInt(section, "DockBarID", static_cast<int>(info.m_nDockBarID));
    WriteProfileInt(section, "Row", info.m_nRow);
    WriteProfileInt(section, "Index", info.m_nIndex);
    WriteProfileInt(section, "XPos", info.m_pointPos.x);
    WriteProfileInt(section, "YPos", info.m_pointPos.y);
  }
}

void CDockState::LoadState(const std::string& profileName) {
  // Cleared first so that an empty or missing profile leaves an empty list.
  Clear();
  const int count = GetProfileInt(profileName + "-Summary", "Bars", 0);
  for (int n = 0; n < count && n < kMostBars; ++n) {
    const std::string section = BarSection(profileName, static_cast<size_t>(n));
    CControlBarInfo info;
    const int id = GetProfileInt(section, "BarID", 0);
    info.m_bVisible = GetProfileInt(section, "Visible", 1) != 0;
    info.m_bFloating = GetProfileInt(section, "Floating", 0) != 0;
    info.m_nDockBarID = static_cast<UINT>(GetProfileInt(section, "DockBarID", 0));
    info.m_nRow = GetProfileInt(section, "Row", -1);
    info.m_nIndex = GetProfileInt(section, "Index", -1);
    info.m_pointPos = POINT{GetProfileInt(section, "XPos", 0), GetProfileInt(section, "YPos", 0)};
    // Ids outside 1 to 0xFFFF are dropped; because the default is 0, a section without BarID is
    // dropped too.
    if (id <= 0 || id > 0xFFFF) continue;
    // A docked entry needs a known side and a row and index of 0 or more, so the default of -1
    // drops a docked entry that lacks Row or Index. A floating entry is kept whatever its side or
    // place.
    if (!info.m_bFloating && (!IsDockSide(info.m_nDockBarID) || info.m_nRow < 0 || info.m_nIndex < 0)) continue;
    info.m_nBarID = static_cast<UINT>(id);
    m_arrBarInfo.push_back(info);
  }
}

}  // namespace platform
