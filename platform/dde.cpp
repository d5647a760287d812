/*
 * Carries DDE-style conversations between programs of the same user over Unix stream sockets kept
 * in a per-user folder. A server instance registers a service with DdeNameService, which binds a
 * socket named after the lower-cased service; Qt socket notifiers accept connections and read
 * frames, and each frame is answered by calling the instance's callback (connect, confirm, wild
 * connect, execute, disconnect). Clients use DdeConnect and DdeClientTransaction, which block on
 * each reply with a timeout, and DdeWildConnect, which asks one service or every socket in the
 * folder. A frame is a four-byte little-endian length, a kind byte and a body. Instance and
 * conversation tables are shared under one recursive mutex.
 */
#include "dde.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <memory>
#include <set>

#include "application.h"

namespace platform {

// What an HSZ points to: DdeCreateStringHandle allocates one per call and DdeFreeStringHandle
// deletes it, so equal texts get different handles and are compared with DdeCmpStringHandles.
struct DdeString {
  std::string text;
};

// What an HDDEDATA points to; DdeCreateDataHandle allocates it and DdeFreeDataHandle deletes it.
struct DdeData {
  std::vector<char> bytes;
};

namespace {

struct Instance;

// Frames are read whole: a kind byte and its body.
struct Frame {
  DdeFrame kind;
  std::string body;
};

// Loops until every byte is sent, retrying on EINTR; MSG_NOSIGNAL makes a closed peer a failed
// send instead of SIGPIPE. An error or a zero-byte send gives false.
bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The length counts the kind byte plus the body: body "ab" gives length 3, written as 03 00 00 00,
// then the kind, then 'a','b'. Oversized bodies are refused before anything is written.
bool SendFrame(int fd, DdeFrame kind, const std::string& body) {
  if (body.size() + 1 > kDdeMaxFrame) return false;
  const uint32_t length = static_cast<uint32_t>(body.size() + 1);
  std::string frame(4, '\0');
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  frame.push_back(static_cast<char>(kind));
  frame += body;
  return WriteAll(fd, frame.data(), frame.size());
}

using Decoded = DdeDecode;

Decoded DecodeFrame(std::string& buffer, Frame& frame) { return DdeDecodeFrame(buffer, frame.kind, frame.body); }

// Waits for one whole frame (client side); false on timeout, close or a bad frame.
bool ReadFrame(int fd, Frame& frame, int timeoutMs) {
  std::string buffer;
  for (;;) {
    switch (DecodeFrame(buffer, frame)) {
      case Decoded::kFrame: return true;
      case Decoded::kBad: return false;
      case Decoded::kNeedMore: break;
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

// Two NUL-ended names.
std::string NamePair(const std::string& a, const std::string& b) { return a + '\0' + b + '\0'; }

// Appends each NUL-ended name to `names` without clearing it: "a\0\0" gives "a" and "". An empty
// body gives no names and true; a tail without a NUL makes it false.
bool SplitNames(const std::string& body, std::vector<std::string>& names) {
  size_t start = 0;
  while (start < body.size()) {
    const size_t end = body.find('\0', start);
    if (end == std::string::npos) return false;
    names.push_back(body.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

// Only 1 to 64 ASCII letters and digits, so a name cannot hold '/' or '.'. The socket then stays
// inside the folder, and the "." and ".." entries are skipped when DdeWildConnect lists the
// folder.
bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c)) return false;
  return true;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Fails when the folder is unusable (empty), the name is not plain, or the path does not fit
// sun_path. The copy includes the terminating NUL.
bool SocketAddress(const std::string& service, sockaddr_un& address) {
  const std::string folder = DdeSocketFolder();
  if (folder.empty() || !PlainName(service)) return false;
  // Service names compare without regard to case: the socket takes the lower-case form.
  std::string name = service;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string path = folder + name;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A connected client socket to the service's server, checked to be the user's.
int ConnectService(const std::string& service) {
  sockaddr_un address;
  if (!SocketAddress(service, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !DdePeerIsUser(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The bound socket of one registered service; the path is kept so StopListening can unlink it.
struct Listener {
  std::string service;
  std::string path;
  int fd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
};

// One DdeInitialize registration. Listeners are keyed by the service text exactly as given. The
// socket uses the lower-case form, so a second name that differs only in case finds the first
// socket answering and fails to register.
struct Instance {
  DWORD id = 0;
  PFNCALLBACK callback = nullptr;
  DWORD flags = 0;
  UINT lastError = DMLERR_NO_ERROR;
  std::map<std::string, std::unique_ptr<Listener>> listeners;
};

// gConversations validates HCONV handles before use. Ids start at 1, so 0 is never an instance.
std::map<DWORD, std::unique_ptr<Instance>> gInstances;
std::set<DdeConversation*> gConversations;
DWORD gNextInstance = 1;
// A client may run on another thread than a server of the same process: the
// tables are shared, the sockets are not.
std::recursive_mutex gTables;
using TablesLock = std::lock_guard<std::recursive_mutex>;

// Null for any unknown id, 0 included.
Instance* FindInstance(DWORD id) {
  TablesLock lock(gTables);
  auto it = gInstances.find(id);
  return it == gInstances.end() ? nullptr : it->second.get();
}

}  // namespace

// inCallback counts the callbacks and frame answers running on this record, and closing marks a
// close asked for meanwhile. Freeing waits until both are done. Only server records have a
// notifier; client records are read with blocking waits.
struct DdeConversation {
  int fd = -1;
  DWORD instance = 0;
  bool server = false;
  bool connected = false;
  int inCallback = 0;
  bool closing = false;
  std::string service, topic;
  std::string buffer;
  std::unique_ptr<QSocketNotifier> notifier;
};

namespace {

// A freed or foreign handle is not in the table, so callers return FALSE or null for it.
bool IsConversation(DdeConversation* conversation) {
  TablesLock lock(gTables);
  return gConversations.count(conversation) != 0;
}

void AddConversationRecord(DdeConversation* conversation) {
  TablesLock lock(gTables);
  gConversations.insert(conversation);
}

// Removed from the table first so the handle stops validating; the notifier goes before the
// descriptor is closed.
void FreeConversation(DdeConversation* conversation) {
  {
    TablesLock lock(gTables);
    gConversations.erase(conversation);
  }
  conversation->notifier.reset();
  if (conversation->fd >= 0) ::close(conversation->fd);
  delete conversation;
}

// Always passes CF_TEXT and the conversation as the HCONV. inCallback is raised around the call
// and restored even when the callback throws, so a disconnect made from inside the callback defers
// the freeing. An instance without a callback answers null, which refuses every connect.
HDDEDATA CallBack(DdeConversation* conversation, UINT type, HSZ hsz1, HSZ hsz2, HDDEDATA data) {
  Instance* instance = FindInstance(conversation->instance);
  if (!instance || !instance->callback) return nullptr;
  ++conversation->inCallback;
  HDDEDATA answer = nullptr;
  try {
    answer = instance->callback(type, CF_TEXT, conversation, hsz1, hsz2, data, 0, 0);
  } catch (...) {
    --conversation->inCallback;
    throw;
  }
  --conversation->inCallback;
  return answer;
}

// Ends a server conversation: the callback hears of it once when the
// conversation had been confirmed, and the record goes when no callback uses it.
void CloseServerConversation(DdeConversation* conversation) {
  // The closing flag makes later calls no-ops; XTYP_DISCONNECT is sent only while connected, so
  // unconfirmed connections end silently.
  if (conversation->closing) return;
  conversation->closing = true;
  conversation->notifier.reset();
  if (conversation->connected) {
    conversation->connected = false;
    CallBack(conversation, XTYP_DISCONNECT, nullptr, nullptr, nullptr);
  }
  if (conversation->inCallback == 0) FreeConversation(conversation);
}

// The body holds the service then the topic; the callback gets the topic as hsz1 and the service
// as hsz2. A non-null answer accepts. The one-byte reply (1 or 0) is sent either way, and a
// refusal returns false so the connection closes. The DdeStrings are locals, valid only during the
// callback.
bool AnswerConnect(DdeConversation* conversation, const Frame& frame) {
  std::vector<std::string> names;
  if (!SplitNames(frame.body, names) || names.size() != 2) return false;
  DdeString service{names[0]}, topic{names[1]};
  const bool accepted = CallBack(conversation, XTYP_CONNECT, &topic, &service, nullptr) != nullptr;
  if (!SendFrame(conversation->fd, DdeFrame::kConnectReply, std::string(1, accepted ? '\1' : '\0'))) return false;
  if (!accepted) return false;
  conversation->connected = true;
  conversation->service = names[0];
  conversation->topic = names[1];
  CallBack(conversation, XTYP_CONNECT_CONFIRM, &topic, &service, nullptr);
  return true;
}

// The callback's wild-connect answer as names; the connection closes after it.
void AnswerWildConnect(DdeConversation* conversation, const Frame& frame) {
  std::vector<std::string> names;
  if (!SplitNames(frame.body, names) || names.size() != 2) return;
  DdeString service{names[0]}, topic{names[1]};
  HDDEDATA list = CallBack(conversation, XTYP_WILDCONNECT, names[1].empty() ? nullptr : &topic,
                           names[0].empty() ? nullptr : &service, nullptr);
  std::string body;
  if (list) {
    const size_t count = list->bytes.size() / sizeof(HSZPAIR);
    const auto* pairs = reinterpret_cast<const HSZPAIR*>(list->bytes.data());
    for (size_t i = 0; i < count && pairs[i].hszSvc; ++i)
      body += NamePair(DdeQueryString(pairs[i].hszSvc), DdeQueryString(pairs[i].hszTopic));
    DdeFreeDataHandle(list);
  }
  SendFrame(conversation->fd, DdeFrame::kWildReply, body);
}

// The answer handle's value, cut to 32 bits, goes back little-endian as the result. No reply is
// sent when the callback closed the conversation; false then ends it.
bool AnswerExecute(DdeConversation* conversation, const Frame& frame) {
  DdeData data;
  data.bytes.assign(frame.body.begin(), frame.body.end());
  const HDDEDATA answer = CallBack(conversation, XTYP_EXECUTE, nullptr, nullptr, &data);
  const uint32_t result = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(answer));
  std::string body(4, '\0');
  for (int i = 0; i < 4; ++i) body[i] = static_cast<char>((result >> (8 * i)) & 0xFF);
  return !conversation->closing && SendFrame(conversation->fd, DdeFrame::kExecuteReply, body);
}

// One request; false closes the connection.
bool AnswerFrame(DdeConversation* conversation, const Frame& frame) {
  if (!conversation->connected) {
    if (frame.kind == DdeFrame::kConnect) return AnswerConnect(conversation, frame);
    if (frame.kind == DdeFrame::kWildConnect) AnswerWildConnect(conversation, frame);
    return false;
  }
  return frame.kind == DdeFrame::kExecute && AnswerExecute(conversation, frame);
}

// Each activation does one non-blocking recv, then answers every whole frame in the buffer. EAGAIN
// or EINTR with no new bytes still answers buffered frames. A zero read means the peer closed.
void ReadServerConversation(DdeConversation* conversation) {
  // A callback that pumps messages must not see this connection again meanwhile.
  conversation->notifier->setEnabled(false);
  char chunk[4096];
  const ssize_t n = ::recv(conversation->fd, chunk, sizeof chunk, MSG_DONTWAIT);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return CloseServerConversation(conversation);
  if (n > 0) conversation->buffer.append(chunk, static_cast<size_t>(n));
  Frame frame;
  for (;;) {
    const Decoded decoded = DecodeFrame(conversation->buffer, frame);
    if (decoded == Decoded::kNeedMore) break;
    ++conversation->inCallback;
    const bool keep = decoded == Decoded::kFrame && AnswerFrame(conversation, frame);
    --conversation->inCallback;
    if (!keep || conversation->closing) {
      // Cleared so the call below does not take it for a close already under way and return early.
      // By now inCallback is back to zero, so the record is freed; a DdeDisconnect made during the
      // answer has already cleared connected, so no XTYP_DISCONNECT follows.
      conversation->closing = false;
      CloseServerConversation(conversation);
      return;
    }
  }
  conversation->notifier->setEnabled(true);
}

// A peer of another user is closed at once. The record starts as an unconnected server
// conversation and is freed by CloseServerConversation, DdeDisconnect or DdeUninitialize.
void AcceptConnection(Instance* instance, Listener* listener) {
  const int fd = ::accept4(listener->fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  if (!DdePeerIsUser(fd)) {
    ::close(fd);
    return;
  }
  auto* conversation = new DdeConversation;
  conversation->fd = fd;
  conversation->instance = instance->id;
  conversation->server = true;
  conversation->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(conversation->notifier.get(), &QSocketNotifier::activated,
                   [conversation] { ReadServerConversation(conversation); });
  AddConversationRecord(conversation);
}

// Another program of the user already serves the name when its socket answers.
bool ServedElsewhere(const std::string& service) {
  // This also answers true for a socket of this very process. That server sees a connection close
  // before any frame and drops it without a callback.
  const int fd = ConnectService(service);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Fails for a bad name, an unusable folder or a server that answers. An existing path is removed
// only if it is a socket nobody serves; any other kind of file is refused. The umask of 077 during
// bind and the chmod to 0700 leave the socket to its owner only. On failure only a socket this
// call bound is unlinked.
std::unique_ptr<Listener> Listen(Instance* instance, const std::string& service) {
  sockaddr_un address;
  if (!SocketAddress(service, address) || ServedElsewhere(service)) return nullptr;
  auto listener = std::make_unique<Listener>();
  listener->service = service;
  listener->path = address.sun_path;
  struct stat info;
  if (::lstat(listener->path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) return nullptr;
    ::unlink(listener->path.c_str());  // a stale socket of a program that ended
  }
  listener->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener->fd < 0) return nullptr;
  const mode_t old = ::umask(077);
  const bool bound = ::bind(listener->fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::umask(old);
  if (!bound || ::chmod(listener->path.c_str(), 0700) != 0 || ::listen(listener->fd, 16) != 0) {
    ::close(listener->fd);
    if (bound) ::unlink(listener->path.c_str());
    return nullptr;
  }
  if (!ApplicationStarted()) InitApplication(0, nullptr);
  listener->notifier = std::make_unique<QSocketNotifier>(listener->fd, QSocketNotifier::Read);
  Listener* raw = listener.get();
  // The lambda holds raw pointers: the listener lives in the instance's map until DNS_UNREGISTER
  // or DdeUninitialize.
  QObject::connect(raw->notifier.get(), &QSocketNotifier::activated,
                   [instance, raw] { AcceptConnection(instance, raw); });
  return listener;
}

// Unlinking the path lets a later Listen bind it again, and ConnectService then finds no server.
void StopListening(Listener& listener) {
  listener.notifier.reset();
  ::close(listener.fd);
  ::unlink(listener.path.c_str());
}

}  // namespace

// Needs the 4-byte header and the whole frame. A zero length (no kind byte) or one over
// kDdeMaxFrame is bad, and the buffer is left as it was. On success the frame is removed from the
// buffer: bytes 02 00 00 00 K x y give kind K, body "x", and leave "y".
DdeDecode DdeDecodeFrame(std::string& buffer, DdeFrame& kind, std::string& body) {
  if (buffer.size() < 4) return DdeDecode::kNeedMore;
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(static_cast<uint8_t>(buffer[i])) << (8 * i);
  if (length == 0 || length > kDdeMaxFrame) return DdeDecode::kBad;
  if (buffer.size() < 4 + static_cast<size_t>(length)) return DdeDecode::kNeedMore;
  kind = static_cast<DdeFrame>(static_cast<uint8_t>(buffer[4]));
  body.assign(buffer, 5, length - 1);
  buffer.erase(0, 4 + length);
  return DdeDecode::kFrame;
}

// The folder is XDG_RUNTIME_DIR/kn/, else /tmp/kn-<uid>/, always ending in '/'. mkdir failures are
// ignored. lstat then requires a real directory, not a link, owned by the user and closed to group
// and others; otherwise the empty result makes SocketAddress and DdeWildConnect fail.
std::string DdeSocketFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = runtime && *runtime ? std::string(runtime) + "/kn/"
                                                 : "/tmp/kn-" + std::to_string(::getuid()) + "/";
  ::mkdir(folder.c_str(), 0700);
  struct stat info;
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0)
    return {};
  return folder;
}

// SO_PEERCRED gives the uid of the process at the other end of a Unix socket.
bool DdePeerIsUser(int socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::getuid();
}

// Ids come from the counter under the lock. The last argument is ignored; the flags are only
// stored.
UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD flags, DWORD) {
  if (!instance) return DMLERR_INVALIDPARAMETER;
  auto record = std::make_unique<Instance>();
  TablesLock lock(gTables);
  record->id = gNextInstance++;
  record->callback = callback;
  record->flags = flags;
  *instance = record->id;
  gInstances[record->id] = std::move(record);
  return DMLERR_NO_ERROR;
}

// Every conversation of the instance goes, client or server, collected under the lock and freed
// outside it. The listeners, already stopped, are destroyed with the instance's record.
BOOL DdeUninitialize(DWORD instance) {
  Instance* record = FindInstance(instance);
  if (!record) return FALSE;
  for (auto& [name, listener] : record->listeners) StopListening(*listener);
  std::vector<DdeConversation*> owned;
  {
    TablesLock lock(gTables);
    for (DdeConversation* conversation : gConversations)
      if (conversation->instance == instance) owned.push_back(conversation);
  }
  for (DdeConversation* conversation : owned) FreeConversation(conversation);
  TablesLock lock(gTables);
  gInstances.erase(instance);
  return TRUE;
}

// An unknown instance gives DMLERR_DLL_USAGE. lastError is set only by failing calls, and
// successful calls leave it.
UINT DdeGetLastError(DWORD instance) {
  Instance* record = FindInstance(instance);
  return record ? record->lastError : DMLERR_DLL_USAGE;
}

// The code-page argument is ignored; each call makes a new object.
HSZ DdeCreateStringHandle(DWORD instance, const char* text, int) {
  if (!FindInstance(instance) || !text) return nullptr;
  return new DdeString{text};
}

BOOL DdeFreeStringHandle(DWORD, HSZ string) {
  delete string;
  return TRUE;
}

// A null handle orders before any other, and two nulls are equal. Texts equal without regard to
// case give 0: "abc" and "ABC" give 0. Otherwise the order is case-sensitive byte order, so "a"
// against "B" gives 1, since 'a' is above 'B'.
int DdeCmpStringHandles(HSZ a, HSZ b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  return EqualNoCase(a->text, b->text) ? 0 : (a->text < b->text ? -1 : 1);
}

std::string DdeQueryString(HSZ string) { return string ? string->text : std::string(); }

// Success is the handle value 1, not real data. Registering a name already held succeeds without a
// second listener, unregistering an unknown name gives null, and any other command gives null. The
// second string is ignored.
HDDEDATA DdeNameService(DWORD instance, HSZ service, HSZ, UINT command) {
  Instance* record = FindInstance(instance);
  if (!record || !service) return nullptr;
  const std::string name = service->text;
  auto it = record->listeners.find(name);
  if (command == DNS_UNREGISTER) {
    if (it == record->listeners.end()) return nullptr;
    StopListening(*it->second);
    record->listeners.erase(it);
    return reinterpret_cast<HDDEDATA>(1);
  }
  if (command != DNS_REGISTER) return nullptr;
  if (it != record->listeners.end()) return reinterpret_cast<HDDEDATA>(1);
  auto listener = Listen(record, name);
  if (!listener) {
    record->lastError = DMLERR_SYS_ERROR;
    return nullptr;
  }
  record->listeners[name] = std::move(listener);
  return reinterpret_cast<HDDEDATA>(1);
}

// The data holds offset + size bytes: the first `offset` are zero and the rest are copied, or all
// zero when bytes is null. The format and item are ignored.
HDDEDATA DdeCreateDataHandle(DWORD instance, const void* bytes, DWORD size, DWORD offset, HSZ, UINT, UINT) {
  if (!FindInstance(instance)) return nullptr;
  auto* data = new DdeData;
  data->bytes.resize(offset + size);
  if (bytes && size) std::memcpy(data->bytes.data() + offset, bytes, size);
  return data;
}

// A null destination asks for the total size. Otherwise up to `size` bytes are copied from
// `offset`, and the count is returned; an offset at or past the end gives 0.
DWORD DdeGetData(HDDEDATA data, void* destination, DWORD size, DWORD offset) {
  if (!data) return 0;
  const size_t total = data->bytes.size();
  if (!destination) return static_cast<DWORD>(total);
  if (offset >= total) return 0;
  const size_t count = std::min<size_t>(size, total - offset);
  std::memcpy(destination, data->bytes.data() + offset, count);
  return static_cast<DWORD>(count);
}

BOOL DdeFreeDataHandle(HDDEDATA data) {
  delete data;
  return TRUE;
}

// Blocks up to 5000 ms for the reply; only the single byte 1 counts as acceptance. The record is a
// client one, with server false and no notifier.
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, void*) {
  Instance* record = FindInstance(instance);
  if (!record || !service || !topic) return nullptr;
  const int fd = ConnectService(service->text);
  Frame reply;
  if (fd < 0 || !SendFrame(fd, DdeFrame::kConnect, NamePair(service->text, topic->text)) ||
      !ReadFrame(fd, reply, 5000) || reply.kind != DdeFrame::kConnectReply || reply.body != std::string(1, '\1')) {
    if (fd >= 0) ::close(fd);
    record->lastError = DMLERR_NO_CONV_ESTABLISHED;
    return nullptr;
  }
  auto* conversation = new DdeConversation;
  conversation->fd = fd;
  conversation->instance = instance;
  conversation->connected = true;
  conversation->service = service->text;
  conversation->topic = topic->text;
  AddConversationRecord(conversation);
  return conversation;
}

BOOL DdeDisconnect(HCONV conversation) {
  if (!IsConversation(conversation)) return FALSE;
  // The shutdown lets the partner read end-of-file. Inside a callback the record is only marked
  // closing, and the reading code frees it when the callback returns.
  if (conversation->server) {
    // The partner is told by the closed socket; this end does not call itself back.
    conversation->connected = false;
    ::shutdown(conversation->fd, SHUT_RDWR);
    if (conversation->inCallback)
      conversation->closing = true;
    else
      FreeConversation(conversation);
    return TRUE;
  }
  // Closing the client socket makes the server read end-of-file and send its own XTYP_DISCONNECT.
  FreeConversation(conversation);
  return TRUE;
}

// Only execute, and only on client conversations. The value 1 means the server replied, and
// *result then holds its 32-bit answer; any failure gives null with *result left 0. Null bytes
// send an empty body. The item and format are ignored.
HDDEDATA DdeClientTransaction(const void* bytes, DWORD size, HCONV conversation, HSZ, UINT, UINT type,
                              DWORD timeoutMs, DWORD* result) {
  if (result) *result = 0;
  if (!IsConversation(conversation) || conversation->server || type != XTYP_EXECUTE) return nullptr;
  const std::string body(static_cast<const char*>(bytes), bytes ? size : 0);
  Frame reply;
  if (!SendFrame(conversation->fd, DdeFrame::kExecute, body) ||
      !ReadFrame(conversation->fd, reply, static_cast<int>(timeoutMs)) || reply.kind != DdeFrame::kExecuteReply ||
      reply.body.size() != 4)
    return nullptr;
  uint32_t answer = 0;
  for (int i = 0; i < 4; ++i) answer |= static_cast<uint32_t>(static_cast<uint8_t>(reply.body[i])) << (8 * i);
  if (result) *result = answer;
  return reinterpret_cast<HDDEDATA>(1);
}

namespace {

// One connection per service, closed after the reply. A reply with an odd number of names adds no
// pairs.
void WildConnectOne(const std::string& service, const std::string& topic,
                    std::vector<std::pair<std::string, std::string>>& pairs) {
  const int fd = ConnectService(service);
  if (fd < 0) return;
  Frame reply;
  std::vector<std::string> names;
  if (SendFrame(fd, DdeFrame::kWildConnect, NamePair(service, topic)) && ReadFrame(fd, reply, 5000) &&
      reply.kind == DdeFrame::kWildReply && SplitNames(reply.body, names) && names.size() % 2 == 0)
    for (size_t i = 0; i < names.size(); i += 2) pairs.emplace_back(names[i], names[i + 1]);
  ::close(fd);
}

}  // namespace

// `pairs` is cleared first. With a service, only that service is asked. With an empty one, every
// plain-named entry of the folder is asked in turn, and each may wait up to 5000 ms. An empty
// topic reaches the servers as null.
bool DdeWildConnect(const std::string& service, const std::string& topic,
                    std::vector<std::pair<std::string, std::string>>& pairs) {
  pairs.clear();
  if (!service.empty()) {
    WildConnectOne(service, topic, pairs);
    return !pairs.empty();
  }
  const std::string folder = DdeSocketFolder();
  DIR* directory = folder.empty() ? nullptr : ::opendir(folder.c_str());
  if (!directory) return false;
  std::vector<std::string> services;
  while (dirent* entry = ::readdir(directory))
    if (PlainName(entry->d_name)) services.emplace_back(entry->d_name);
  ::closedir(directory);
  for (const std::string& name : services) WildConnectOne(name, topic, pairs);
  return !pairs.empty();
}

}  // namespace platform
