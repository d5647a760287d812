// Bytes as a peer may send them to the script server: frames taken off the
// stream by the decoder, and the body of each execute frame collected as a
// script piece, until the stream ends or a frame is refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "TDdeScriptServer.h"
#include "platform/dde.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDdeScriptServer server;
  std::string stream(reinterpret_cast<const char*>(data), size);
  DdeFrame kind;
  std::string body;
  while (DdeDecodeFrame(stream, kind, body) == DdeDecode::kFrame) {
    if (body.size() + 1 > kDdeMaxFrame) __builtin_trap();
    if (kind != DdeFrame::kExecute) continue;
    int32_t claimed = static_cast<int32_t>(body.size() + 1);
    server.CollectScriptText(body.c_str(), claimed);
    if (server.ScriptText().size() >= TDdeScriptServer::kMaxScript ||
        claimed != static_cast<int32_t>(server.ScriptText().size() + 1))
      __builtin_trap();
  }
  return 0;
}
