/*
 * Tests ErrorAlert, which turns an error number and a message number into a shown alert. It places
 * the reason, the hint and the operation in parameter texts 0 to 2, then composes them. The
 * fixture replaces the platform message box with a responder that records the text, the box type
 * and NumberFieldFocusCheck at the moment of showing. The responder answers gAnswer for yes/no
 * boxes and OK for all others. Further tests cover table lookups, placeholder replacement, yes/no
 * questions and a top-level handler that shows failures.
 */
#include "ErrorAlert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResourceLibraries.h"
#include "ZNException.h"
#include "platform/message_box.h"

namespace {

struct Shown {
  std::string text;
  platform::UINT type;
  int16_t focusCheck;
};

// The responder lambda captures nothing, so its record and its answer live at namespace scope.
std::vector<Shown> gShown;
int gAnswer = platform::IDNO;

// Records every message box instead of showing it.
struct AlertTest : ::testing::Test {
  void SetUp() override {
    gShown.clear();
    // Clears the parameter texts left by earlier tests.
    InitParamTextStrings();
    platform::SetMessageBoxResponder([](const platform::MessageBoxRequest& box) {
      gShown.push_back({box.text, box.type, NumberFieldFocusCheck});
      return (box.type & platform::MB_TYPEMASK) == platform::MB_YESNO ? gAnswer : platform::IDOK;
    });
  }
  void TearDown() override {
    platform::SetMessageBoxResponder({});
    // Clears the subject so a later test does not insert it.
    gAlertSubject = Str255();
  }
  static std::string Param(int i) { return ParamTextString(i).Text(); }
  static std::string Last() { return gShown.empty() ? "<none>" : gShown.back().text; }
};

}  // namespace

TEST_F(AlertTest, FailureReachesTheUserWithItsReasonHintAndOperation) {
  ErrorAlert(-25113, MessageNumber(32609, 9));
  EXPECT_EQ(Param(0), "polygons must have at least 3 points");
  EXPECT_EQ(Param(1), "Re-arrange your simulation and try again.");
  EXPECT_EQ(Param(2), "delete the point");
  EXPECT_EQ(Last(), "Could not delete the point, because polygons must have at least 3 points. "
                    "Re-arrange your simulation and try again.");
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0].type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  // The check is 0 while the box is up and 1 afterwards.
  EXPECT_EQ(gShown[0].focusCheck, 0);
  EXPECT_EQ(NumberFieldFocusCheck, 1);
}

TEST_F(AlertTest, ReasonsForMessagesCommandsAndUnknownErrors) {
  struct Case {
    int16_t error;
    int32_t message;
    const char* text;
  } cases[] = {
      // No operation text: alert 130.
      {-108, 0, "Could not complete your request, because there is not enough memory. Try closing some windows and try again."},
      // An error no table covers.
      {1234, MessageNumber(32609, 16), "Could not paste data, because a program error occurred. "},
      // A range with item 0: known, no text, and the search stops there.
      {-25008, MessageNumber(32609, 1), "Could not compute the next frame, because a program error occurred. "},
      // The file table 1128 is preferred over 128's wider range of file errors.
      {-45, MessageNumber(32643, 1), "Could not start the application, because the file is locked. "
                                     "Use your file manager to make the file writable, then try again."},
      {-36, MessageNumber(32643, 1), "Could not start the application, because of a disk error. "},
  };
  for (const Case& c : cases) {
    ErrorAlert(c.error, c.message);
    EXPECT_EQ(Last(), c.text) << c.error;
  }
}

TEST_F(AlertTest, CommandNameAlertAndSubject) {
  auto fixtures = ScopedResourceLibraries::WithFixtures();
  // The second argument's item is 0, so its high half names a command instead of an operation.
  ErrorAlert(-25136, MessageNumber(500, 0));  // item 0: the high half is a command
  // 'errs' 1128 of the fixtures wins over their 128 for -25136.
  EXPECT_EQ(Param(0), "curved slots must have at least 2 points");
  EXPECT_EQ(Param(2), "Duplicate Objects");
  // With message 0 there is no operation text.
  ErrorAlert(-25136, 0);
  EXPECT_EQ(Param(2), "");
}

TEST_F(AlertTest, SubjectIsInsertedOnceAndNeverRescanned) {
  // The subject's own ^1 and ^0 must appear literally after it is inserted.
  gAlertSubject.AssignCString("plan ^1 ^0.kn");
  ErrorAlert(-43, MessageNumber(32643, 6));  // "open ^3"
  EXPECT_EQ(Last(), "Could not open plan ^1 ^0.kn, because either the document has been moved or its name has "
                    "been changed. ");
}

TEST_F(AlertTest, PlaceholderReplacement) {
  auto fixtures = ScopedResourceLibraries::WithFixtures();
  // Alert texts 1 to 3 come from the fixture libraries. In text 2, ^9 is not one of the four
  // placeholders and stays as written.
  SetParamText(Str255::FromCString("A").AsStringPtr(), Str255::FromCString("B").AsStringPtr(),
               Str255::FromCString("C").AsStringPtr(), Str255::FromCString("D").AsStringPtr());
  Str255 text;
  GetAlertText(text, 1);
  EXPECT_STREQ(text.Text(), "A and A (B)");
  GetAlertText(text, 2);
  EXPECT_STREQ(text.Text(), "cost ^9 for D");
  GetAlertText(text, 3);
  EXPECT_STREQ(text.Text(), "Exactly ninety-four characters of alert text end with the three placeholders here: A B C!");
  // With all texts empty, the reason falls back to the generic program-error text.
  SetParamText(Str255().AsStringPtr(), Str255().AsStringPtr(), Str255().AsStringPtr(), Str255().AsStringPtr());
  EXPECT_EQ(Param(0), "a program error occurred");
  const Str255 long200 = Str255::FromCString(std::string(200, 'x').c_str());
  // Two 200-character texts overflow the alert, and the result is clipped at 255 characters.
  SetParamText(long200.AsStringPtr(), long200.AsStringPtr(), Str255().AsStringPtr(), Str255().AsStringPtr());
  GetAlertText(text, 1);
  EXPECT_EQ(text.Length(), 255);
}

TEST_F(AlertTest, QuestionsAnswerYesOrNo) {
  gAnswer = platform::IDYES;
  // IDYES from the responder makes AskYesNo return true, and IDNO below makes ConfirmYesNo return
  // false.
  EXPECT_TRUE(AskYesNo(1503));
  EXPECT_EQ(gShown.back().type, platform::MB_YESNO | platform::MB_ICONQUESTION);
  EXPECT_EQ(Last(), "You must reset to the initial conditions before making changes. Reset now?");
  gAnswer = platform::IDNO;
  EXPECT_FALSE(ConfirmYesNo(1504));
}

TEST_F(AlertTest, ErrorStringLookups) {
  Str255 text = Str255::FromCString("kept");
  // A missing table gives false and leaves the text unchanged.
  EXPECT_FALSE(LookupErrorString(-25113, 4242, text));  // no such table
  EXPECT_STREQ(text.Text(), "kept");
  EXPECT_TRUE(GetErrorString(-27897, 131, text));
  EXPECT_STREQ(text.Text(), "Accelerations are high. ");
  EXPECT_TRUE(GetErrorString(-27850, 131, text));
  EXPECT_STREQ(text.Text(), "A simulation error has occurred.  Physical values may not be accurate");
  EXPECT_TRUE(GetErrorMessage(-27989, 131, text));
  EXPECT_STREQ(text.Text(), "This polygon has edges that cross. Its moment, mass and center of mass will be approximate "
                            "and it cannot collide with other bodies");
  // Returns the character after the first '^', or '\0' when '^' is the last character.
  EXPECT_EQ(PStrFindChar(Str255::FromCString("a^1").AsStringPtr(), '^'), '1');
  EXPECT_EQ(PStrFindChar(Str255::FromCString("a^").AsStringPtr(), '^'), '\0');
}

// Every error number the program raises finds a reason.
TEST_F(AlertTest, EveryRaisedErrorHasAReason) {
  // Each of these error numbers must find a non-empty reason in table 128.
  const int16_t errors[] = {2,      999,    -39,    -107,   -108,   -1708,  -20007, -25001, -25002, -25003, -25005,
                            -25007, -25011, -25104, -25107, -25113, -25114, -25117, -25124, -25127, -25140, -25141,
                            -25151, -25152, -25153, -25200, -25201, -25202, -25205, -25209, -25210, -25213, -25556,
                            -32768, -35,    -43,    -61,    -27898};
  for (int16_t e : errors) {
    Str255 text;
    EXPECT_TRUE(GetErrorString(e, 128, text)) << e;
    EXPECT_FALSE(text.IsEmpty()) << e;
  }
}

namespace {

// The application's top level: catches a failure and shows it unless silent.
void RunCommand(void (*command)()) {
  try {
    command();
  } catch (ZNException* failure) {
    if (failure->fError != 0) ErrorAlert(failure->fError, failure->fMessage);
    delete failure;
  }
}

}  // namespace

TEST_F(AlertTest, TopLevelShowsFailuresButNotSilentOnes) {
  RunCommand([] { Failure(0, 0); });
  EXPECT_TRUE(gShown.empty());
  RunCommand([] {
    // The empty handler runs, and the failure still reaches RunCommand, which shows it once.
    CatchFailures([] { Failure(-25113, MessageNumber(32609, 9)); }, [](int16_t, int32_t, void*) {}, nullptr);
  });
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(Param(2), "delete the point");
}
