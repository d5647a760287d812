// Test doubles of the subsystems above the model: an item-log writer and
// reader that record every item as (tag, kind, value), a frame history that
// records locks, clones and deletions, and a formula evaluator.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <string>
#include <vector>

#include "TFormulaValue.h"
#include "TFrameHistory.h"
#include "THandlerLink.h"
#include "TLink.h"
#include "TModelDialogs.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ZNException.h"

// The text a formula value shows: its formula, or its constant's number.
inline std::string TextOf(const TFormulaValue& value) {
  Str255 text;
  value.GetText(text);
  return text.Text();
}

// What an object answers for one numbered field of the coordinates bar.
struct Field {
  TFormulaValue* value = nullptr;
  double number = 0, minimum = 0, maximum = 0;
  int16_t enabled = 0, isSet = 0, flags = 0;
  FormulaDimension dimension = 0;
  Str255 label;
  int32_t answer = 0;
};
inline Field FieldOf(TLink* object, int16_t index) {
  Field f;
  f.answer = object->GetIndexedField(index, f.minimum, f.maximum, f.dimension, f.value, f.enabled, f.isSet, f.number,
                                     f.label, f.flags);
  return f;
}

// The model's dialogs, recording each window asked for and each warning;
// installed while it lives.
class RecordingDialogs : public TModelDialogs {
public:
  RecordingDialogs() { SetModelDialogs(this); }
  ~RecordingDialogs() override { SetModelDialogs(nullptr); }
  TCommand* NewSelectionDialogCommand(int16_t command, TLink* object) override {
    opened.emplace_back(command, object);
    return nullptr;
  }
  void ShowWarning(const Str255& text) override { warnings.emplace_back(text.Text()); }
  std::vector<std::pair<int16_t, TLink*>> opened;
  std::vector<std::string> warnings;
};

struct LogItem {
  LogItem() = default;
  LogItem(int16_t t, char k, int32_t i = 0) : tag(t), kind(k), integer(i) {}
  int16_t tag = 0;
  char kind = 0;  // 'T' tag, 'S' short, 'L' long, 'D' double, 'P' string, 'C' code, 'H' handle, 'R' colour, 'Y' style
  int32_t integer = 0;
  double number = 0;
  std::string text;
  RGBColor colour;
  TextStyle style;
};

class ItemLogWriter : public TObjectWriter {
public:
  bool AlreadyWritten(TLink* object) override { return !written.insert(object).second; }
  void AddTag(TLink* object, int16_t tag) override {
    if (!interfaceTags && tag >= kFirstInterfaceTag) return;
    fTag = tag;
    tags.push_back(tag);
    Push('T').integer = tag;
    object->WriteTag(tag, *this);
  }
  bool WritesInterfaceTags() const override { return interfaceTags; }
  void WriteShort(int32_t value) override { Push('S').integer = value; }
  void WriteLong(int32_t value) override { Push('L').integer = value; }
  void WriteDouble(double value) override { Push('D').number = value; }
  void WritePString(ConstStringPtr text) override { Push('P').text.assign(reinterpret_cast<const char*>(text + 1), text[0]); }
  void WriteFourCharCode(uint32_t code) override { Push('C').integer = static_cast<int32_t>(code); }
  void WriteHandle(Handle handle) override {
    LogItem& item = Push('H');
    if (handle) item.text.assign(*handle, static_cast<size_t>(GetHandleSize(handle)));
  }
  void WriteColor(const RGBColor& colour) override { Push('R').colour = colour; }
  void WriteTextStyle(const TextStyle& style) override { Push('Y').style = style; }

  // The items of one record, without its tag item.
  std::vector<LogItem> Record(int16_t tag) const {
    std::vector<LogItem> out;
    bool in = false;
    for (const LogItem& item : items) {
      if (item.kind == 'T') in = item.integer == tag;
      else if (in) out.push_back(item);
    }
    return out;
  }

  std::vector<LogItem> items;
  std::vector<int16_t> tags;
  std::set<TLink*> written;
  bool interfaceTags = true;

private:
  LogItem& Push(char kind) {
    items.push_back(LogItem{fTag, kind});
    return items.back();
  }
  int16_t fTag = 0;
};

// Replays a log into one object: every tag item hands the following items
// to the object's ReadTag; an item of the wrong kind or past the record is
// the format error -25002.
class ItemLogReader : public TObjectReader {
public:
  explicit ItemLogReader(std::vector<LogItem> items) : fItems(std::move(items)) { fKept = NewHandle(0); }
  ~ItemLogReader() override { DisposeHandle(fKept); }

  // Reads every record into the object; answers the tags that it did not handle.
  std::vector<int16_t> ReadInto(TLink* object) {
    std::vector<int16_t> unhandled;
    for (fNext = 0; fNext < fItems.size();) {
      const LogItem& head = fItems[fNext++];
      fTag = static_cast<int16_t>(head.integer);
      if (!(object->ReadTag(fTag, *this) & 0xFFFF)) unhandled.push_back(fTag);
      while (fNext < fItems.size() && fItems[fNext].kind != 'T') ++fNext;
    }
    return unhandled;
  }

  int32_t ReadShort() override { return Take('S').integer; }
  int32_t ReadLong() override { return Take('L').integer; }
  double ReadDouble() override { return Take('D').number; }
  void ReadPString(Str255& text) override {
    const std::string s = Take('P').text;
    pstr::SetText(text.AsStringPtr(), 255, s.data(), s.size() > 254 ? 254 : s.size());
  }
  uint32_t ReadFourCharCode() override { return static_cast<uint32_t>(Take('C').integer); }
  void ReadColor(RGBColor& colour) override { colour = Take('R').colour; }
  void ReadTextStyle(TextStyle& style) override { style = Take('Y').style; }
  void ReadFormulaValue(TFormulaValue* field) override {
    const bool constant = ReadBoolean();
    if (constant) {
      const double value = ReadDouble();
      if (field) field->SetConstant(value);
      return;
    }
    Str255 text;
    ReadPString(text);
    if (field) field->SetFormulaText(text);
  }
  void ReadHandle(Handle handle) override {
    const std::string bytes = Take('H').text;
    SetHandleSize(handle, static_cast<int32_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
  }
  Handle KeptDataBlock() override { return fKept; }
  void SkipItem() override { Take(fNext < fItems.size() ? fItems[fNext].kind : 'S'); }
  void AddPendingReference(TLink* holder, int32_t index, int32_t number) override {
    references.push_back({holder, fTag, index, number});
  }
  TLink* FindObjectByNumber(int32_t number) override { return world ? world->FindLinkedByNumber(number) : nullptr; }
  void ResolveReferences() override {
    auto pending = references;
    references.clear();
    for (const Reference& r : pending) r.holder->ResolveTagReference(*this, r.tag, r.index, FindObjectByNumber(r.number));
  }
  void AddTargetLink(TLink* object) override {
    if (targets.size() < 2) targets.push_back(object);
  }
  void FailIf(bool condition) override {
    if (condition) Failure(-25002, 0);
  }
  bool CanHoldItems(int32_t count) const override {
    size_t left = 0;
    for (size_t i = fNext; i < fItems.size() && fItems[i].kind != 'T'; ++i) ++left;
    return static_cast<size_t>(count) <= left;
  }
  bool IsSnapshotRead() const override { return snapshot; }

  struct Reference {
    TLink* holder;
    int16_t tag;
    int32_t index, number;
  };
  std::vector<Reference> references;
  std::vector<TLink*> targets;
  TLink* world = nullptr;
  bool snapshot = false;

private:
  const LogItem& Take(char kind) {
    FailIf(fNext >= fItems.size() || fItems[fNext].kind != kind);
    return fItems[fNext++];
  }
  std::vector<LogItem> fItems;
  size_t fNext = 0;
  int16_t fTag = 0;
  Handle fKept = nullptr;
};

// A history without a data block that counts what is done to it.
class RecordingHistory : public TFrameHistory {
public:
  RecordingHistory() { ++alive; }
  ~RecordingHistory() override { --alive; }
  int16_t GetFrame() const override { return frame; }
  int16_t FirstFrame() const override { return 0; }
  int16_t LastFrame() const override { return last; }
  void WorldChanged() override { ++changes; }
  TFrameHistory* Clone() override {
    ++clones;
    auto* copy = new RecordingHistory;
    copy->Initialize();
    copy->frame = frame;
    copy->last = last;
    return copy;
  }
  void SetPurgeable(bool on) override { locked = !on; }

  int16_t frame = -1, last = -1;
  int32_t changes = 0;
  bool locked = false;
  static inline int32_t alive = 0, clones = 0;
};

inline TFrameHistory* MakeRecordingHistory() { return new RecordingHistory; }

// Installs the recording history factory for the fixture's lifetime.
class ModelTest : public ::testing::Test {
protected:
  void SetUp() override { SetFrameHistoryFactory(MakeRecordingHistory); }
  void TearDown() override { SetFrameHistoryFactory(nullptr); }
};

// A fixture with a world of the given kind; the world's objects go with it.
template <class World>
class WorldTest : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    world = new World;
    world->Initialize();
  }
  void TearDown() override {
    while (world->GetSize() > 0) world->LinkAt(world->GetSize())->DisconnectAll();
    delete world;
    ModelTest::TearDown();
  }
  World* world = nullptr;
};

// The error of a failure raised by the body, 1 when it raised none.
template <class F>
int16_t FailureOf(F&& body) {
  try {
    body();
  } catch (ZNException* failure) {
    const int16_t error = failure->fError;
    delete failure;
    return error;
  }
  return 1;
}

// A link with one formula value, a kind word and a count of the changes it hears.
class FormulaLink : public TLink {
public:
  FormulaLink() = default;
  ~FormulaLink() override { DisposeFormulaValue(value); }
  void Initialize() override {
    value = NewPlainFormulaValue();
    TLink::Initialize();
  }
  void GetKindName(Str255& text) const override { text = Str255::FromCString(kind); }
  void ForEachFormulaValue(FormulaFunction function, void* data) override {
    if (value) function(value, data);
  }
  void Update(TLink*, int16_t code) override { updates.push_back(code); }
  void ValueChanged(TFormulaValue* v) override {
    ++valueChanges;
    TLink::ValueChanged(v);
  }
  static FormulaLink* Make(int16_t number, const char* kind = "Body") {
    auto* link = new FormulaLink;
    link->Initialize();
    link->kind = kind;
    link->SetNumber(number);
    return link;
  }
  void SetFormula(const char* text) { value->SetFormulaText(Str255::FromCString(text)); }

  TFormulaValue* value = nullptr;
  const char* kind = "Body";
  std::vector<int16_t> updates;
  int valueChanges = 0;
};
