// The five kinds of template dialog the window factory makes: the plain
// properties dialog, the more-choices dialog (its choice command closes it as
// OK and goes on to the document), the more-details dialog (a details area,
// item group number + 1, that grows and shrinks the window by the height of
// its "MDDi" resource), the vector settings dialog and the floating dialog.
#pragma once

#include "TTemplateDialog.h"

inline constexpr uint32_t kMoreCode = FourCC("more");

class TPropertiesDialog : public TTemplateDialog {
  ZN_CLASS_ID(TTemplateDialog, 425)

public:
  void IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record) override;

protected:
  bool FiltersObjects(int16_t filtered) const override { return filtered != 0 && fClassFilter != 0; }
};

class TMoreChoicesDialog : public TPropertiesDialog {
  ZN_CLASS_ID(TPropertiesDialog, 427)

public:
  void IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record) override;
  TCommand* DoMenuCommand(int16_t command) override;
  void DoSetupMenus() override;
  void DoItemEvent(TObject* source, int16_t event) override;
  int16_t IsPropertyCode(uint32_t code) override;

  int16_t fChoiceCommand = 0;
  Str255 fTitle;
  int16_t fItemEventSeen = 0;
};

// The height change of the details area: `eighths` of the dialog base unit less 3 (at 20) or less 2.
int32_t DetailsHeightDelta(int16_t eighths, int baseUnitHeight);

class TMoreDetailsDialog : public TPropertiesDialog {
  ZN_CLASS_ID(TPropertiesDialog, 429)

public:
  void DoItemEvent(TObject* source, int16_t event) override;
  void LoadItemValues() override;
  int16_t ShowGroup(int16_t n, int16_t show) override;
  int16_t IsPropertyCode(uint32_t code) override;

private:
  int16_t DetailsHeight() const;
};

class TVectorSettingsDialog : public TPropertiesDialog {
  ZN_CLASS_ID(TPropertiesDialog, 428)

public:
  static constexpr int16_t kSettingsClass = 687;
  void IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record) override;
  void SetEditedObjects(TObjectList* objects, TDialogDocument* document, TObject* world, int16_t show) override;

  TObject* fSettings = nullptr;
};

class TFloatDialog : public TTemplateDialog {
  ZN_CLASS_ID(TTemplateDialog, 426)

public:
  void IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record) override;
  int16_t CommitsOnSelectionChange() override { return fActive; }

  int32_t fSubclassField = 0;
};
