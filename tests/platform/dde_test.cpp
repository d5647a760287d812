// The DDE calls over the user's sockets: conversations, executes, wild
// connects, refused folders and malformed frames.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/dde.h"
#include "platform/message.h"

using namespace platform;

namespace {

// Written by the Server callback and reset in SetUp, so each test starts from empty and zero.
std::string gLastExecute;
int gConfirmed = 0, gDisconnected = 0;

HDDEDATA Server(UINT type, UINT, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, uintptr_t, uintptr_t) {
  switch (type) {
    case XTYP_CONNECT:
      // Accepts a connection only for service "QLT" with topic "Topic". A nonzero handle means
      // accept, so a request for any other topic is refused.
      return reinterpret_cast<HDDEDATA>(DdeQueryString(hsz2) == "QLT" && DdeQueryString(hsz1) == "Topic" ? 1 : 0);
    case XTYP_CONNECT_CONFIRM: ++gConfirmed; return nullptr;
    case XTYP_DISCONNECT: ++gDisconnected; return nullptr;
    case XTYP_EXECUTE: {
      // The first call, with a null buffer, returns the data's size. The string is sized to that,
      // and the second call copies the data into it.
      gLastExecute.assign(DdeGetData(data, nullptr, 0, 0), '\0');
      DdeGetData(data, gLastExecute.data(), static_cast<DWORD>(gLastExecute.size()), 0);
      // The text "bad" is answered with 0 and every other execute with DDE_FACK.
      return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(gLastExecute == "bad" ? 0 : DDE_FACK));
    }
    default: return nullptr;
  }
}

// A runtime folder of the test's own, with the server registered in it.
class DdeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each run gets its own runtime folder, named by process id and restricted to the owner.
    // XDG_RUNTIME_DIR points there, so the sockets are created under it.
    runtime_ = std::filesystem::temp_directory_path() / ("kn-dde-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    ASSERT_EQ(DdeInitialize(&instance_, Server, CBF_FAIL_ADVISES, 0), DMLERR_NO_ERROR);
    service_ = DdeCreateStringHandle(instance_, "QLT", CP_WINANSI);
    gLastExecute.clear();
    gConfirmed = gDisconnected = 0;
  }
  void TearDown() override {
    DdeFreeStringHandle(instance_, service_);
    DdeUninitialize(instance_);
    ::unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(runtime_);
  }
  // Runs the client part on a thread while this thread pumps the server's messages.
  template <class F>
  void WithClient(F&& client) {
    // The client blocks on the server's replies, so this thread must keep pumping for the Server
    // callback to run. The extra peeks after the join drain the messages left over, such as the
    // disconnect.
    std::atomic<bool> done = false;
    std::thread thread([&] {
      client();
      done = true;
    });
    MSG message;
    while (!done) PeekMessage(&message, nullptr, 0, 0, PM_REMOVE);
    thread.join();
    for (int i = 0; i < 20; ++i) PeekMessage(&message, nullptr, 0, 0, PM_REMOVE);
  }
  std::string SocketPath() const { return (runtime_ / "kn" / "qlt").string(); }

  std::filesystem::path runtime_;
  DWORD instance_ = 0;
  HSZ service_ = nullptr;
};

TEST_F(DdeTest, ExecuteReachesTheServerAndTheAnswerComesBack) {
  ASSERT_TRUE(DdeNameService(instance_, service_, nullptr, DNS_REGISTER));
  struct stat info;
  ASSERT_EQ(::stat(SocketPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // good starts at 0 and bad at 1, so each check passes only if the transaction actually overwrote
  // the value.
  DWORD good = 0, bad = 1;
  bool refusedTopic = false;
  WithClient([&] {
    DWORD client = 0;
    DdeInitialize(&client, nullptr, 0, 0);
    HSZ service = DdeCreateStringHandle(client, "QLT", CP_WINANSI);
    HSZ topic = DdeCreateStringHandle(client, "Topic", CP_WINANSI);
    HSZ system = DdeCreateStringHandle(client, "System", CP_WINANSI);
    refusedTopic = DdeConnect(client, service, system, nullptr) == nullptr;
    HCONV conversation = DdeConnect(client, service, topic, nullptr);
    DdeClientTransaction("Beep", 4, conversation, nullptr, CF_TEXT, XTYP_EXECUTE, 5000, &good);
    DdeClientTransaction("bad", 3, conversation, nullptr, CF_TEXT, XTYP_EXECUTE, 5000, &bad);
    DdeDisconnect(conversation);
    for (HSZ h : {service, topic, system}) DdeFreeStringHandle(client, h);
    DdeUninitialize(client);
  });
  EXPECT_TRUE(refusedTopic);
  EXPECT_EQ(good, DDE_FACK);
  EXPECT_EQ(bad, 0u);
  EXPECT_EQ(gLastExecute, "bad");
  // Only the Topic connection was confirmed, because System was refused. The one conversation
  // sends one disconnect.
  EXPECT_EQ(gConfirmed, 1);
  EXPECT_EQ(gDisconnected, 1);
}

TEST_F(DdeTest, AFolderThatIsNotTheUsersAloneIsRefused) {
  std::filesystem::create_directories(runtime_ / "kn");
  ::chmod((runtime_ / "kn").c_str(), 0755);
  EXPECT_EQ(DdeSocketFolder(), "");
  EXPECT_FALSE(DdeNameService(instance_, service_, nullptr, DNS_REGISTER));
  ::chmod((runtime_ / "kn").c_str(), 0700);
  EXPECT_NE(DdeSocketFolder(), "");
}

TEST_F(DdeTest, NamesThatAreNotPlainAreRefused) {
  // Names containing a path separator or a space are refused, and so is the empty name.
  for (const char* name : {"../x", "a/b", "", "QL T"}) {
    HSZ service = DdeCreateStringHandle(instance_, name, CP_WINANSI);
    EXPECT_FALSE(DdeNameService(instance_, service, nullptr, DNS_REGISTER)) << name;
    DdeFreeStringHandle(instance_, service);
  }
}

// Raw frames: each malformed one closes the connection without reaching the callback.
TEST_F(DdeTest, MalformedFramesCloseTheConnection) {
  ASSERT_TRUE(DdeNameService(instance_, service_, nullptr, DNS_REGISTER));
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string connect = std::string("\x0B\x00\x00\x00\x01QLT\0Topic\0", 15);
  const Case cases[] = {
      {"oversize length", std::string("\x01\x00\x01\x00\x05", 5)},
      {"zero length", std::string("\x00\x00\x00\x00", 4)},
      {"unknown kind", std::string("\x02\x00\x00\x00\x63x", 6)},
      {"execute before connect", std::string("\x02\x00\x00\x00\x05x", 6)},
      {"connect without names", std::string("\x02\x00\x00\x00\x01x", 6)},
      {"truncated execute", connect + std::string("\x10\x00\x00\x00\x05" "ab", 7)},
  };
  // Each case opens a fresh connection. It counts as closed only if recv ends with 0, an orderly
  // close. A server that kept the connection open would hit the 5-second timeout, and recv would
  // return a negative value instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool closed = false;
    WithClient([&] {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strcpy(address.sun_path, SocketPath().c_str());
      ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
      // Shutting the write side gives the server an end of input partway through the frame.
      if (std::string(c.what) == "truncated execute") ::shutdown(fd, SHUT_WR);
      timeval timeout{5, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      char reply[64];
      ssize_t n;
      while ((n = ::recv(fd, reply, sizeof reply, 0)) > 0) {
      }
      closed = n == 0;
      ::close(fd);
    });
    EXPECT_TRUE(closed);
    // An empty gLastExecute shows that no case reached the execute callback.
    EXPECT_EQ(gLastExecute, "");
  }
}

TEST_F(DdeTest, PeersOfThisUserAreAccepted) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // Both ends of the pair belong to this process, so the peer is the same user.
  EXPECT_TRUE(DdePeerIsUser(pair[0]));
  ::close(pair[0]);
  ::close(pair[1]);
}

}  // namespace
