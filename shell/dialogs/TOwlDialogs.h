// The real windows of particular template-dialog kinds, chosen by the class
// of the dialog object: a more-choices button (control 453) that closes the
// dialog and asks the document for the choice command, buttons that open and
// close the details area (453 more, 454 fewer), and the floating dialog,
// which ignores Return and Escape and hides instead of closing.
#pragma once

#include "TWindowsDialog.h"

inline constexpr uint16_t kMoreButton = 453, kFewerButton = 454;

// The base of the three: class ids answer their own and 342.
class TOwlDialogBase : public TWindowsDialog {
public:
  TOwlDialogBase(platform::CWnd* parent, int16_t templateNumber, TMacDialog* owner, int16_t choiceCommand)
      : TWindowsDialog(parent, templateNumber, owner), fChoiceCommand(choiceCommand) {}
  int16_t ChoiceCommand() const { return fChoiceCommand; }

protected:
  int16_t fChoiceCommand;
};

class TOwlMoreChoicesDialog : public TOwlDialogBase {
public:
  static constexpr int16_t kClassId = 343;
  TOwlMoreChoicesDialog(platform::CWnd* parent, int16_t templateNumber, TMacDialog* owner, int16_t choiceCommand);
  bool IsMemberClass(int16_t id) const override { return id == kClassId || TWindowsDialog::IsMemberClass(id); }
  int16_t GetAncestorClassId(int16_t level) const override {
    return level == 0 ? kClassId : TWindowsDialog::GetAncestorClassId(static_cast<int16_t>(level - 1));
  }
  void OnMoreChoices();
};

class TOwlMoreDetailsDialog : public TOwlDialogBase {
public:
  static constexpr int16_t kClassId = 344;
  TOwlMoreDetailsDialog(platform::CWnd* parent, int16_t templateNumber, TMacDialog* owner, int16_t choiceCommand);
  bool IsMemberClass(int16_t id) const override { return id == kClassId || TWindowsDialog::IsMemberClass(id); }
  int16_t GetAncestorClassId(int16_t level) const override {
    return level == 0 ? kClassId : TWindowsDialog::GetAncestorClassId(static_cast<int16_t>(level - 1));
  }
  void OnDetails(bool more);
};

class TOwlFloatDialog : public TOwlDialogBase {
public:
  static constexpr int16_t kClassId = 345;
  TOwlFloatDialog(platform::CWnd* parent, int16_t templateNumber, TMacDialog* owner, int16_t choiceCommand)
      : TOwlDialogBase(parent, templateNumber, owner, choiceCommand) {}
  bool IsMemberClass(int16_t id) const override { return id == kClassId || TWindowsDialog::IsMemberClass(id); }
  int16_t GetAncestorClassId(int16_t level) const override {
    return level == 0 ? kClassId : TWindowsDialog::GetAncestorClassId(static_cast<int16_t>(level - 1));
  }
  void OnOK() override {}
  void OnCancel() override {}

  int16_t fDestroyOnClose = 0;

protected:
  void OnClose() override;
};
