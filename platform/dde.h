#pragma once
// The DDE management calls over Unix-domain sockets. A registered service
// listens on one socket, named after the service, in the user's runtime
// folder ($XDG_RUNTIME_DIR/kn/, or /tmp/kn-<uid>/ when that is unset). The
// folder must be the user's own with mode 0700 (it is made so when missing,
// and refused otherwise); the socket has mode 0700 and every peer must run as
// the same user (SO_PEERCRED, checked on both ends).
//
// On the wire each message is a frame: a 32-bit little-endian length, then
// that many bytes (at most kDdeMaxFrame): a kind byte and its body. Connect
// and wild connect carry the service and topic as two NUL-ended names; an
// execute carries the command bytes; the server answers each request with one
// frame. A frame that is truncated, oversized or of an unknown kind, or a
// request out of order, closes the connection.
//
// Server callbacks run on the user-interface thread while messages are
// pumped; a callback may pump messages itself (a script run).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "clipboard.h"  // CF_TEXT
#include "windef.h"

namespace platform {

struct DdeString;
struct DdeData;
struct DdeConversation;
using HSZ = DdeString*;
using HDDEDATA = DdeData*;
using HCONV = DdeConversation*;

using PFNCALLBACK = HDDEDATA (*)(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                 uintptr_t data1, uintptr_t data2);

struct HSZPAIR {
  HSZ hszSvc;
  HSZ hszTopic;
};

inline constexpr UINT XTYP_ERROR = 0x8002, XTYP_CONNECT = 0x1062, XTYP_CONNECT_CONFIRM = 0x8072,
                      XTYP_DISCONNECT = 0x80C2, XTYP_EXECUTE = 0x4050, XTYP_WILDCONNECT = 0x20E2,
                      XTYP_XACT_COMPLETE = 0x8080;
inline constexpr UINT DDE_FACK = 0x8000;
inline constexpr UINT DNS_REGISTER = 0x0001, DNS_UNREGISTER = 0x0002;
inline constexpr DWORD CBF_FAIL_ADVISES = 0x4000;
inline constexpr int CP_WINANSI = 1004;
inline constexpr UINT DMLERR_NO_ERROR = 0, DMLERR_DLL_USAGE = 0x4004, DMLERR_INVALIDPARAMETER = 0x4006,
                      DMLERR_NO_CONV_ESTABLISHED = 0x400A, DMLERR_SYS_ERROR = 0x400F;
// The largest frame either end accepts (kind byte and body).
inline constexpr size_t kDdeMaxFrame = 65536;
// Frame kinds on the wire.
enum class DdeFrame : uint8_t {
  kConnect = 1, kConnectReply = 2, kWildConnect = 3, kWildReply = 4, kExecute = 5, kExecuteReply = 6
};

// Takes one frame off the front of received bytes.
enum class DdeDecode { kFrame, kNeedMore, kBad };
DdeDecode DdeDecodeFrame(std::string& buffer, DdeFrame& kind, std::string& body);

UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD flags, DWORD reserved);
BOOL DdeUninitialize(DWORD instance);
UINT DdeGetLastError(DWORD instance);

// String handles compare without regard to case.
HSZ DdeCreateStringHandle(DWORD instance, const char* text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ string);
int DdeCmpStringHandles(HSZ a, HSZ b);
std::string DdeQueryString(HSZ string);

// DNS_REGISTER starts listening for the service (refused, with a null answer,
// when the folder is not safe, the name is not plain letters and digits, or
// another server of the name is running); DNS_UNREGISTER stops.
HDDEDATA DdeNameService(DWORD instance, HSZ service, HSZ reserved, UINT command);

HDDEDATA DdeCreateDataHandle(DWORD instance, const void* bytes, DWORD size, DWORD offset, HSZ item, UINT format,
                             UINT flags);
DWORD DdeGetData(HDDEDATA data, void* destination, DWORD size, DWORD offset);
BOOL DdeFreeDataHandle(HDDEDATA data);

// Client conversations (blocking, with the transaction's timeout).
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, void* context);
BOOL DdeDisconnect(HCONV conversation);
// XTYP_EXECUTE only: *result receives the server's answer (DDE_FACK or 0);
// answers a non-null handle when the server answered.
HDDEDATA DdeClientTransaction(const void* bytes, DWORD size, HCONV conversation, HSZ item, UINT format, UINT type,
                              DWORD timeoutMs, DWORD* result);
// A wild connect: the service and topic pairs the server of that service
// (any name: the one given) lists for the given names (either may be empty).
bool DdeWildConnect(const std::string& service, const std::string& topic,
                    std::vector<std::pair<std::string, std::string>>& pairs);

// The runtime folder the sockets live in, made when missing; empty when it
// cannot be made or is not the user's alone.
std::string DdeSocketFolder();
// Whether the peer of a connected Unix socket runs as this user.
bool DdePeerIsUser(int socket);

}  // namespace platform
