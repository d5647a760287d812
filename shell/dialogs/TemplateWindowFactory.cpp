/*
 * Maps a template number to a dialog class, then makes and initialises its object. KindOfNumber
 * scans kTemplateKinds, whose ranges are inclusive, and the first match wins. NewDialogOfKind
 * creates the object and, for three kinds, sets the record's more-button command.
 * MakeTemplateWindowObject fills the record with the number as template id, cancel result and
 * template number, then initialises the dialog. For the float and vertex-table kinds it also
 * reopens the dialog and hides its window.
 */
#include "TemplateWindowFactory.h"

#include "TQuestionDialog.h"
#include "TTemplateDialogKinds.h"
#include "TVertexTableDialog.h"
#include "ZNException.h"
#include "platform/resource_image.h"

namespace {

enum class DialogKind {
  kNone, kProperties, kMoreDetails, kMoreChoices, kVectorSettings, kFloat, kVertexTable, kPlain, kQuestion
};

struct NumberRange {
  int16_t first, last;
  DialogKind kind;
};

// For example, 10412 falls in 10410 to 10414 and gives kMoreChoices, while 1710 matches no range
// and gives kNone.
constexpr NumberRange kTemplateKinds[] = {
    {1005, 1005, DialogKind::kProperties},    {1009, 1009, DialogKind::kProperties},
    {1014, 1014, DialogKind::kProperties},    {1056, 1056, DialogKind::kProperties},
    {1077, 1077, DialogKind::kProperties},    {1400, 1400, DialogKind::kProperties},
    {1500, 1500, DialogKind::kProperties},    {1711, 1713, DialogKind::kProperties},
    {1725, 1725, DialogKind::kProperties},    {10420, 10423, DialogKind::kProperties},
    {10425, 10425, DialogKind::kProperties},  {1015, 1015, DialogKind::kMoreDetails},
    {1039, 1039, DialogKind::kMoreDetails},   {1600, 1600, DialogKind::kMoreChoices},
    {10410, 10414, DialogKind::kMoreChoices}, {10416, 10416, DialogKind::kMoreChoices},
    {10424, 10424, DialogKind::kVectorSettings}, {10000, 10000, DialogKind::kFloat},
    {10100, 10100, DialogKind::kFloat},       {10200, 10200, DialogKind::kVertexTable},
    {1104, 1104, DialogKind::kPlain},         {1501, 1501, DialogKind::kQuestion},
};

DialogKind KindOfNumber(int16_t number) {
  for (const NumberRange& range : kTemplateKinds)
    if (number >= range.first && number <= range.last) return range.kind;
  return DialogKind::kNone;
}

TMacDialog* NewDialogOfKind(DialogKind kind, int16_t* moreCommand) {
  switch (kind) {
    case DialogKind::kProperties: return new TPropertiesDialog;
    // moreCommand is written only for these three kinds; the others leave the record's value as it
    // was.
    case DialogKind::kMoreDetails: *moreCommand = kMoreButtonCommand; return new TMoreDetailsDialog;
    case DialogKind::kMoreChoices: *moreCommand = kMoreButtonCommand; return new TMoreChoicesDialog;
    case DialogKind::kVectorSettings: return new TVectorSettingsDialog;
    case DialogKind::kFloat: return new TFloatDialog;
    case DialogKind::kVertexTable: return new TVertexTableDialog;
    case DialogKind::kPlain: *moreCommand = kMoreButtonCommand; return new TPlainMacDialog;
    case DialogKind::kQuestion: return new TQuestionDialog;
    case DialogKind::kNone: break;
  }
  return nullptr;
}

}  // namespace

TMacDialog* MakeTemplateWindowObject(int16_t number, TDialogDocument* document) {
  TTemplateRecord record;
  record.templateId = record.cancelResult = record.templateNumber = number;
  const DialogKind kind = KindOfNumber(number);
  TMacDialog* dialog = NewDialogOfKind(kind, &record.moreCommand);
  // A number with no kind gives null without creating anything.
  if (dialog == nullptr) return nullptr;
  record.object = dialog;
  // If initialisation throws a ZNException pointer, the half-made dialog is deleted and the
  // exception rethrown, so the caller receives a dialog only on success.
  try {
    dialog->IMacDialog(document, 0, record);
    // These two kinds are reopened and then hidden, so their window exists but is not shown.
    if (kind == DialogKind::kFloat || kind == DialogKind::kVertexTable) {
      static_cast<TTemplateDialog*>(dialog)->Reopen();
      dialog->RealWindow()->ShowWindow(platform::SW_HIDE);
    }
  } catch (ZNException*) {
    delete dialog;
    throw;
  }
  return dialog;
}
