/*
 * Checks ProgressCallback, which a long computation calls with a TProgressRecord. It stays quiet
 * until the record's next tick, then opens the progress dialog and shows a percent that only
 * grows. It lets the application poll events, and it returns 1 to stop on Cancel or on a caught
 * failure. A caught failure waits in the record until ReportProgressError raises it.
 * FakeEnvironment installs itself for one test, supplies a tick clock the test can set and fake
 * windows, and logs texts, polls, windows and modal depth.
 */
#include "ProgressCallback.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TRunProgressDialog.h"
#include "ZNException.h"

namespace {

// Shared by the environment and every window it makes. With failCreate set, window creation fails.
struct Log {
  std::vector<std::string> texts;
  int polls = 0, windows = 0, modal = 0;
  bool failCreate = false;
};

class FakeWindow : public ProgressDialogWindow {
public:
  explicit FakeWindow(Log& log) : fLog(log) { ++fLog.windows; }
  bool Create(TRunProgressDialog& dialog) override {
    if (fLog.failCreate) return false;
    fDialog = &dialog;
    dialog.OnInitDialog();
    return true;
  }
  void SetItemText(int item, const Str255& text) override {
    EXPECT_EQ(item, kProgressPercentItem);
    fLog.texts.push_back(text.Text());
  }
  // Destroying the window hands the dialog to its PostNcDestroy.
  void Destroy() override { fDialog->PostNcDestroy(); }
  void BeginModalState() override { ++fLog.modal; }
  void EndModalState() override { --fLog.modal; }

private:
  Log& fLog;
  TRunProgressDialog* fDialog = nullptr;
};

class FakeEnvironment : public ProgressEnvironment {
public:
  FakeEnvironment() { fPrevious = SetProgressEnvironment(this); }
  // Closes any dialog before restoring the previous environment, so no dialog carries into the
  // next test.
  ~FakeEnvironment() override {
    CloseProgressDialog();
    SetProgressEnvironment(fPrevious);
  }
  int32_t Ticks() override { return now; }
  platform::HWND MainWindow() override { return nullptr; }
  // pollAction lets a test act while the callback yields to the application.
  void PollEvent() override {
    ++log.polls;
    if (pollAction) pollAction();
  }
  ProgressDialogWindow* NewDialogWindow() override { return new FakeWindow(log); }

  int32_t now = 1000;
  Log log;
  std::function<void()> pollAction;

private:
  ProgressEnvironment* fPrevious;
};

TEST(ProgressCallback, QuietForTwoSecondsThenEveryTwentyTicks) {
  FakeEnvironment environment;
  TProgressRecord record(7);
  // Made at tick 1000, the record first acts after 1120.
  EXPECT_EQ(record.fNextTick, 1120);
  EXPECT_EQ(record.fOwnerValue, 7);
  environment.now = 1120;
  // At exactly 1120 it is not yet past the next tick, so nothing opens and nothing polls.
  EXPECT_EQ(ProgressCallback(&record, 0, 50, 100), 0);
  EXPECT_EQ(environment.log.windows, 0) << "a short computation shows nothing";
  EXPECT_EQ(environment.log.polls, 0);

  environment.now = 1121;
  EXPECT_EQ(ProgressCallback(&record, 0, 50, 100), 0);
  ASSERT_NE(TRunProgressDialog::Shown(), nullptr);
  EXPECT_EQ(environment.log.modal, 1);
  EXPECT_EQ(environment.log.texts, (std::vector<std::string>{"0", "50"}));
  EXPECT_EQ(environment.log.polls, 1);
  // After showing, the next tick is 1121 + 20 = 1141. At 1141 itself there is no second poll.
  EXPECT_EQ(record.fNextTick, 1141);

  environment.now = 1141;
  ProgressCallback(&record, 0, 60, 100);
  EXPECT_EQ(environment.log.polls, 1);
  CloseProgressDialog();
  EXPECT_EQ(TRunProgressDialog::Shown(), nullptr);
  EXPECT_EQ(environment.log.modal, 0);
}

TEST(ProgressCallback, PercentOnlyGrows) {
  FakeEnvironment environment;
  TProgressRecord record(0);
  const struct {
    double first, second, third;
  } calls[] = {{10, 4.5, 0}, {10, 6, 0}, {5, 1, 5}, {0, 99.9, 100}};
  for (const auto& call : calls) {
    // Adding 200 ticks puts every call past the next tick.
    environment.now += 200;
    ProgressCallback(&record, call.first, call.second, call.third);
  }
  // 55, then 40 is not shown, equal first and third show nothing, 99.9 cuts to 99.
  EXPECT_EQ(environment.log.texts, (std::vector<std::string>{"0", "55", "99"}));
  EXPECT_EQ(environment.log.windows, 1);
}

TEST(ProgressCallback, CancelStopsTheComputation) {
  FakeEnvironment environment;
  TProgressRecord record(0);
  environment.now += 200;
  EXPECT_EQ(ProgressCallback(&record, 0, 1, 2), 0);
  // The user presses Cancel while the callback lets the application run.
  environment.pollAction = [] { TRunProgressDialog::Shown()->OnCancel(); };
  environment.now += 200;
  EXPECT_EQ(ProgressCallback(&record, 0, 1, 2), 1);
  EXPECT_EQ(TRunProgressDialog::Shown(), nullptr);
  EXPECT_TRUE(TRunProgressDialog::CancelPressed());
  EXPECT_EQ(environment.log.modal, 0);

  environment.pollAction = nullptr;
  environment.now += 200;
  EXPECT_EQ(ProgressCallback(&record, 0, 1, 2), 0) << "a new dialog clears the cancel";
}

TEST(ProgressCallback, FailuresWaitInTheRecord) {
  FakeEnvironment environment;
  TProgressRecord record(0);
  // A failure raised inside the poll is caught. Its code is stored in the record and the callback
  // returns 1.
  environment.pollAction = [] { Failure(-25104, 0x7F610003); };
  environment.now += 200;
  EXPECT_EQ(ProgressCallback(&record, 0, 1, 2), 1);
  EXPECT_EQ(record.fError, -25104);
  try {
    ReportProgressError(record);
    ADD_FAILURE() << "not raised";
  } catch (ZNException* failure) {
    EXPECT_EQ(failure->fError, -25104);
    EXPECT_EQ(failure->fMessage, 0x7F610003);
    delete failure;
  }
  ReportProgressError(TProgressRecord(0));  // nothing stored, nothing raised
  CloseProgressDialog();

  // When the window cannot be created, the callback returns 1 with error −108 and shows no dialog.
  environment.log.failCreate = true;
  environment.pollAction = nullptr;
  TProgressRecord second(0);
  environment.now += 200;
  EXPECT_EQ(ProgressCallback(&second, 0, 1, 2), 1);
  EXPECT_EQ(second.fError, -108);
  EXPECT_EQ(TRunProgressDialog::Shown(), nullptr);
  EXPECT_EQ(environment.log.modal, 0);
}

}  // namespace
