/*
 * Serves script text over DDE. StartDdeServer initializes the instance, creates and registers the
 * name handles, and points gServer at this object so that the static ServerCallback reaches
 * Callback; StopDdeServer undoes all of this except the instance. Callback accepts connects only
 * for its own service and topic and keeps confirmed conversations in a list. It passes execute
 * data to Execute, which adds it through CollectScriptText and Collect and runs the buffer once a
 * piece completes it.
 */
#include "TDdeScriptServer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "TMacApplication.h"
#include "TObjectList.h"
#include "ZNException.h"

namespace {

constexpr const char* kService = "QL";
constexpr const char* kTopic = "VODidar";
constexpr const char* kStartMarker = "$qlstart$";
constexpr const char* kEndMarker = "$qlend$";
constexpr const char* kBreak = "\n";

TDdeScriptServer* gServer = nullptr;
// This is non-null only while the command for the disconnect of a conversation that is not in the
// list is being made and posted.
platform::HCONV gDisconnected = nullptr;

platform::HDDEDATA ServerCallback(platform::UINT type, platform::UINT format, platform::HCONV conversation,
                                  platform::HSZ hsz1, platform::HSZ hsz2, platform::HDDEDATA data, uintptr_t,
                                  uintptr_t) {
  return gServer ? gServer->Callback(type, format, conversation, hsz1, hsz2, data) : nullptr;
}

void Report(int16_t error, int32_t message = 0) {
  if (TMacApplication* application = GetMacApplication()) application->ShowError(error, message);
}

platform::HDDEDATA Answer(platform::UINT value) {
  // Small results such as 1 or DDE_FACK are answered by passing the number in the handle's place.
  return reinterpret_cast<platform::HDDEDATA>(static_cast<uintptr_t>(value));
}

}  // namespace

platform::HCONV DisconnectedConversation() { return gDisconnected; }

TDdeConversation::~TDdeConversation() {
  if (fConversation) DdeDisconnect(fConversation);
  fConversation = nullptr;
}

TDdeScriptServer::~TDdeScriptServer() {
  StopDdeServer();
  if (fInstance) platform::DdeUninitialize(TakeInstance());
}

void TDdeScriptServer::StartDdeServer() {
  fInstance = 0;
  fConversations = NewEmptyObjectList();
  fBuffer.clear();
  gServer = this;
  // The handler frees whatever string handles and list were made, so a partial start leaves
  // nothing registered, and then reports kStartFailed.
  try {
    if (platform::DdeInitialize(&fInstance, ServerCallback, platform::CBF_FAIL_ADVISES, 0) != platform::DMLERR_NO_ERROR)
      Failure(kStartFailed, 0);
    fStarted = true;
    fService = platform::DdeCreateStringHandle(fInstance, kService, platform::CP_WINANSI);
    FailNIL(fService);
    fTopic = platform::DdeCreateStringHandle(fInstance, kTopic, platform::CP_WINANSI);
    FailNIL(fTopic);
    if (!DdeNameService(fInstance, fService, nullptr, platform::DNS_REGISTER)) Failure(kStartFailed, 0);
  } catch (ZNException* failure) {
    delete failure;
    DdeFreeStringHandle(fInstance, fService);
    DdeFreeStringHandle(fInstance, fTopic);
    fService = fTopic = nullptr;
    fConversations = FreeObjectList(fConversations);
    fStarted = false;
    Report(kStartFailed);
  }
}

void TDdeScriptServer::StopDdeServer() {
  fBuffer.clear();
  fConversations = FreeObjectList(fConversations);
  // The name handles exist only after a start that succeeded, so only then are they unregistered
  // and freed.
  if (fStarted) {
    DdeNameService(fInstance, fService, nullptr, platform::DNS_UNREGISTER);
    DdeFreeStringHandle(fInstance, fService);
    DdeFreeStringHandle(fInstance, fTopic);
    fService = fTopic = nullptr;
    fStarted = false;
  }
  if (gServer == this) gServer = nullptr;
}

platform::DWORD TDdeScriptServer::TakeInstance() {
  const platform::DWORD instance = fInstance;
  fInstance = 0;
  return instance;
}

platform::HDDEDATA TDdeScriptServer::Callback(platform::UINT type, platform::UINT format, platform::HCONV conversation,
                                              platform::HSZ hsz1, platform::HSZ hsz2, platform::HDDEDATA data) {
  switch (type) {
    // For a connect, the topic arrives in the first handle and the service in the second, hence
    // the swapped order.
    case platform::XTYP_CONNECT: return Answer(IsServiceAndTopic(hsz2, hsz1) ? 1 : 0);
    case platform::XTYP_WILDCONNECT: return AnswerWildConnect(hsz1, hsz2, format);
    case platform::XTYP_CONNECT_CONFIRM: AddConversation(conversation); return nullptr;
    case platform::XTYP_DISCONNECT:
      // The handle can be read through DisconnectedConversation only while the command is made and
      // posted.
      if (!RemoveConversation(conversation)) {
        gDisconnected = conversation;
        if (TMacApplication* application = GetMacApplication())
          application->PostCommand(application->MakeCommandForId(kClientDisconnected));
        gDisconnected = nullptr;
      }
      return nullptr;
    case platform::XTYP_ERROR: Report(kDdeError); return nullptr;
    case platform::XTYP_EXECUTE: return Execute(data);
    default: return nullptr;
  }
}

bool TDdeScriptServer::IsServiceAndTopic(platform::HSZ service, platform::HSZ topic) const {
  return fService && fTopic && DdeCmpStringHandles(service, fService) == 0 && DdeCmpStringHandles(topic, fTopic) == 0;
}

// Answered whatever names the request carries: the one pair and a null pair.
platform::HDDEDATA TDdeScriptServer::AnswerWildConnect(platform::HSZ, platform::HSZ, platform::UINT format) const {
  const platform::HSZPAIR pairs[2] = {{fService, fTopic}, {nullptr, nullptr}};
  return platform::DdeCreateDataHandle(fInstance, pairs, sizeof pairs, 0, nullptr, format, 0);
}

void TDdeScriptServer::AddConversation(platform::HCONV conversation) {
  if (fConversations) fConversations->InsertLast(new TDdeConversation(conversation));
}

bool TDdeScriptServer::RemoveConversation(platform::HCONV conversation) {
  if (!fConversations) return false;
  // Finds the first conversation whose handle matches; deleting it runs its destructor, which
  // disconnects it.
  TObject* record = fConversations->FirstThatDo(
      [&](TObject* entry) { return static_cast<TDdeConversation*>(entry)->Matches(conversation); });
  if (!record) return false;
  fConversations->Delete(record);
  delete record;
  return true;
}

platform::HDDEDATA TDdeScriptServer::Execute(platform::HDDEDATA data) {
  // A script that runs pumps messages: a further execute meanwhile is refused.
  if (!data || fRunning) return nullptr;
  // The first DdeGetData call, with no buffer, returns the size; the second copies the data into a
  // string of that size.
  std::string copy(DdeGetData(data, nullptr, 0, 0), '\0');
  DdeGetData(data, copy.data(), static_cast<platform::DWORD>(copy.size()), 0);
  auto size = static_cast<int32_t>(copy.size());
  const bool complete = CollectScriptText(copy.c_str(), size);
  // A refused piece gets no acknowledgement. An incomplete script is acknowledged while it waits
  // for more pieces, and so is a complete one when no script manager exists.
  if (fRefused) return nullptr;
  TScriptManagerBase* scripts = nullptr;
  if (TMacApplication* application = GetMacApplication()) scripts = application->GetScriptManager();
  if (!complete || !scripts) return Answer(platform::DDE_FACK);
  // The script leaves the buffer before it runs, so pieces that come during the run are not lost with it.
  const std::string script = std::move(fBuffer);
  // A moved-from string is valid but its contents are unspecified, so it is cleared explicitly.
  fBuffer.clear();
  fRunning = true;
  int16_t status = 0;
  try {
    status = scripts->RunScriptText(script.c_str(), static_cast<int32_t>(script.size()));
  } catch (ZNException* failure) {
    fRunning = false;
    Report(failure->fError, failure->fMessage);
    delete failure;
    return nullptr;
  }
  fRunning = false;
  return Answer(status == 0 ? platform::DDE_FACK : 0);
}

bool TDdeScriptServer::Refuse() {
  Report(kBadScriptText);
  fRefused = true;
  return false;
}

bool TDdeScriptServer::CollectScriptText(const char* text, int32_t& size) {
  fRefused = false;
  const bool complete = Collect(text, size);
  // The reported size counts a terminator: a buffer of 10 characters gives 11.
  size = static_cast<int32_t>(fBuffer.size() + 1);
  return complete;
}

bool TDdeScriptServer::Collect(const char* text, int32_t size) {
  // Reads at most size bytes and stops at the first NUL; a negative size reads nothing.
  const size_t length = text ? strnlen(text, static_cast<size_t>(std::max(size, 0))) : 0;
  const std::string piece(text ? text : "", length);
  std::string lower(piece);
  // Markers are found in a lower-cased copy while the text is cut from the original piece, so
  // scripts keep their case.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const size_t start = lower.find(kStartMarker);
  const size_t end = lower.find(kEndMarker);
  const bool hasStart = start != std::string::npos, hasEnd = end != std::string::npos;
  const size_t afterStart = hasStart ? start + std::strlen(kStartMarker) : 0;

  std::string added;
  bool complete = false;
  // An empty buffer starts a script. A start and an end together give the text between them, and a
  // start alone begins a script of several pieces. An end alone is refused, and with neither
  // marker the piece is wrapped as a one-piece Sub Main.
  if (fBuffer.empty()) {
    if (hasStart && hasEnd) {
      if (end < afterStart) return Refuse();
      added = piece.substr(afterStart, end - afterStart) + kBreak;
      complete = true;
    } else if (hasStart) {
      added = piece.substr(afterStart) + kBreak;
    } else if (hasEnd) {
      return Refuse();
    } else {
      added = std::string("Sub Main()") + kBreak + piece + kBreak + "End Sub" + kBreak;
      complete = true;
    }
  } else if (hasStart) {
    return Refuse();
  } else if (hasEnd) {
    added = kBreak + piece.substr(0, end) + kBreak;
    complete = true;
  } else {
    added = kBreak + piece + kBreak;
  }
  // Example: a buffer of 65400 bytes plus a piece of 40 bytes reaches 65440, which is not below
  // 65434, so the piece is refused and the buffer is kept.
  if (!Fits(added.size())) return Refuse();
  fBuffer += added;
  return complete;
}
