// The undoable commands that set one property, named by its four-character
// code (or by an indexed field number for the position fields), to one value
// on every object of a set. The objects are recorded in the before and after
// snapshots, the change is applied, and undo and redo read the snapshots
// back. One class exists per kind of value; the number command, which also
// keeps the model assembled, has its own file.
#pragma once

#include <cstdint>

#include "PString.h"
#include "RGBColor.h"
#include "TFourCC.h"
#include "TLink.h"
#include "TSnapshotCommand.h"

class TGeometryChange;
class TObjectSet;
class TPropertyGeometryManager;
class TPropertyWorld;

// The whole placement of an object: its own rules for the number command.
inline constexpr uint32_t kPlacementCode = FourCC("fTwx");
// The geometry manager's class code.
inline constexpr uint32_t kGeometryManagerCode = FourCC("wGMr");
// The indexed fields of the property dialog that place an object.
inline constexpr int32_t kFirstPositionField = 17, kLastPositionField = 21;

class TPropertyCommand : public TSnapshotCommand {
  ZN_CLASS_ID(TSnapshotCommand, 348)

public:
  TPropertyCommand() = default;
  // Disconnects the set from its objects and frees it.
  ~TPropertyCommand() override;

  // A failure (-108 without memory for the set) frees the command and is raised again.
  virtual void IPropertyCommand(int16_t number, TModelRoot* target, int16_t snapshots);
  virtual void AddObject(TLink* object);
  virtual void ApplyTo(TLink* /*object*/) {}
  // Notes the object with all its tags in both snapshots.
  virtual void NoteObject(TLink* object);
  virtual void ApplyToAll();

  void BeforeSnapshot() override;
  void DoChange() override;

  TObjectSet* GetObjects() const { return fObjects; }
  uint32_t GetCode() const { return fCode; }

protected:
  TPropertyWorld* World() const;
  // Notes the object whole in both snapshots.
  void NoteWholeObject(TLink* object);

  TObjectSet* fObjects = nullptr;
  uint32_t fCode = 0;
};

class TObjectPropertyCommand : public TPropertyCommand {
  ZN_CLASS_ID(TPropertyCommand, 349)

public:
  virtual void IObjectPropertyCommand(int16_t number, TModelRoot* target, int16_t snapshots, uint32_t code);
  virtual void RequestAssembly(TLink* /*object*/) {}
  virtual void AfterUndoRedo() {}
  virtual bool GetNeedsAssembly() { return fNeedsAssembly != 0; }

  // Whether a change of the code moves joined objects.
  bool NeedsAssembly(uint32_t code);

  void AddObject(TLink* object) override;
  // The object names the tag that holds the property, and asks for an
  // assembly when its change needs one.
  void NoteObject(TLink* object) override;
  void BeforeSnapshot() override;
  void DoChange() override;
  void UndoIt() override;
  void RedoIt() override;

protected:
  // Every world object in both snapshots; those outside the set only with
  // the records of their moving parts when they can name them.
  void NoteMovingObjects();
  bool InSet(const TLink* object) const;
  // Notes one record of the object in both snapshots; the whole-object tag notes it whole.
  struct TagNote {
    TObjectPropertyCommand* command;
    TLink* object;
  };
  static int32_t NoteTagOf(int16_t tag, void* data);

  int16_t fNeedsAssembly = 0;
  TPropertyGeometryManager* fGeometryManager = nullptr;
  TGeometryChange* fChange = nullptr;
};

// The classes whose change is one call of a property operation on each
// object: a push-button or a choice (the code says it all), or a value.
template <int16_t Id, void (TLink::*Operation)(uint32_t)>
class TCodePropertyCommand : public TObjectPropertyCommand {
  ZN_CLASS_ID(TObjectPropertyCommand, Id)

public:
  void ApplyTo(TLink* object) override { (object->*Operation)(fCode); }
};

template <int16_t Id, class Value, class Parameter, void (TLink::*Operation)(uint32_t, Parameter)>
class TValuePropertyCommand : public TObjectPropertyCommand {
  ZN_CLASS_ID(TObjectPropertyCommand, Id)

public:
  void IValuePropertyCommand(int16_t number, TModelRoot* target, int16_t snapshots, uint32_t code,
                             Parameter value) {
    IObjectPropertyCommand(number, target, snapshots, code);
    fValue = value;
  }
  void ApplyTo(TLink* object) override { (object->*Operation)(fCode, fValue); }
  const Value& GetValue() const { return fValue; }

private:
  Value fValue{};
};

using TDoPropertyCommand = TCodePropertyCommand<350, &TLink::DoCommandProperty>;
using TSetBoolPropertyCommand = TValuePropertyCommand<352, int16_t, int16_t, &TLink::SetBoolProperty>;
using TSetChoicePropertyCommand = TCodePropertyCommand<353, &TLink::SetChoiceProperty>;
using TSetStringPropertyCommand = TValuePropertyCommand<355, Str255, const Str255&, &TLink::SetStringProperty>;
using TSetColorPropertyCommand = TValuePropertyCommand<356, RGBColor, const RGBColor&, &TLink::SetColorProperty>;
using TSetShortPropertyCommand = TValuePropertyCommand<357, int16_t, int16_t, &TLink::SetShortProperty>;
using TSetPopupPropertyCommand = TValuePropertyCommand<360, int16_t, int16_t, &TLink::SetPopupProperty>;
// Answers the class tests of the pop-up command.
using TSetLongPropertyCommand = TValuePropertyCommand<360, int32_t, int32_t, &TLink::SetLongProperty>;

// A push-button performed once on the command's target, however many
// objects were added; answers the class tests of 349.
class TTargetPushButtonCommand : public TObjectPropertyCommand {
public:
  void ApplyToAll() override;
};

// Changes nothing but what the snapshots and the after-change step do.
class TNullPropertyCommand : public TPropertyCommand {
  ZN_CLASS_ID(TPropertyCommand, 362)

public:
  void INullPropertyCommand(int16_t number, TModelRoot* target, int16_t snapshots, int16_t value);
  // The blank code with the value: an operation no object acts on.
  void ApplyTo(TLink* object) override;

private:
  int16_t fValue = 0;
};
