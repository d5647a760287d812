// Running code through the kit: saved images, libraries, the yield callback
// and stop, the stack and heap limits, thread data and the dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "basic_runner.h"
#include "platform/input_box.h"
#include "platform/message_box.h"

namespace {

// ebMSG_CODE_SIZE answers the byte length of the compiled block. Copying that many bytes gives an
// image that ebCreateScript accepts on its own even after the code is freed.
std::vector<uint8_t> Saved(ebHCODE code) {
  auto size = size_t(ebSendMessageA(code, ebMSG_CODE_SIZE, 0, reinterpret_cast<intptr_t>(code)));
  const auto* bytes = static_cast<const uint8_t*>(code);
  return std::vector<uint8_t>(bytes, bytes + size);
}

TEST(BasicKit, SavedImageRunsWithoutCompiling) {
  ScriptRunner runner;
  ebHCODE code = runner.compile("Dim greeting As String\nSub Main()\n greeting = \"saved\"\n Print greeting; 6 * 7\nEnd Sub\n");
  ASSERT_NE(code, nullptr);
  std::vector<uint8_t> image = Saved(code);
  ebFreePtr(code);
  std::vector<char> main = Entry("Main"), other = Entry("Other");
  // ebCheckEntryA answers 0 when the image has the named routine and nonzero when it lacks it.
  EXPECT_EQ(ebCheckEntryA(image.data(), main.data()), 0);
  EXPECT_NE(ebCheckEntryA(image.data(), other.data()), 0);
  // start leaves its Result output empty, so the printed text is read from runner.output: greeting
  // plus 6 * 7 gives "saved42".
  ScriptRunner::Result r = runner.start(image.data());
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(runner.output, "saved42\n");
}

// Stops a thread at its first yield, so a damaged image that loops still ends.
intptr_t StopAtOnce(ebHTHREAD thread, intptr_t) { return ebSendMessageA(thread, ebMSG_STOP, 1, 0); }

TEST(BasicKit, DamagedImagesAreRefusedOrRunSafely) {
  ScriptRunner runner;
  ebSendMessageA(runner.engine(), ebMSG_YIELD_CALLBACK, 0, reinterpret_cast<intptr_t>(StopAtOnce));
  ebHCODE code = runner.compile("Sub Main()\n Dim i\n For i = 1 To 3: Print i: Next\nEnd Sub\n");
  ASSERT_NE(code, nullptr);
  std::vector<uint8_t> image = Saved(code);
  ebFreePtr(code);
  int16_t error = 0;
  // Shorter than it says, every byte of its body changed in turn, and not an image at all.
  std::vector<uint8_t> cut(image.begin(), image.end() - 1);
  // Only the lowest byte of the size field at offset 4 is rewritten, to the shortened length.
  cut[4] = uint8_t(cut.size());
  EXPECT_EQ(ebCreateScript(runner.engine(), cut.data(), &error), nullptr);
  EXPECT_NE(error, 0);
  // The first 12 bytes are left as they are; each later byte is flipped alone with XOR 0xFF on a
  // fresh copy.
  for (size_t k = 12; k < image.size(); ++k) {
    std::vector<uint8_t> bad = image;
    bad[k] ^= 0xFF;
    ebHSCRIPT script = ebCreateScript(runner.engine(), bad.data(), &error);
    // Any flipped byte may be refused; an accepted image must run Main to an end, which StopAtOnce
    // bounds.
    if (!script) continue;
    // What still verifies must run to an end, with or without an error.
    std::vector<char> entry = Entry("Main");
    if (ebHTHREAD t = ebCreateThreadA(script, entry.data(), 4, &error)) {
      ebStartThread(t);
      ebDestroyThread(t);
    }
    ebDestroyScript(script);
  }
  std::vector<uint8_t> junk(64, 0x41);
  EXPECT_EQ(ebCreateScript(runner.engine(), junk.data(), &error), nullptr);
}

TEST(BasicKit, PublicRoutinesOfLibrariesAreCalledByName) {
  ScriptRunner runner;
  ebHCODE lib = runner.compile(
      "Dim calls As Long\nPublic Function Twice(n)\n calls = calls + 1\n Twice = n * 2\nEnd Function\n"
      "Public Sub Count(total)\n total = calls\nEnd Sub\nPrivate Sub Hidden()\nEnd Sub\n");
  ASSERT_NE(lib, nullptr);
  int16_t error = 0;
  // The library script stays alive on the same engine during the run, which lets Main call its
  // Public routines by name. It is destroyed only afterwards.
  ebHSCRIPT library = ebCreateScript(runner.engine(), lib, &error);
  ASSERT_NE(library, nullptr);
  auto r = runner.run("Sub Main()\n Dim c\n Print Twice(21); Twice(1)\n Count c\n Print c\n Hidden\nEnd Sub\n");
  // Twice(21) and Twice(1) print 42 and 2 side by side as "422". The library's calls counter is
  // then 2, which Count hands back by reference.
  EXPECT_EQ(r.output, "422\n2\n");
  EXPECT_EQ(r.error, 35);
  EXPECT_EQ(r.report, "line 6: Sub or Function not defined");
  ebDestroyScript(library);
}

// The callback gets no context, so the count lives in a global that each test resets before
// installing the callback.
int yields = 0;
intptr_t CountAndStop(ebHTHREAD thread, intptr_t) {
  if (++yields == 3) ebSendMessageA(thread, ebMSG_STOP, 1, 0);
  return 0;
}

TEST(BasicKit, EndlessLoopStopsThroughTheYieldCallback) {
  ScriptRunner runner;
  yields = 0;
  ebSendMessageA(runner.engine(), ebMSG_YIELD_CALLBACK, 0, reinterpret_cast<intptr_t>(CountAndStop));
  // A handler does not keep a stopped script alive.
  auto r = runner.run("Sub Main()\n On Error Resume Next\n Do: Loop\nEnd Sub\n");
  // On Error Resume Next does not swallow the stop: the loop ends with error 18 after exactly
  // three yields.
  EXPECT_EQ(r.error, 18);
  EXPECT_EQ(yields, 3);
  EXPECT_EQ(r.report, "line 3: User interrupt occurred");
}

TEST(BasicKit, DoEventsYields) {
  ScriptRunner runner;
  yields = 0;
  ebSendMessageA(runner.engine(), ebMSG_YIELD_CALLBACK, 0, reinterpret_cast<intptr_t>(CountAndStop));
  auto r = runner.run("Sub Main()\n DoEvents\n DoEvents\n Print \"on\"\nEnd Sub\n");
  // Each DoEvents yields once, so two calls stay below the third yield that would stop the script,
  // and "on" is printed.
  EXPECT_EQ(yields, 2);
  EXPECT_EQ(r.output, "on\n");
}

TEST(BasicKit, EndlessRecursionIsError28AfterManyCalls) {
  ScriptRunner runner;
  auto r = runner.run(
      "Dim depth As Long\nSub Down(n)\n Dim a, b, c, d, e, f, g, h\n depth = depth + 1\n Down n + 1\nEnd Sub\n"
      "Sub Main()\n On Error Resume Next\n Down 1\n Print depth >= 64; Err.Number\n On Error GoTo 0\n Down 1\nEnd Sub\n");
  // Under Resume Next the first Down ends with error 28 after at least 64 levels. After On Error
  // GoTo 0, the second Down ends the script with the same 28.
  EXPECT_EQ(r.output, "True28\n");
  EXPECT_EQ(r.error, 28);
}

// The depth that endless recursion reaches on a thread given that many bytes of stack.
int32_t DepthWithStack(ScriptRunner& runner, intptr_t bytes) {
  ebHCODE code = runner.compile(
      "Dim depth As Long\nSub Down(n)\n Dim a, b, c, d, e, f, g, h\n depth = depth + 1\n Down n + 1\nEnd Sub\n"
      "Sub Main()\n On Error Resume Next\n Down 1\n Print depth\nEnd Sub\n");
  int16_t error = 0;
  ebHSCRIPT script = ebCreateScript(runner.engine(), code, &error);
  std::vector<char> entry = Entry("Main");
  ebHTHREAD thread = ebCreateThreadA(script, entry.data(), 4, &error);
  // The stack size is set after the thread exists and before it starts. Output is cleared so
  // std::stoi reads only the printed depth.
  ebSendMessageA(thread, ebMSG_STACK_SIZE, bytes, 0);
  runner.output.clear();
  ebStartThread(thread);
  ebDestroyThread(thread);
  ebDestroyScript(script);
  ebFreePtr(code);
  return std::stoi(runner.output);
}

TEST(BasicKit, StackSizeMessageSetsTheCallDepth) {
  ScriptRunner runner;
  int32_t standard = DepthWithStack(runner, 8192);
  int32_t doubled = DepthWithStack(runner, 16384);
  EXPECT_GE(standard, 64);
  // Depth must scale with the stack: if 8192 bytes reach 100 calls, 16384 bytes must reach 198 to
  // 202.
  EXPECT_GE(doubled, 2 * standard - 2);
  EXPECT_LE(doubled, 2 * standard + 2);
}

TEST(BasicKit, HeapCapRefusesHugeArraysAndStrings) {
  ScriptRunner runner;
  auto r = runner.run(
      "Sub Main()\n Dim a(), s\n On Error Resume Next\n ReDim a(2000000000)\n Print Err.Number\n Err.Clear\n"
      " s = Space(100000000)\n Print Err.Number; Len(s)\n Err.Clear\n"
      " s = \"x\"\n Do\n  s = s & s\n Loop Until Err.Number <> 0\n Print Err.Number; Len(s) < 70000000\nEnd Sub\n");
  EXPECT_EQ(r.error, 0) << r.report;
  // The lines are 7 for the ReDim, 7 then length 0 ("70") for Space, and 7 with True once doubling
  // s is refused below 70,000,000 characters.
  EXPECT_EQ(r.output, "7\n70\n7True\n");
  // A 1000-byte cap makes even Dim a(200) fail with 7.
  ebSendMessageA(runner.engine(), ebMSG_HEAP_CAP, 0, 1000);
  EXPECT_EQ(runner.run("Sub Main()\n Dim a(200)\nEnd Sub\n").error, 7);
}

TEST(BasicKit, SourceAndNestingLimits) {
  ScriptRunner runner;
  std::string deep = "Sub Main()\n x = " + std::string(300, '(') + "1" + std::string(300, ')') + "\nEnd Sub\n";
  auto r = runner.run(deep);
  EXPECT_EQ(r.compile, ebCOMPILE_ERROR);
  EXPECT_EQ(r.report, "line 2: nesting deeper than 256 levels");
  std::string blocks = "Sub Main()\n";
  for (int k = 0; k < 300; ++k) blocks += "If 1 Then\n";
  EXPECT_EQ(runner.run(blocks).compile, ebCOMPILE_ERROR);
  std::string huge = "Sub Main()\n" + std::string((1 << 20) + 10, ' ') + "\nEnd Sub\n";
  r = runner.run(huge);
  EXPECT_EQ(r.compile, ebCOMPILE_ERROR);
  EXPECT_EQ(r.report, "line 1: the script is longer than 1 MiB");
}

TEST(BasicKit, ThreadMessages) {
  ScriptRunner runner;
  ebHCODE code = runner.compile("Sub Main()\n Error 91\nEnd Sub\n");
  int16_t error = 0;
  ebHSCRIPT script = ebCreateScript(runner.engine(), code, &error);
  std::vector<char> entry = Entry("Main");
  ebHTHREAD thread = ebCreateThreadA(script, entry.data(), 4, &error);
  ASSERT_NE(thread, nullptr);
  int marker = 0;
  // The pointer is stored and handed back unchanged: GET_DATA returns the same address.
  ebSendMessageA(thread, ebMSG_SET_DATA, 0, reinterpret_cast<intptr_t>(&marker));
  EXPECT_EQ(ebSendMessageA(thread, ebMSG_GET_DATA, 0, 0), reinterpret_cast<intptr_t>(&marker));
  EXPECT_EQ(ebSendMessageA(thread, ebMSG_STATE, 0, 0), ebTHREAD_READY);
  // ebStartThread returns the thread's error, and ebMSG_ERROR still reports it once the thread has
  // ended.
  EXPECT_EQ(ebStartThread(thread), 91);
  EXPECT_EQ(ebSendMessageA(thread, ebMSG_ERROR, 0, 0), 91);
  EXPECT_EQ(ebSendMessageA(thread, ebMSG_STATE, 0, 0), ebTHREAD_ENDED);
  ebDestroyThread(thread);
  ebDestroyScript(script);
  std::vector<char> missing = Entry("Nowhere");
  // The script is created inline so it can be destroyed after thread creation fails for the
  // missing entry.
  EXPECT_EQ(ebCreateThreadA(script = ebCreateScript(runner.engine(), code, &error), missing.data(), 4, &error), nullptr);
  EXPECT_NE(error, 0);
  ebDestroyScript(script);
}

TEST(BasicKit, MsgBoxAndInputBoxGoThroughTheResponders) {
  ScriptRunner runner;
  std::vector<platform::MessageBoxRequest> boxes;
  platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& r) {
    boxes.push_back(r);
    return platform::IDNO;
  });
  std::vector<platform::InputBoxRequest> inputs;
  platform::SetInputBoxResponder([&](const platform::InputBoxRequest& r) -> std::optional<std::string> {
    inputs.push_back(r);
    if (r.prompt == "cancel?") return std::nullopt;
    return r.initial + "+typed";
  });
  auto r = runner.run(
      "Sub Main()\n Print MsgBox(\"Save?\", 4 + 32, \"Ask\")\n MsgBox \"done\"\n"
      " Print InputBox(\"Name?\", \"Who\", \"Ann\"); \"|\"; InputBox(\"cancel?\"); \"|\"\nEnd Sub\n");
  // The responders capture this test's locals, so they are removed before any ASSERT could return
  // early.
  platform::SetMessageBoxResponder(nullptr);
  platform::SetInputBoxResponder(nullptr);
  // MsgBox answers IDNO, printed as 7. InputBox returns the default "Ann" plus "+typed", and the
  // cancelled one gives an empty string between the bars.
  EXPECT_EQ(r.output, "7\nAnn+typed||\n");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Save?");
  EXPECT_EQ(boxes[0].caption, "Ask");
  EXPECT_EQ(boxes[0].type, 36u);
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].title, "Who");
}

TEST(BasicKit, CompileErrorsGoToTheDefaultMessageBox) {
  std::vector<std::string> texts;
  platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& r) {
    texts.push_back(r.text);
    return platform::IDOK;
  });
  int32_t error = 0;
  // A bare engine with no error sink sends the compile error to the message box responder, whose
  // text starts with the line prefix.
  ebHENGINE engine = ebInitA(3, 0, &error, nullptr, nullptr);
  ebCOMPILESTRUCT record{};
  record.kind = 1;
  record.text = "Sub Main()\n x = = 1\nEnd Sub\n";
  record.engine = engine;
  EXPECT_EQ(ebCompileA(&record), ebCOMPILE_ERROR);
  // Lines and columns count from 1: in " x = = 1" the second = sits at column 6.
  EXPECT_EQ(record.errorLine, 2);
  EXPECT_EQ(record.errorColumn, 6);  // the second "="
  EXPECT_STREQ(record.errorText, "expected an expression");
  ebTerm(engine);
  platform::SetMessageBoxResponder(nullptr);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind("line 2: ", 0), 0u);
}

}  // namespace
