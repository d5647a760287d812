// The script server of the main frame: service "QL", topic "VODidar". Other
// programs of the user send script text as execute transactions; the pieces
// are gathered into one script (between "$qlstart$" and "$qlend$", any case,
// or a single piece of plain statements wrapped into its own Sub Main) and run
// through the script manager. Disconnects of the program's own client
// conversations become command 1138.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "TObject.h"
#include "platform/dde.h"

class TObjectList;

// One confirmed server conversation; disconnects it when it goes.
class TDdeConversation : public TObject {
public:
  explicit TDdeConversation(platform::HCONV conversation) : fConversation(conversation) {}
  ~TDdeConversation() override;
  bool Matches(platform::HCONV conversation) const { return fConversation == conversation; }

private:
  platform::HCONV fConversation;
};

class TDdeScriptServer {
public:
  static constexpr size_t kBufferSize = 65435;
  // The longest script text the buffer holds (its terminator takes the last byte).
  static constexpr size_t kMaxScript = kBufferSize - 1;
  static constexpr int16_t kStartFailed = -1721, kDdeError = -1708, kBadScriptText = -25204, kNoMemory = -108;
  static constexpr int16_t kClientDisconnected = 1138;

  TDdeScriptServer() = default;
  ~TDdeScriptServer();
  TDdeScriptServer(const TDdeScriptServer&) = delete;
  TDdeScriptServer& operator=(const TDdeScriptServer&) = delete;

  void StartDdeServer();
  void StopDdeServer();
  bool Started() const { return fStarted; }
  // The instance left for the application to release at exit (0: none).
  platform::DWORD TakeInstance();

  // Adds a received piece; true when a complete script is in the buffer. The
  // size becomes the length of the buffer's text plus 1. LastPieceRefused
  // tells whether the piece was refused (reported with -25204).
  bool CollectScriptText(const char* text, int32_t& size);
  bool LastPieceRefused() const { return fRefused; }
  const std::string& ScriptText() const { return fBuffer; }

  platform::HDDEDATA Callback(platform::UINT type, platform::UINT format, platform::HCONV conversation,
                              platform::HSZ hsz1, platform::HSZ hsz2, platform::HDDEDATA data);
  bool IsServiceAndTopic(platform::HSZ service, platform::HSZ topic) const;
  platform::HDDEDATA AnswerWildConnect(platform::HSZ topic, platform::HSZ service, platform::UINT format) const;
  void AddConversation(platform::HCONV conversation);
  bool RemoveConversation(platform::HCONV conversation);

private:
  platform::HDDEDATA Execute(platform::HDDEDATA data);
  bool Collect(const char* text, int32_t size);
  bool Refuse();
  bool Fits(size_t added) const { return fBuffer.size() + added < kMaxScript; }

  platform::DWORD fInstance = 0;
  bool fStarted = false;
  platform::HSZ fService = nullptr;
  platform::HSZ fTopic = nullptr;
  std::string fBuffer;
  bool fRefused = false;
  bool fRunning = false;
  TObjectList* fConversations = nullptr;
};

// The client conversation whose disconnect command 1138 is being made for.
platform::HCONV DisconnectedConversation();
