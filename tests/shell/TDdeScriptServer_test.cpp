// Gathering script text from execute pieces, and the server over the socket.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ShellDoubles.h"
#include "TDdeScriptServer.h"
#include "platform/message.h"

using namespace platform;

namespace {

// One execute payload, whether CollectScriptText should report a finished script after it, and
// whether the server should then say that piece was refused.
struct Piece {
  const char* text;
  bool complete;
  bool refused;
};

// A named run of pieces fed to a fresh server, with the buffer expected at the end.
struct Sequence {
  const char* what;
  std::vector<Piece> pieces;
  const char* script;  // the buffer after the last piece
};

TEST(CollectScriptText, PiecesMakeScripts) {
  // Text without markers is wrapped in a Sub Main block. Markers match in any case. Text outside a
  // marker pair within one piece ("x", "y") is dropped. An end marker without a start before it is
  // refused and leaves the buffer empty. A second start while collecting is refused, but the text
  // gathered so far is kept.
  const Sequence sequences[] = {
      {"plain statements", {{"Beep", true, false}}, "Sub Main()\nBeep\nEnd Sub\n"},
      {"three pieces, markers in any case",
       {{"$QLStart$Sub Main()", false, false}, {"Beep", false, false}, {"End Sub$qlEND$", true, false}},
       "Sub Main()\n\nBeep\n\nEnd Sub\n"},
      {"both markers in one piece run", {{"x$qlstart$Beep$qlend$y", true, false}}, "Beep\n"},
      {"end without start", {{"Beep$qlend$", false, true}}, ""},
      {"end before start", {{"$qlend$x$qlstart$", false, true}}, ""},
      {"second start keeps the script",
       {{"$qlstart$A", false, false}, {"$qlstart$B", false, true}, {"C$qlend$", true, false}},
       "A\n\nC\n"},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.what);
    // A fresh application and server for each sequence, so alerts and buffered text never carry
    // over.
    RecordingApp app;
    TDdeScriptServer server;
    for (const Piece& p : s.pieces) {
      // The size includes the NUL. CollectScriptText rewrites it through the reference, and the
      // check after the call expects buffer length plus one.
      int32_t size = static_cast<int32_t>(std::strlen(p.text)) + 1;
      EXPECT_EQ(server.CollectScriptText(p.text, size), p.complete) << p.text;
      EXPECT_EQ(server.LastPieceRefused(), p.refused) << p.text;
      EXPECT_EQ(size, static_cast<int32_t>(server.ScriptText().size() + 1));
    }
    EXPECT_EQ(server.ScriptText(), s.script);
    // An alert must be raised exactly when some piece was refused, and each alert must carry
    // kBadScriptText.
    const bool anyRefused = std::any_of(s.pieces.begin(), s.pieces.end(), [](const Piece& p) { return p.refused; });
    EXPECT_EQ(!app.alerts.empty(), anyRefused);
    for (const Alert& alert : app.alerts) EXPECT_EQ(alert.error, TDdeScriptServer::kBadScriptText);
  }
}

TEST(CollectScriptText, OversizedTextIsRefusedAndTheScriptStays) {
  RecordingApp app;
  TDdeScriptServer server;
  int32_t size = 10;
  server.CollectScriptText("$qlstart$A", size);
  // kMaxScript characters added to the "A\n" already held would pass the limit, so the piece is
  // refused and the buffer keeps only what came before.
  const std::string big(TDdeScriptServer::kMaxScript, 'x');
  size = static_cast<int32_t>(big.size() + 1);
  EXPECT_FALSE(server.CollectScriptText(big.c_str(), size));
  EXPECT_TRUE(server.LastPieceRefused());
  EXPECT_EQ(server.ScriptText(), "A\n");
  // The real length counts, not the size the sender claims.
  size = 1 << 30;
  // A short real text with a huge claimed size is accepted and completes the script.
  EXPECT_TRUE(server.CollectScriptText("B$qlend$", size));
  EXPECT_EQ(server.ScriptText(), "A\n\nB\n");
}

class ScriptServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A directory per process with mode 0700, named in XDG_RUNTIME_DIR, gives the server's socket
    // its own place during the test.
    runtime_ = std::filesystem::temp_directory_path() / ("kn-shell-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    // The script manager is set before the server starts and cleared only after it stops, so any
    // execute that arrives finds a manager.
    app.SetScriptManager(&scripts);
    server.StartDdeServer();
    ASSERT_TRUE(server.Started());
  }
  void TearDown() override {
    server.StopDdeServer();
    app.SetScriptManager(nullptr);
    ::unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(runtime_);
  }
  // Sends the pieces in one conversation on a thread while this thread pumps messages.
  std::vector<DWORD> Send(const std::vector<std::string>& pieces, const char* topicName = "VODidar") {
    std::vector<DWORD> answers;
    // Set by the client thread once it has disconnected, which ends the pump loop below.
    std::atomic<bool> done = false;
    std::thread client([&] {
      DWORD instance = 0;
      DdeInitialize(&instance, nullptr, 0, 0);
      HSZ service = DdeCreateStringHandle(instance, "ql", CP_WINANSI);
      // The server answers to service "ql". Only the topic varies between tests.
      HSZ topic = DdeCreateStringHandle(instance, topicName, CP_WINANSI);
      if (HCONV conversation = DdeConnect(instance, service, topic, nullptr)) {
        for (const std::string& piece : pieces) {
          DWORD result = 0xFFFF;
          DdeClientTransaction(piece.data(), static_cast<DWORD>(piece.size()), conversation, nullptr, CF_TEXT,
                               XTYP_EXECUTE, 5000, &result);
          answers.push_back(result);
        }
        DdeDisconnect(conversation);
      }
      DdeFreeStringHandle(instance, service);
      DdeFreeStringHandle(instance, topic);
      DdeUninitialize(instance);
      done = true;
    });
    MSG message;
    while (!done) PeekMessage(&message, nullptr, 0, 0, PM_REMOVE);
    client.join();
    // A few extra pumps handle messages posted near the end of the conversation before the caller
    // checks results.
    for (int i = 0; i < 20; ++i) PeekMessage(&message, nullptr, 0, 0, PM_REMOVE);
    return answers;
  }

  std::filesystem::path runtime_;
  RecordingApp app;
  FakeScripts scripts;
  TDdeScriptServer server;
};

TEST_F(ScriptServerTest, ExecutesOverTheSocketRunScripts) {
  // The first three pieces make one marked script. The last, unmarked "Beep" becomes a second,
  // wrapped script. Every piece is acknowledged, and the buffer is empty after the runs.
  const auto answers = Send({"$qlstart$Sub Main()", "Beep", "End Sub$QLEND$", "Beep"});
  EXPECT_EQ(answers, (std::vector<DWORD>{DDE_FACK, DDE_FACK, DDE_FACK, DDE_FACK}));
  ASSERT_EQ(scripts.scripts.size(), 2u);
  EXPECT_EQ(scripts.scripts[0], "Sub Main()\n\nBeep\n\nEnd Sub\n");
  EXPECT_EQ(scripts.scripts[1], "Sub Main()\nBeep\nEnd Sub\n");
  EXPECT_TRUE(server.ScriptText().empty());
}

TEST_F(ScriptServerTest, RefusedAndFailedPiecesAreNotAcknowledged) {
  // With the fake manager's status set to 1, the collected "Beep" runs but is not acknowledged.
  // The refused first piece is not acknowledged either and raises the only alert.
  scripts.status = 1;
  const auto answers = Send({"Beep$qlend$", "Beep", std::string(70000, 'x')});
  EXPECT_EQ(answers, (std::vector<DWORD>{0, 0, 0}));
  ASSERT_EQ(app.alerts.size(), 1u);  // the oversized frame never reaches the server
  EXPECT_EQ(app.alerts[0].error, TDdeScriptServer::kBadScriptText);
}

TEST_F(ScriptServerTest, ExecutesDuringAScriptRunAreRefused) {
  struct Nested : FakeScripts {
    TDdeScriptServer* server = nullptr;
    HDDEDATA data = nullptr;
    // Starts out non-null, so a null value afterwards shows that the nested call ran and returned
    // null.
    HDDEDATA nested = reinterpret_cast<HDDEDATA>(1);
    int16_t RunScriptText(const char* text, int32_t length) override {
      // Re-enters the server with an execute while the outer script is still running. The test
      // expects this to be refused.
      nested = server->Callback(XTYP_EXECUTE, CF_TEXT, nullptr, nullptr, nullptr, data);
      return FakeScripts::RunScriptText(text, length);
    }
  } nesting;
  DWORD instance = 0;
  DdeInitialize(&instance, nullptr, 0, 0);
  // Four bytes, without a NUL.
  nesting.data = DdeCreateDataHandle(instance, "Beep", 4, 0, nullptr, CF_TEXT, 0);
  nesting.server = &server;
  app.SetScriptManager(&nesting);
  EXPECT_EQ(Send({"Beep"}), (std::vector<DWORD>{DDE_FACK}));
  EXPECT_EQ(nesting.nested, nullptr);
  EXPECT_EQ(nesting.scripts.size(), 1u);
  // The same piece outside a run is taken.
  EXPECT_EQ(server.Callback(XTYP_EXECUTE, CF_TEXT, nullptr, nullptr, nullptr, nesting.data),
            reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FACK)));
  DdeFreeDataHandle(nesting.data);
  DdeUninitialize(instance);
  // The fixture's manager is put back before TearDown runs.
  app.SetScriptManager(&scripts);
}

TEST_F(ScriptServerTest, OtherTopicsAreRefusedAndAWildConnectListsTheOnePair) {
  // No conversation opens on the "System" topic, so no piece is sent and no answer is recorded.
  EXPECT_TRUE(Send({"Beep"}, "System").empty());
  std::vector<std::pair<std::string, std::string>> pairs;
  std::atomic<bool> done = false;
  std::thread client([&] {
    // Empty service and topic ask every server for its pairs. The server reports its service as
    // "QL" even though the client above connects with "ql".
    DdeWildConnect("", "", pairs);
    done = true;
  });
  MSG message;
  while (!done) PeekMessage(&message, nullptr, 0, 0, PM_REMOVE);
  client.join();
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first, "QL");
  EXPECT_EQ(pairs[0].second, "VODidar");
}

TEST_F(ScriptServerTest, AnUnrecordedDisconnectPostsCommand1138) {
  struct Receiver : TEventHandler {
    TCommand* DoMenuCommand(int16_t number) override {
      // DisconnectedConversation is read while the command is being made. The check after the
      // callback shows it is cleared again afterwards.
      if (number != TDdeScriptServer::kClientDisconnected) return nullptr;
      conversation = DisconnectedConversation();
      auto* command = new TCommand;
      command->ICommand(number, nullptr, nullptr, nullptr);
      return command;
    }
    HCONV conversation = nullptr;
  } receiver;
  receiver.IEventHandler(app.GetHandlerPart());
  app.SetTarget(&receiver);
  auto* client = reinterpret_cast<HCONV>(0x1234);
  // A disconnect for a conversation the server never recorded posts one kClientDisconnected
  // command to the target.
  server.Callback(XTYP_DISCONNECT, 0, client, nullptr, nullptr, nullptr);
  EXPECT_EQ(receiver.conversation, client);
  EXPECT_EQ(DisconnectedConversation(), nullptr);
  EXPECT_EQ(app.GetCommandQueue()->GetSize(), 1);
  // The receiver is a local object, so it stops being the target before it goes away.
  app.SetTarget(nullptr);
}

}  // namespace
