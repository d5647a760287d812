/*
 * Prompts for a document's file name with the platform file dialog, for opening or for saving. The
 * dialog's default extension and the open filter come from the newline-separated fields of
 * template string resource 20000. The save filter is string 19988. The save dialog preselects a
 * format from the play-only switch and the save-format flag, and writes the user's choice back to
 * both. PromptSavePath turns the document layer's Str255 path into a std::string for the dialog
 * and back again, and refuses paths longer than 255 characters.
 */
#include "CZNDocManager.h"

#include "GetResource.h"
#include "TLink.h"
#include "TZNDoc.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"
#include "platform/file_dialog.h"
#include "platform/resource.h"
#include "platform/win_app.h"

namespace {

// Indexes of fields in the template string (0-based, as TemplateString counts them): 3 is the
// filter's display name and 4 its extension.
constexpr int kTemplateFilterName = 3, kTemplateFilterExtension = 4;
constexpr int16_t kPromptTexts = 248, kSavePromptIndex = 1;

// Reads a string resource from the first resource library; a length of zero or less gives an empty
// string.
std::string LoadedString(int id) {
  char text[512];
  const int length = platform::LoadString(GetResourceLibrary1(), static_cast<platform::UINT>(id), text, sizeof text);
  return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

// The extension without its dot, as the dialog adds it to a bare name.
std::string DefaultExtension() {
  const std::string extension = TemplateString(kTemplateFilterExtension);
  return !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
}

// The player-only switch wins over the save-format flag. With gPlayOnlyChoice 0 and the flag set,
// the dialog opens on filter 2 (kOlderFormat).
platform::DWORD InitialSaveFormat() {
  if (gPlayOnlyChoice) return CZNDocManager::kPlayerOnly;
  return GetSaveFormatFlag() ? CZNDocManager::kOlderFormat : CZNDocManager::kCurrentFormat;
}

}  // namespace

// Skips one newline per field, then takes text up to the next newline. For "a\nb\nc" and field 1,
// start becomes 2 and the result is "b". For the last field, find returns npos, so substr runs to
// the end of the string.
std::string TemplateString(int field) {
  const std::string strings = LoadedString(CZNDocManager::kTemplateStrings);
  size_t start = 0;
  for (int i = 0; i < field; ++i) {
    start = strings.find('\n', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return strings.substr(start, strings.find('\n', start) - start);
}

bool CZNDocManager::DoPromptFileName(std::string& fileName, const std::string& title, platform::DWORD flags,
                                     bool open) {
  const platform::DWORD standard = platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT;
  const std::string extension = DefaultExtension();
  if (open) {
    // The filter is pairs of display text and pattern, each part ended by '|', with a second '|'
    // closing the list. For extension "kn" this gives name|*.kn|*.*|*.*||.
    const std::string filter = TemplateString(kTemplateFilterName) + "|*." + extension + "|*.*|*.*||";
    platform::CFileDialog dialog(platform::TRUE, extension.c_str(), fileName.c_str(), standard | flags, filter.c_str(),
                                 platform::AfxGetMainWnd());
    dialog.SetWindowText(title.c_str());
    if (dialog.DoModal() != platform::IDOK) return false;
    fileName = dialog.GetPathName();
    return true;
  }
  const std::string filter = LoadedString(kSaveFilterString);
  platform::CFileDialog dialog(platform::FALSE, extension.c_str(), fileName.c_str(), standard | flags, filter.c_str(),
                               platform::AfxGetMainWnd());
  dialog.SetWindowText(title.c_str());
  // nFilterIndex counts from 1, so it lines up with SaveFormat's values 1 to 3 and with the order
  // of the filters in string 19988.
  dialog.m_ofn.nFilterIndex = InitialSaveFormat();
  if (dialog.DoModal() != platform::IDOK) return false;
  // Both settings are derived from the filter the user left selected. Choosing the current format
  // clears both of them.
  SetSaveFormatFlag(dialog.m_ofn.nFilterIndex == kOlderFormat ? 1 : 0);
  gPlayOnlyChoice = dialog.m_ofn.nFilterIndex == kPlayerOnly ? 1 : 0;
  fileName = dialog.GetPathName();
  return true;
}

bool CZNDocManager::PromptSavePath(TZNDoc*, Str255& path) {
  std::string fileName(path.Text(), static_cast<size_t>(path.Length()));
  Str255 prompt;
  GetIndString(prompt, kPromptTexts, kSavePromptIndex);
  // The title is entry kSavePromptIndex of string list 248, and no flags are added to the standard
  // ones.
  if (!DoPromptFileName(fileName, std::string(prompt.Text(), static_cast<size_t>(prompt.Length())), 0, false))
    return false;
  // A path cut to fit would save into another file.
  if (fileName.size() > 255) Failure(kBadFileName, 0);
  path.AssignCString(fileName.c_str());
  return true;
}
