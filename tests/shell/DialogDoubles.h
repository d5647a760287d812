// Doubles of what the property dialogs need from the model, the simulation
// and the documents: edited objects with properties by code, property
// commands that set them and record what ran, snapshots of the objects, and
// a document that is the dialogs' next handler.
#pragma once

#include <cfloat>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ClassHierarchy.h"
#include "ClassRegistry.h"
#include "DialogModel.h"
#include "TMacDialog.h"
#include "TFormulaValue.h"
#include "TObjectList.h"

// Test classes A, B under A, and C1, C2 under B, with their registered codes.
inline constexpr int16_t kClassA = 901, kClassB = 902, kClassC1 = 903, kClassC2 = 904;
inline constexpr uint32_t kCodeA = FourCC("tstA"), kCodeB = FourCC("tstB"), kCodeC1 = FourCC("tsC1"),
                          kCodeC2 = FourCC("tsC2");
// The registered code of the drawn things (FakeThing).
inline constexpr uint32_t kCodeThing = FourCC("tsTh");

class FakeObject : public TPropertyObject {
public:
  bool IsKindOfCode(uint32_t classCode) const override {
    return ClassDescendsFrom(GetClassId(), ClassIdOfFourCC(classCode));
  }
  bool HasCommandProperty(uint32_t code) const override { return commands.count(code) != 0; }
  bool GetBoolProperty(uint32_t code, int16_t* value, int16_t* editable) const override {
    return Get(bools, code, value, editable);
  }
  bool GetChoiceProperty(uint32_t code, int16_t* value, int16_t* editable) const override {
    return Get(bools, code, value, editable);
  }
  bool GetShortProperty(uint32_t code, int16_t* value, int16_t* editable) const override {
    return Get(shorts, code, value, editable);
  }
  bool GetStringProperty(uint32_t code, Str255& value, int16_t* editable) const override {
    auto it = strings.find(code);
    if (it == strings.end()) return false;
    value = Str255::FromCString(it->second.c_str());
    *editable = locked ? 0 : 1;
    return true;
  }

  bool GetComputedProperty(uint32_t code, double* value, double*, double*, uint32_t* dimension,
                           int16_t* editable) const override {
    auto it = numbers.find(code);
    if (it == numbers.end()) return false;
    *value = it->second;
    *dimension = numberDimension;
    *editable = locked ? 0 : 1;
    return true;
  }
  bool GetNumberProperty(uint32_t code, TFormulaValue** value, double* low, double* high, uint32_t* dimension,
                         int16_t* editable) const override {
    auto it = formulas.find(code);
    if (it == formulas.end()) return false;
    *value = it->second.get();
    *low = lowBound;
    *high = highBound;
    *dimension = numberDimension;
    *editable = locked ? 0 : 1;
    return true;
  }
  bool GetPopupProperty(uint32_t code, int16_t* value, int16_t* editable) const override {
    return Get(popups, code, value, editable);
  }
  bool GetColorProperty(uint32_t code, RGBColor* colour, int16_t* editable) const override {
    auto it = colours.find(code);
    if (it == colours.end()) return false;
    *colour = it->second;
    *editable = locked ? 0 : 1;
    return true;
  }
  bool GetTableSize(uint32_t code, int16_t* rows, int16_t* columns, int16_t*) const override {
    auto it = tables.find(code);
    if (it == tables.end()) return false;
    *rows = it->second;
    *columns = 2;
    return true;
  }

  std::map<uint32_t, int16_t> bools, shorts;
  std::map<uint32_t, std::string> strings;
  // Numbers or formulas (with their bounds), pop-up values and colours by code.
  std::map<uint32_t, std::shared_ptr<TFormulaValue>> formulas;
  double lowBound = -DBL_MAX, highBound = DBL_MAX;
  std::map<uint32_t, int16_t> popups;
  std::map<uint32_t, RGBColor> colours;
  // Computed values by code (in one dimension) and table sizes (rows) by table code.
  std::map<uint32_t, double> numbers;
  uint32_t numberDimension = 0;
  std::map<uint32_t, int16_t> tables;
  std::map<uint32_t, bool> commands;
  bool locked = false;

private:
  bool Get(const std::map<uint32_t, int16_t>& map, uint32_t code, int16_t* value, int16_t* editable) const {
    auto it = map.find(code);
    if (it == map.end()) return false;
    *value = it->second;
    *editable = locked ? 0 : 1;
    return true;
  }
};

template <int16_t Id, class Base>
class FakeObjectOf : public Base {
  ZN_CLASS_ID(Base, Id)
};
using ObjectA = FakeObjectOf<kClassA, FakeObject>;
using ObjectB = FakeObjectOf<kClassB, ObjectA>;
using ObjectC1 = FakeObjectOf<kClassC1, ObjectB>;
using ObjectC2 = FakeObjectOf<kClassC2, ObjectB>;

// A drawn thing: records the rows it was told are current and its table editing.
class FakeThing : public FakeObjectOf<kThingClassId, FakeObject> {
public:
  // The cells of the vertex table are asked of the objects that have the table.
  bool AcceptsTestCode(uint32_t code) const override { return tables.count(code) != 0; }
  void SetCurrentTableRow(int16_t row, int16_t flag) override { rows.push_back({row, flag}); }
  void SetTableEditing(int16_t on) override { editing = on; }
  std::vector<std::pair<int16_t, int16_t>> rows;
  int16_t editing = 0;
};

// Registers the test classes and their hierarchy for the test's lifetime.
class TestClasses {
public:
  TestClasses();
  ~TestClasses();
};

// What the property commands did.
struct CommandLog {
  struct Entry {
    int16_t kind;
    uint32_t code;
    TPropertyValue value;
    int objects;
    bool modeless;
  };
  std::vector<Entry> made, performed;
};

class RecordingPropertyCommands : public TPropertyCommands {
public:
  RecordingPropertyCommands() { SetPropertyCommands(this); }
  ~RecordingPropertyCommands() override { SetPropertyCommands(nullptr); }
  TCommand* MakePropertyCommand(int16_t kind, int16_t number, TWindowsDialog* window, int16_t modeless,
                                uint32_t code, const TPropertyValue& value) override;
  void AddObject(TCommand* command, TObject* object) override;
  CommandLog log;
};

// Snapshots of FakeObjects' properties; `failing` stands for memory running out.
class FakeSnapshots : public TDialogSnapshots {
public:
  FakeSnapshots() { SetDialogSnapshots(this); }
  ~FakeSnapshots() override { SetDialogSnapshots(nullptr); }
  TDialogSnapshot* MakeSnapshot(TCommandDocument* document) override;
  bool failing = false;
  int restores = 0;
};

class FakeDialogDocument : public TDialogDocument, public TCommandDocument {
public:
  TEventHandler* HandlerPart() override { return &handler; }
  TCommandDocument* CommandDocument() override { return this; }
  int32_t GetChangeCount() const override { return changeCount; }
  void SetChangeCount(int32_t count) override { changeCount = count; }
  TEventHandler handler;
  int32_t changeCount = 0;
};

// A list of the objects (not owned).
TObjectList* ListOf(std::initializer_list<TObject*> objects);
