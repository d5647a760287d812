// What the property dialogs need of the subsystems above the shell: the
// edited objects' properties (the model's links answer them), the property
// commands that apply a changed item (the simulation's commands), and the
// snapshots that let a dialog command put every change back when the dialog
// is cancelled (the documents'). Each is installed by its subsystem; until
// then a dialog that needs one fails with the memory failure.
#pragma once

#include <cstdint>
#include <vector>

#include "PString.h"
#include "RGBColor.h"
#include "TCommand.h"
#include "TObject.h"

class TDialogItem;
class TFormulaValue;
class TMenuPopupItem;
class TObjectList;
class TWindowsDialog;

// An edited object. A getter answers whether the object has the property;
// `editable` comes in as 1 and the object may clear it.
class TPropertyObject : public TObject {
public:
  // Whether the object is of the registered class of that code or of one below it.
  virtual bool IsKindOfCode(uint32_t classCode) const = 0;
  virtual bool HasCommandProperty(uint32_t /*code*/) const { return false; }
  virtual bool GetBoolProperty(uint32_t /*code*/, int16_t* /*value*/, int16_t* /*editable*/) const { return false; }
  virtual bool GetChoiceProperty(uint32_t /*code*/, int16_t* /*value*/, int16_t* /*editable*/) const { return false; }
  virtual bool GetStringProperty(uint32_t /*code*/, Str255& /*value*/, int16_t* /*editable*/) const { return false; }
  virtual bool GetShortProperty(uint32_t /*code*/, int16_t* /*value*/, int16_t* /*editable*/) const { return false; }
  // The test of a linked code; false unless the object accepts it.
  virtual bool AcceptsTestCode(uint32_t /*code*/) const { return false; }
  // A number that may be a formula: the object's value (kept by the object), its bounds and dimension code.
  virtual bool GetNumberProperty(uint32_t /*code*/, TFormulaValue** /*value*/, double* /*low*/, double* /*high*/,
                                 uint32_t* /*dimension*/, int16_t* /*editable*/) const {
    return false;
  }
  virtual bool GetPopupProperty(uint32_t /*code*/, int16_t* /*value*/, int16_t* /*editable*/) const { return false; }
  virtual bool GetColorProperty(uint32_t /*code*/, RGBColor* /*colour*/, int16_t* /*editable*/) const { return false; }
  // Fills an object-filled pop-up (the world's controls or meters) with its entries.
  virtual void FillPopupProperty(uint32_t /*code*/, TMenuPopupItem* /*popup*/, int16_t* /*editable*/) {}
  // A numeric value the object computes (a table cell, a coordinate) with its bounds, dimension code and
  // whether it may be edited; false when the object does not know the code.
  virtual bool GetComputedProperty(uint32_t /*code*/, double* /*value*/, double* /*low*/, double* /*high*/,
                                   uint32_t* /*dimension*/, int16_t* /*editable*/) const {
    return false;
  }
  // The size of the table of that code (a polygon's vertices); false when the object has none.
  virtual bool GetTableSize(uint32_t /*code*/, int16_t* /*rows*/, int16_t* /*columns*/, int16_t* /*extra*/) const {
    return false;
  }
  // What a drawn thing (class id 629) shows while its table is edited: the current row, and the editing itself.
  virtual void SetCurrentTableRow(int16_t /*row*/, int16_t /*flag*/) {}
  virtual void SetTableEditing(int16_t /*on*/) {}
};

// What a property dialog needs of the world whose objects it edits (the
// world's controller implements it): the objects the selection pop-up lists,
// in the order of the world's lists, and selecting one of them.
struct TListedObject {
  TPropertyObject* object = nullptr;
  // The reference text, followed by " - " and the name when they differ.
  Str255 text;
  // Whether the object is a draw link (the selection pop-up selects only those).
  bool drawLink = false;
};
class TDialogWorld {
public:
  virtual ~TDialogWorld() = default;
  // Every object that qualifies for listing.
  virtual std::vector<TListedObject> ListedObjects() = 0;
  // Whether the object is `other` or depends on it.
  virtual bool FindsThis(TPropertyObject* object, TPropertyObject* other) = 0;
  // Deselects everything, selects the object and refreshes the world's main view.
  virtual void SelectOnly(TPropertyObject* object) = 0;
};

// The class id of the drawn things, the objects told about table editing.
inline constexpr int16_t kThingClassId = 629;

// The value a changed item applies.
struct TPropertyValue {
  int16_t on = 0;
  int32_t number = 0;
  Str255 text;
  // A computed value (1006), a number or formula (1005, the item's own value) and a colour (1012).
  double real = 0;
  TFormulaValue* formula = nullptr;
  RGBColor colour;
};

// The choice of an object-filled pop-up (1015), shared by every apply of that kind: the command gets its address.
struct TPopupChoice {
  TDialogItem* item = nullptr;
  TWindowsDialog* dialog = nullptr;
  int16_t value = 0;
};
TPopupChoice& SharedPopupChoice();

// Makes the command that applies one property to the objects it is given,
// for a property kind (3 do, 1001 bool, 1002 choice,
// 1003 string, 1004 short, 1005 number, 1006 computed value, 1010 menu
// command (the value's number), 1011 pop-up value (number), 1012 colour, 1013
// do on the object, 1015 object-filled pop-up (the shared choice)).
class TPropertyCommands {
public:
  virtual ~TPropertyCommands() = default;
  virtual TCommand* MakePropertyCommand(int16_t propertyKind, int16_t commandNumber, TWindowsDialog* window,
                                        int16_t modeless, uint32_t code, const TPropertyValue& value) = 0;
  // Adds an object that a command made here applies its property to.
  virtual void AddObject(TCommand* command, TObject* object) = 0;
};
void SetPropertyCommands(TPropertyCommands* commands);
TPropertyCommands* GetPropertyCommands();

// The snapshots of a dialog command: what the dialog may change, written
// before it runs, put back when it is cancelled.
class TDialogSnapshot {
public:
  virtual ~TDialogSnapshot() = default;
  // Writes the before snapshot of the target and the edited objects (null when
  // the dialog edits the target itself); false when memory ran out.
  virtual bool TakeBefore(TObject* target, TObjectList* objects) = 0;
  virtual void RestoreBefore() = 0;
};
class TDialogSnapshots {
public:
  virtual ~TDialogSnapshots() = default;
  virtual TDialogSnapshot* MakeSnapshot(TCommandDocument* document) = 0;
};
void SetDialogSnapshots(TDialogSnapshots* snapshots);
TDialogSnapshots* GetDialogSnapshots();
