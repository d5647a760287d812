// The yes/no question of window 1501: a dialog whose static text "ynST"
// shows the question; its OK button answers "OK__", Cancel the dialog's cancel
// result. AskWithQuestionWindow poses it and answers the code.
#pragma once

#include "PString.h"
#include "TMacDialog.h"
#include "TWindowsDialog.h"

inline constexpr int16_t kQuestionWindow = 1501;
inline constexpr uint32_t kQuestionTextCode = FourCC("ynST"), kAnswerOK = FourCC("OK__");

class TQuestionDialog : public TMacDialog {
  ZN_CLASS_ID(TMacDialog, 638)

public:
  void MakeHostWindow(const TTemplateRecord& record) override;
  // The OK button dismisses the question with "OK__".
  void DismissIfBlank() override;
  void SetQuestion(const Str255& question) { fQuestion = question; }
  // Puts the question into the window's text item; false when the window has none.
  bool ShowQuestion(TWindowsDialog& window);
  bool TextMissing() const { return fTextMissing; }

private:
  Str255 fQuestion;
  bool fTextMissing = false;
};

// The question's window: once its items are built it shows the question, or closes when it has no text item.
class TQuestionWindow : public TWindowsDialog {
public:
  TQuestionWindow(platform::CWnd* parent, int16_t templateNumber, TQuestionDialog* owner)
      : TWindowsDialog(parent, templateNumber, owner), fQuestion(owner) {}
  platform::BOOL OnInitDialog() override;

private:
  TQuestionDialog* fQuestion;
};

// Poses the question of window 1501 and answers the code of the button that ended it;
// raises -108 without the window and the resource failure without its text.
int32_t AskWithQuestionWindow(const Str255& question);
