/*
 * Throttles the progress callback by the environment's tick clock, creates the progress dialog
 * when it is first needed, and polls one event under a temporary timer. The environment pointer is
 * global and defaults to a plain one whose dialog window is null, so FailNIL then raises inside
 * the callback. Failures are caught as ZNException pointers, copied into the record and deleted,
 * for ReportProgressError to raise later.
 */
#include "ProgressCallback.h"

#include <cmath>

#include "TRunProgressDialog.h"
#include "ToolboxSubstitutes.h"
#include "WindowTimers.h"
#include "ZNException.h"

namespace {

constexpr int32_t kQuietStartTicks = 120;
constexpr int32_t kTicksBetweenPolls = 20;
constexpr uintptr_t kPollTimerId = 6543;
constexpr uint32_t kPollTimerMilliseconds = 100;

// Without a shell: the toolbox clock, no window, nothing to poll, no dialog.
class PlainEnvironment : public ProgressEnvironment {
public:
  int32_t Ticks() override { return TickCount(); }
  platform::HWND MainWindow() override { return nullptr; }
  void PollEvent() override {}
  ProgressDialogWindow* NewDialogWindow() override { return nullptr; }
};

PlainEnvironment gPlainProgressEnvironment;
ProgressEnvironment* gProgressEnvironment = &gPlainProgressEnvironment;

int16_t Percentage(double first, double second, double third) {
  // This is the share of the way from first to third that second has reached: first 10, second 7,
  // third 0 gives trunc(3/10*100) = 30.
  const double percent = std::trunc((first - second) / (first - third) * 100);
  // The negated comparison also sends NaN to -32768.
  if (!(percent > -32768)) return -32768;
  return percent < 32767 ? static_cast<int16_t>(percent) : 32767;
}

void PollOnce() {
  const platform::HWND window = gProgressEnvironment->MainWindow();
  DoSetTimer(window, kPollTimerId, kPollTimerMilliseconds, nullptr);
  try {
    gProgressEnvironment->PollEvent();
  } catch (ZNException*) {
    DoKillTimer(window, kPollTimerId);
    throw;
  }
  DoKillTimer(window, kPollTimerId);
}

}  // namespace

TProgressRecord::TProgressRecord(int16_t ownerValue)
    : fNextTick(gProgressEnvironment->Ticks() + kQuietStartTicks), fOwnerValue(ownerValue) {}

ProgressEnvironment* SetProgressEnvironment(ProgressEnvironment* environment) {
  ProgressEnvironment* previous = gProgressEnvironment;
  gProgressEnvironment = environment != nullptr ? environment : &gPlainProgressEnvironment;
  return previous;
}

int32_t ProgressCallback(TProgressRecord* record, double first, double second, double third) {
  if (gProgressEnvironment->Ticks() <= record->fNextTick) return 0;
  try {
    if (TRunProgressDialog::Shown() == nullptr) {
      ProgressDialogWindow* window = gProgressEnvironment->NewDialogWindow();
      FailNIL(window);
      (new TRunProgressDialog(window))->CreateModeless();
    }
    // When third equals first the division would be by zero, so the shown percentage is left
    // unchanged.
    if (third != first) TRunProgressDialog::Shown()->SetPercent(Percentage(first, second, third));
    record->fNextTick = gProgressEnvironment->Ticks() + kTicksBetweenPolls;
    PollOnce();
  } catch (ZNException* failure) {
    record->fError = failure->fError;
    record->fMessage = failure->fMessage;
    // The record now holds the failure, so the exception object is deleted and the computation is
    // asked to stop.
    delete failure;
    return 1;
  }
  return TRunProgressDialog::CancelPressed() ? 1 : 0;
}

void ReportProgressError(const TProgressRecord& record) {
  if (record.fError != 0) Failure(record.fError, record.fMessage);
}

void CloseProgressDialog() {
  if (TRunProgressDialog* dialog = TRunProgressDialog::Shown()) dialog->Close();
}
