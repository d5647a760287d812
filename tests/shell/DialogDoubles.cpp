/*
 * Implements the test doubles: property commands that log when they are made and performed and
 * then write their value into each added FakeObject, snapshots that copy FakeObjects' property
 * maps and put them back on restore, and the test class hierarchy. MakePropertyCommand creates a
 * command, AddObject attaches objects, and DoIt logs the entry with its object count before
 * applying it. TestClasses builds and installs a hierarchy table, registers the classes and builds
 * the class table; its destructor undoes this.
 */
#include "DialogDoubles.h"

#include <cstring>

#include "Handle.h"

namespace {

class RecordingCommand : public TCommand {
public:
  RecordingCommand(CommandLog& log, const CommandLog::Entry& entry) : fLog(log), fEntry(entry) {}
  // Every object added is taken as a FakeObject.
  void AddObject(TObject* object) { fObjects.push_back(static_cast<FakeObject*>(object)); }
  void DoIt() override {
    fEntry.objects = static_cast<int>(fObjects.size());
    fLog.performed.push_back(fEntry);
    for (FakeObject* object : fObjects) {
      // Kinds 1001, 1003 and 1004 set a bool, a string or a short under the entry's code; other
      // kinds are only logged.
      switch (fEntry.kind) {
        case 1001: object->bools[fEntry.code] = fEntry.value.on; break;
        case 1003: object->strings[fEntry.code] = fEntry.value.text.Text(); break;
        case 1004: object->shorts[fEntry.code] = static_cast<int16_t>(fEntry.value.number); break;
        default: break;
      }
    }
  }

private:
  CommandLog& fLog;
  CommandLog::Entry fEntry;
  std::vector<FakeObject*> fObjects;
};

class FakeSnapshot : public TDialogSnapshot {
public:
  explicit FakeSnapshot(FakeSnapshots& owner) : fOwner(owner) {}
  // When failing is set, nothing is saved and false is returned; otherwise each listed object is
  // stored with a copy of its maps.
  bool TakeBefore(TObject*, TObjectList* objects) override {
    if (fOwner.failing) return false;
    if (objects != nullptr)
      objects->EachDo([this](TObject* o) { fSaved.emplace_back(static_cast<FakeObject*>(o), *static_cast<FakeObject*>(o)); });
    return true;
  }
  void RestoreBefore() override {
    ++fOwner.restores;
    // Only the bool, short and string maps are put back; the other property maps keep their
    // current values.
    for (auto& [object, saved] : fSaved) {
      object->bools = saved.bools;
      object->shorts = saved.shorts;
      object->strings = saved.strings;
    }
  }

private:
  struct Saved {
    std::map<uint32_t, int16_t> bools, shorts;
    std::map<uint32_t, std::string> strings;
    Saved(const FakeObject& o) : bools(o.bools), shorts(o.shorts), strings(o.strings) {}
  };
  FakeSnapshots& fOwner;
  std::vector<std::pair<FakeObject*, Saved>> fSaved;
};

TObject* NoFactory() { return nullptr; }

}  // namespace

TCommand* RecordingPropertyCommands::MakePropertyCommand(int16_t kind, int16_t, TWindowsDialog*, int16_t modeless,
                                                         uint32_t code, const TPropertyValue& value) {
  // The entry starts with 0 objects; DoIt fills in the count when it runs.
  CommandLog::Entry entry{kind, code, value, 0, modeless != 0};
  log.made.push_back(entry);
  auto* command = new RecordingCommand(log, entry);
  command->ICommand(1005, nullptr, nullptr, nullptr);
  return command;
}

void RecordingPropertyCommands::AddObject(TCommand* command, TObject* object) {
  static_cast<RecordingCommand*>(command)->AddObject(object);
}

TDialogSnapshot* FakeSnapshots::MakeSnapshot(TCommandDocument*) { return new FakeSnapshot(*this); }

TestClasses::TestClasses() {
  // Each pair is a class id and its parent; 257 has parent 0, and every other class descends from
  // it.
  const int16_t pairs[][2] = {{257, 0}, {kClassA, 257}, {kClassB, kClassA}, {kClassC1, kClassB}, {kClassC2, kClassB},
                              {kThingClassId, 257}};
  // The stored count is one less than the number of pairs: 6 pairs give 5.
  const int16_t count = static_cast<int16_t>(std::size(pairs) - 1);
  // 2 header bytes plus 4 per pair: 2 + 24 = 26.
  Handle table = NewHandle(static_cast<int32_t>(2 + sizeof pairs));
  auto* bytes = reinterpret_cast<uint8_t*>(*table);
  bytes[0] = static_cast<uint8_t>(count), bytes[1] = 0;
  for (size_t i = 0; i < std::size(pairs); ++i)
    for (int j = 0; j < 2; ++j) {
      // Each id is written low byte first at offset 2 + 4i + 2j; pair 1's parent goes into bytes 8
      // and 9.
      bytes[2 + 4 * i + 2 * j] = static_cast<uint8_t>(pairs[i][j] & 0xFF);
      bytes[3 + 4 * i + 2 * j] = static_cast<uint8_t>((pairs[i][j] >> 8) & 0xFF);
    }
  InstallClassHierarchy(table);
  // Any class table left from earlier is freed before the classes are registered and the table is
  // rebuilt.
  FreeClassTable();
  const std::pair<const char*, std::pair<uint32_t, int16_t>> classes[] = {
      {"A", {kCodeA, kClassA}}, {"B", {kCodeB, kClassB}}, {"C1", {kCodeC1, kClassC1}}, {"C2", {kCodeC2, kClassC2}},
      {"Thing", {kCodeThing, kThingClassId}}};
  for (const auto& [name, info] : classes)
    RegisterObjectClass(Str255::FromCString(name).AsStringPtr(), info.first, info.second, NoFactory, 8);
  BuildClassTable();
}

TestClasses::~TestClasses() {
  // The class table is freed before the hierarchy is removed, the reverse of construction.
  FreeClassTable();
  InstallClassHierarchy(nullptr);
}

TObjectList* ListOf(std::initializer_list<TObject*> objects) {
  TObjectList* list = NewEmptyObjectList();
  // Objects are appended in the order given.
  for (TObject* object : objects) list->InsertLast(object);
  return list;
}
