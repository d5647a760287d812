// The document manager's file-name prompt. Saving offers the three formats
// of string 19988 (the current one, the older 2.5 one and Player Only),
// opening on the one the document was last saved in, and hands the chosen
// format back to the document through its save-format flags.
#pragma once

#include <string>

#include "TDocumentWorld.h"
#include "platform/windef.h"

class CZNDocManager : public TDocumentShell {
public:
  static constexpr int kSaveFilterString = 19988, kTemplateStrings = 20000;
  enum SaveFormat : platform::DWORD { kCurrentFormat = 1, kOlderFormat = 2, kPlayerOnly = 3 };
  // Too long a path for the document layer: a bad file name.
  static constexpr int16_t kBadFileName = -37;

  // (file name in and out, dialog title, flags added to the standard ones,
  // open or save): true when the user confirmed.
  bool DoPromptFileName(std::string& fileName, const std::string& title, platform::DWORD flags, bool open);
  bool PromptSavePath(TZNDoc* document, Str255& path) override;
};

// Field n (0-based) of the document template's newline-separated strings;
// empty when there is no such field.
std::string TemplateString(int field);
