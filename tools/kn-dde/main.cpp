// kn-dde: sends script text to a running kn of the same user and prints the
// server's acknowledgement.
//   kn-dde --execute TEXT [--service QL --topic VODidar]
//   kn-dde --list [--service NAME]   (a wild connect: the service and topic pairs)
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dde.h"

using namespace platform;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: kn-dde --execute TEXT [--service QL --topic VODidar] | --list [--service NAME]\n");
  return 2;
}

int List(const std::string& service) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // The topic is passed empty; with no --service, main passes the service empty too.
  DdeWildConnect(service, "", pairs);
  for (const auto& [name, topic] : pairs) std::printf("%s %s\n", name.c_str(), topic.c_str());
  // Exits with 1 when no pair was found.
  return pairs.empty() ? 1 : 0;
}

int Execute(const std::string& service, const std::string& topic, const std::string& text) {
  DWORD instance = 0;
  // A failed initialisation returns 1 before any string handle exists.
  if (DdeInitialize(&instance, nullptr, 0, 0) != DMLERR_NO_ERROR) return 1;
  HSZ serviceName = DdeCreateStringHandle(instance, service.c_str(), CP_WINANSI);
  HSZ topicName = DdeCreateStringHandle(instance, topic.c_str(), CP_WINANSI);
  int code = 1;
  if (HCONV conversation = DdeConnect(instance, serviceName, topicName, nullptr)) {
    DWORD result = 0;
    // Sends the text as CF_TEXT without a terminating null, since its size excludes it, and waits
    // up to 60000 ms. result receives the server's status flags.
    if (DdeClientTransaction(text.data(), static_cast<DWORD>(text.size()), conversation, nullptr, CF_TEXT,
                             XTYP_EXECUTE, 60000, &result)) {
      std::printf("%s 0x%04X\n", result == DDE_FACK ? "ack" : "nack", static_cast<unsigned>(result));
      // Exit codes: 0 when the server acknowledged, 3 when it did not, and 1 when there was no
      // answer or no conversation.
      code = result == DDE_FACK ? 0 : 3;
    } else {
      std::printf("no answer\n");
    }
    DdeDisconnect(conversation);
  } else {
    std::fprintf(stderr, "kn-dde: no conversation with %s/%s\n", service.c_str(), topic.c_str());
  }
  // The string handles are freed whether or not a conversation was made, and before the instance
  // they belong to is uninitialised.
  DdeFreeStringHandle(instance, serviceName);
  DdeFreeStringHandle(instance, topicName);
  DdeUninitialize(instance);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::string service = "QL", topic = "VODidar", text;
  bool execute = false, list = false, serviceGiven = false;
  for (int i = 1; i < argc; ++i) {
    // An option that needs a value but comes last falls through to Usage and exit code 2; --list
    // takes no value.
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--execute") == 0 && hasValue) {
      text = argv[++i];
      execute = true;
    } else if (std::strcmp(argv[i], "--service") == 0 && hasValue) {
      service = argv[++i];
      serviceGiven = true;
    } else if (std::strcmp(argv[i], "--topic") == 0 && hasValue) {
      topic = argv[++i];
    } else if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
    } else {
      return Usage();
    }
  }
  // --list wins over --execute when both are given, and --topic is ignored for it.
  if (list) return List(serviceGiven ? service : std::string());
  return execute ? Execute(service, topic, text) : Usage();
}
