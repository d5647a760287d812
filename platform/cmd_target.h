#pragma once
// CCmdTarget: an object that commands are routed to. Instead of macro maps a
// target registers its handlers in its constructor: a command handler for a
// range of command numbers (and a notification code, for controls' WM_COMMAND
// notifications), an update handler that sets up the command's user-interface
// items. OnCmdMsg looks in the object's own handlers; classes with a chain
// (frame, view, document) override it to offer the command further.
#include <functional>
#include <vector>

#include "object.h"

namespace platform {

class CCmdUI;

// OnCmdMsg's codes beside a control's notification code: a command, or the
// update of its user-interface items (pExtra is then the CCmdUI).
inline constexpr int CN_COMMAND = 0, CN_UPDATE_COMMAND_UI = -1;

// Passed to OnCmdMsg to ask only whether some target has a handler: the
// handler is not called and pTarget tells who has it.
struct AFX_CMDHANDLERINFO {
  class CCmdTarget* pTarget = nullptr;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  // Offers a command (nCode CN_COMMAND or a notification code) or its update
  // (CN_UPDATE_COMMAND_UI) to this target; answers whether it was handled.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

 protected:
  // The handler gets the command's number; a later registration for the same
  // number does not replace an earlier one (the first registered answers).
  void HandleCommands(UINT first, UINT last, std::function<void(UINT)> handler, int code = CN_COMMAND);
  void HandleCommand(UINT id, std::function<void()> handler, int code = CN_COMMAND);
  void HandleUpdates(UINT first, UINT last, std::function<void(CCmdUI*)> handler);
  void HandleUpdate(UINT id, std::function<void(CCmdUI*)> handler) { HandleUpdates(id, id, std::move(handler)); }

 private:
  struct Entry {
    int code;
    UINT first, last;
    std::function<void(UINT)> command;
    std::function<void(CCmdUI*)> update;
  };
  std::vector<Entry> entries_;
};

}  // namespace platform
