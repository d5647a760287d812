// Doubles of the documents, the run and the script host, and an application
// that records its alerts instead of showing them.
#pragma once

#include <string>
#include <vector>

#include "ShellServices.h"
#include "TZNApp.h"

// One ShowError call, kept in call order by RecordingApp.
struct Alert {
  int16_t error;
  int32_t message;
};

// An application initialised by its own constructor. Its error alerts are kept in alerts instead
// of being shown, and exits counts OnAppExit calls, each of which is still passed on to the base.
class RecordingApp : public TZNApp {
public:
  RecordingApp() { IZNApp(); }
  void ShowError(int16_t error, int32_t message) override { alerts.push_back({error, message}); }
  void OnAppExit() override {
    ++exits;
    TZNApp::OnAppExit();
  }
  std::vector<Alert> alerts;
  int exits = 0;
};

// A document double whose calls are counted or recorded. OnOpenDocument answers readable.
// SaveModified answers false, meaning the close was cancelled, when cancelSave is set.
class FakeDocument : public TShellDocument {
public:
  explicit FakeDocument(std::string path = {}) : path(std::move(path)) {}
  int32_t GetChangeCount() const override { return changeCount; }
  void SetChangeCount(int32_t count) override { changeCount = count; }
  std::string GetPathName() const override { return path; }
  bool OnOpenDocument(const std::string& file) override {
    opened = file;
    return readable;
  }
  void SetPathName(const std::string& file) override { path = file; }
  void MakeWindows(bool, const std::string&) override { ++windowsMade; }
  void BringToFront() override { ++broughtToFront; }
  bool SaveModified() override {
    ++saveQuestions;
    return !cancelSave;
  }
  void CloseDocument() override { ++closes; }

  std::string path, opened;
  int32_t changeCount = 0;
  bool readable = true, cancelSave = false;
  int windowsMade = 0, broughtToFront = 0, saveQuestions = 0, closes = 0;
};

// Records the kind, type and template flag of each request in parallel vectors, and keeps each new
// FakeDocument in made, in creation order.
class FakeFactory : public TDocumentFactory {
public:
  TShellDocument* CreateNewDocument(int16_t kind, uint32_t type, bool asTemplate) override {
    kinds.push_back(kind);
    types.push_back(type);
    templates.push_back(asTemplate);
    auto* document = new FakeDocument;
    made.push_back(document);
    return document;
  }
  std::vector<int16_t> kinds;
  std::vector<uint32_t> types;
  std::vector<bool> templates;
  std::vector<FakeDocument*> made;
};

// A run that reports itself in progress until StopRun clears the flag and counts the stop.
class FakeRun : public TRunControl {
public:
  bool RunInProgress() const override { return running; }
  void StopRun() override {
    running = false;
    ++stops;
  }
  bool running = true;
  int stops = 0;
};

class FakeScripts : public TScriptManagerBase {
public:
  // The text is copied by its length, so it need not be zero-terminated. Every script returns
  // status.
  int16_t RunScriptText(const char* text, int32_t length) override {
    scripts.emplace_back(text, static_cast<size_t>(length));
    return status;
  }
  void RunScriptFile(const std::string& path) override { files.push_back(path); }
  bool ScriptRunning() const override { return running; }
  int16_t CountMenuItems() const override { return static_cast<int16_t>(menuItems.size()); }
  // Positions are 1-based: position 1 reads menuItems[0].
  std::string GetMenuItem(int16_t position) const override { return menuItems[static_cast<size_t>(position - 1)]; }
  // The position is ignored; only the commands are kept, in call order.
  void SetMenuItemCommand(int16_t, int32_t command) override { menuCommands.push_back(command); }
  std::vector<std::string> scripts, files, menuItems;
  std::vector<int32_t> menuCommands;
  int16_t status = 0;
  bool running = false;
};
