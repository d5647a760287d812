// Hand-assembled dialog resources for the dialog tests: "fltr" item lists
// (little-endian), dialog templates in their compiled form (big-endian), the
// program resource image that holds them, a stand-in for the edit control
// class while the layer has none, and a message-box responder that counts
// the alerts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TFourCC.h"
#include "TMacApplication.h"
#include "TMacDialog.h"
#include "TTemplateDialog.h"
#include "TemplateWindowFactory.h"
#include "TWindowsDialog.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/resource_image.h"

// The style of an edit item's record: child, visible, tab stop, the editable bit.
inline constexpr uint32_t kEditStyle = 0x50010002;

// The bytes of a "fltr" resource: entries, each a header, records and a layout.
class FltrBytes {
public:
  FltrBytes& Count(int16_t count) {
    fCount = count;
    return *this;
  }
  FltrBytes& Entry(int16_t kind, const char* code, uint16_t format = 1, int16_t attached = 0) {
    ++fEntries;
    Short(kind);
    for (int i = 0; i < 4; ++i) fBody.push_back(static_cast<uint8_t>(code[i]));
    Short(static_cast<int16_t>(format));
    return Short(attached);
  }
  FltrBytes& Record(uint16_t id, uint32_t style, int16_t left, int16_t top, int16_t right, int16_t bottom,
                    const std::string& title) {
    Short(static_cast<int16_t>(id));
    Long(static_cast<int32_t>(style));
    Short(left).Short(top).Short(right).Short(bottom);
    fBody.insert(fBody.end(), title.begin(), title.end());
    fBody.push_back(0);
    return *this;
  }
  FltrBytes& Layout(int16_t grows, int16_t selector = 0, int16_t editable = 1, int16_t shown = 1) {
    return Short(grows).Short(selector).Short(editable).Short(shown);
  }
  // A NUL-terminated text of an item's data.
  FltrBytes& Text(const std::string& text) {
    fBody.insert(fBody.end(), text.begin(), text.end());
    fBody.push_back(0);
    return *this;
  }
  FltrBytes& Short(int16_t v) {
    fBody.push_back(static_cast<uint8_t>(v & 0xFF));
    fBody.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    return *this;
  }
  FltrBytes& Long(int32_t v) {
    for (int i = 0; i < 4; ++i) fBody.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  std::vector<uint8_t> Bytes() const {
    const int16_t count = fCount.value_or(fEntries);
    std::vector<uint8_t> out(fBody.size() + 2);
    out[0] = static_cast<uint8_t>(count & 0xFF);
    out[1] = static_cast<uint8_t>((count >> 8) & 0xFF);
    std::copy(fBody.begin(), fBody.end(), out.begin() + 2);
    return out;
  }
  size_t BodySize() const { return fBody.size(); }
  // The bytes without the count word (for the other little-endian tables).
  const std::vector<uint8_t>& Body() const { return fBody; }

private:
  std::vector<uint8_t> fBody;
  std::optional<int16_t> fCount;
  int16_t fEntries = 0;
};

struct TemplateControl {
  std::string className, text;
  uint16_t id;
  uint32_t style;
  int16_t x, y, cx, cy;
};

// A compiled dialog template of the given size in dialog units.
inline std::vector<uint8_t> DialogTemplateBytes(int16_t cx, int16_t cy, const std::vector<TemplateControl>& controls) {
  std::vector<uint8_t> out;
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
  };
  auto u32 = [&](uint32_t v) {
    u16(v >> 16);
    u16(v & 0xFFFF);
  };
  auto text = [&](const std::string& s) {
    u16(static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  };
  u32(0x80C80000);
  u16(0), u16(0), u16(static_cast<uint16_t>(cx)), u16(static_cast<uint16_t>(cy));
  u16(8);
  text("MS Sans Serif");
  text("Properties");
  u16(static_cast<uint32_t>(controls.size()));
  for (const TemplateControl& c : controls) {
    text(c.className);
    text(c.text);
    u16(c.id);
    u32(c.style);
    u16(static_cast<uint16_t>(c.x)), u16(static_cast<uint16_t>(c.y)), u16(static_cast<uint16_t>(c.cx)),
        u16(static_cast<uint16_t>(c.cy));
  }
  return out;
}

inline platform::ResourceEntry CodeResource(const char* type, uint32_t number, std::vector<uint8_t> data) {
  platform::ResourceEntry e;
  e.typeName = type;
  e.number = number;
  e.data = std::move(data);
  return e;
}

inline platform::ResourceEntry DialogResource(uint32_t number, std::vector<uint8_t> data) {
  platform::ResourceEntry e;
  e.typeNumber = platform::RT_DIALOG;
  e.number = number;
  e.data = std::move(data);
  return e;
}

// Makes the entries the program's own resources for the test's lifetime.
class ProgramResources {
public:
  explicit ProgramResources(const std::vector<platform::ResourceEntry>& entries) {
    platform::SetProgramResourceImage(platform::WriteResourceImage(entries));
  }
  ~ProgramResources() { platform::SetProgramResourceImage(platform::WriteResourceImage({})); }
};

// Registers a stand-in "EDIT" class (text kept by the window, typed characters
// appended) when the layer has none yet.
void EnsureEditClass();

// Answers every message box with `answer` and counts them.
class AlertCounter {
public:
  explicit AlertCounter(int answer = platform::IDOK);
  ~AlertCounter();
  int count = 0;
  std::vector<std::string> texts;
};

inline constexpr int16_t kItemsDialog = 500;

// A modeless dialog of template 500 (with the given template controls) built from the "fltr" bytes.
class ItemsDialog {
public:
  explicit ItemsDialog(const std::vector<uint8_t>& fltr, const std::vector<TemplateControl>& controls = {})
      : fResources({DialogResource(kItemsDialog, DialogTemplateBytes(200, 100, controls)),
                    CodeResource("fltr", kItemsDialog, fltr)}) {
    EnsureEditClass();
    TTemplateRecord record;
    record.object = fDialog.get();
    record.templateId = record.cancelResult = record.templateNumber = kItemsDialog;
    fDialog->IMacDialog(nullptr, 0, record);
    fDialog->ShowModeless();
  }
  TWindowsDialog& Window() { return *fDialog->RealWindow(); }
  int32_t Count() { return Window().Items()->GetSize(); }
  TDialogItem* At(int32_t i) { return static_cast<TDialogItem*>(Window().Items()->At(i)); }
  TMacDialog& Dialog() { return *fDialog; }

private:
  ProgramResources fResources;
  std::unique_ptr<TMacDialog> fDialog = std::make_unique<TMacDialog>();
};

// A dialog template of the number (with the given controls) and its "fltr" list, before the other resources.
inline std::vector<platform::ResourceEntry> DialogResources(int16_t number, const std::vector<uint8_t>& fltr,
                                                            std::vector<platform::ResourceEntry> more = {},
                                                            const std::vector<TemplateControl>& controls = {}) {
  more.push_back(DialogResource(number, DialogTemplateBytes(200, 100, controls)));
  more.push_back(CodeResource("fltr", number, fltr));
  return more;
}

// A template dialog of the number, modeless and shown, editing the objects.
inline TTemplateDialog* OpenModeless(int16_t number, TObjectList* objects) {
  TMacDialog* dialog = MakeTemplateWindowObject(number, nullptr);
  auto* properties = static_cast<TTemplateDialog*>(dialog);
  properties->SetEditedObjects(objects, nullptr, nullptr, 1);
  properties->ShowModeless();
  properties->RealWindow()->ShowWindow(platform::SW_SHOW);
  // The update asked for while the window was hidden runs now that it shows.
  while (GetMacApplication()->PerformNextCommand()) {
  }
  return properties;
}

// Runs steps one timer tick apart inside whatever loop is pumping (a modal dialog's).
class Responder : public platform::CWnd {
public:
  explicit Responder(std::vector<std::function<void()>> steps) : fSteps(std::move(steps)) {
    CreateEx(0, nullptr, "", 0, 0, 0, 1, 1, nullptr, 0);
    SetTimer(1, 1);
  }
  ~Responder() override { DestroyWindow(); }

protected:
  void OnTimer(uintptr_t) override {
    if (fNext >= fSteps.size()) {
      KillTimer(1);
      return;
    }
    fSteps[fNext++]();
  }

private:
  std::vector<std::function<void()>> fSteps;
  size_t fNext = 0;
};
