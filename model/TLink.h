// The root of every model object: a list of the objects it is linked to
// (links are always symmetric), an object number with its text, an owner
// (the model root), the dependents its formulas refer to, kept records a
// reader did not interpret and the script object. It broadcasts changes to
// its linked objects, answers properties by four-character code and lists,
// writes and reads its tagged records.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "PString.h"
#include "RGBColor.h"
#include "TFormulaValue.h"
#include "TFourCC.h"
#include "TObjectList.h"
#include "ZN_CRect.h"

class GrafPort;
class TFormulaContext;
class TGeometrySolver;
class TModelRoot;
class TObjectReader;
class TObjectSet;
class TObjectWriter;
class TScriptObject;
class TSnapshotNotes;

// Record numbers of the generic records.
inline constexpr int16_t tagEngVarList = 1600;
inline constexpr int16_t tagUIKeptData = 5009;
inline constexpr int16_t tagUIDependents = 5013;
inline constexpr int16_t tagDeleteMark = 666;
inline constexpr int16_t tagMacTargetLink = 10011;
// The first tag of the interface records.
inline constexpr int16_t kFirstInterfaceTag = 5000;
// The tag that stands for the whole object in the property-record lists.
inline constexpr int16_t kWholeObjectTag = -2;

// Change codes of Changed and Update.
inline constexpr int16_t kDisplayChange = 0, kSimulationChange = 1;

// Answers of the property gets: "handled" in the low 16 bits.
inline constexpr int32_t kHandled = 1, kNotHandled = 0;

class TLink : public TObjectList {
  ZN_CLASS_ID(TObjectList, 515)

public:
  using LinkFunction = void (*)(TLink* object, void* data);
  using LinkTest = bool (*)(TLink* object, void* data);
  using FormulaFunction = void (*)(TFormulaValue* value, void* data);
  using TagFunction = int32_t (*)(int16_t tag, void* data);
  using DoneFunction = int32_t (*)(void* data);

  TLink() = default;
  ~TLink() override;

  virtual TScriptObject* GetScriptObject(TScriptObject* parent);
  virtual void Initialize();
  virtual bool IsGadget() const { return false; }
  virtual bool IsThing() const { return false; }
  virtual bool IsMass() const { return false; }
  virtual bool IsPoint() const { return false; }
  virtual bool IsConstraint() const { return false; }
  virtual void SetNumber(int16_t number);
  virtual TObject* GetOwnerDocument();
  virtual bool IsKindOfCode(uint32_t code) const;
  virtual void DisconnectAll();
  virtual void DetachAllLinked();
  virtual void DisposeNow() { Free(); }
  virtual int16_t GetClassResourceId() const { return 0; }

  // Properties by code (command, short, on/off, choice, number, numbered
  // field, text, computed, pop-up, colour, object, record, vector, table).
  virtual int32_t HasCommandProperty(uint32_t /*code*/) { return kNotHandled; }
  virtual void DoCommandProperty(uint32_t /*code*/) {}
  virtual int32_t GetShortProperty(uint32_t /*code*/, int16_t& /*value*/, int16_t& /*enabled*/) { return kNotHandled; }
  virtual void SetShortProperty(uint32_t /*code*/, int16_t /*value*/) {}
  virtual int32_t GetBoolProperty(uint32_t /*code*/, int16_t& /*value*/, int16_t& /*enabled*/) { return kNotHandled; }
  virtual void SetBoolProperty(uint32_t /*code*/, int16_t /*value*/) {}
  virtual int32_t GetChoiceProperty(uint32_t /*code*/, int16_t& /*selected*/, int16_t& /*enabled*/) {
    return kNotHandled;
  }
  virtual void SetChoiceProperty(uint32_t /*code*/) {}
  // The formula value that holds the number, or null when not handled.
  virtual TFormulaValue* GetNumberProperty(uint32_t /*code*/, double& /*minimum*/, double& /*maximum*/,
                                           FormulaDimension& /*dimension*/, int16_t& /*enabled*/) {
    return nullptr;
  }
  virtual void SetNumberProperty(uint32_t /*code*/, TFormulaValue* /*value*/) {}
  virtual int32_t GetIndexedField(int16_t /*index*/, double& /*minimum*/, double& /*maximum*/,
                                  FormulaDimension& /*dimension*/, TFormulaValue*& /*value*/, int16_t& /*enabled*/,
                                  int16_t& /*isSet*/, double& /*number*/, Str255& /*label*/, int16_t& /*flags*/) {
    return kNotHandled;
  }
  virtual uint32_t IndexedFieldKind(int16_t /*index*/) { return 0; }
  virtual void SetIndexedField(int32_t /*indexOrCode*/, TFormulaValue* /*value*/) {}
  virtual int32_t GetStringProperty(uint32_t code, Str255& text, int16_t& enabled);
  virtual void SetStringProperty(uint32_t /*code*/, const Str255& /*text*/) {}
  virtual int32_t GetComputedProperty(uint32_t /*code*/, double& /*value*/, double& /*minimum*/, double& /*maximum*/,
                                      FormulaDimension& /*dimension*/, int16_t& /*enabled*/) {
    return kNotHandled;
  }
  virtual void SetComputedProperty(uint32_t /*code*/, double /*value*/) {}
  virtual int32_t GetPopupProperty(uint32_t /*code*/, int16_t& /*item*/, int16_t& /*enabled*/) { return kNotHandled; }
  virtual void SetPopupProperty(uint32_t /*code*/, int16_t /*item*/) {}
  virtual int32_t GetColorProperty(uint32_t /*code*/, RGBColor& /*colour*/, int16_t& /*enabled*/) {
    return kNotHandled;
  }
  virtual void SetColorProperty(uint32_t /*code*/, const RGBColor& /*colour*/) {}
  virtual int32_t GetObjectProperty(uint32_t /*code*/, TLink*& /*object*/, int16_t& /*enabled*/) {
    return kNotHandled;
  }
  virtual int32_t GetRecordProperty(uint32_t /*code*/, void* /*record*/, int16_t& /*changed*/) { return kNotHandled; }
  virtual void SetRecordProperty(uint32_t /*code*/, const void* /*record*/) {}
  virtual int32_t GetVectorProperty(int16_t /*kind*/, int16_t& /*available*/, int16_t& /*shown*/) {
    return kNotHandled;
  }
  virtual void SetVectorProperty(int16_t /*kind*/, int16_t /*shown*/) {}
  virtual int32_t HasTableProperty(uint32_t /*code*/) { return kNotHandled; }
  virtual int32_t GetTableProperty(uint32_t /*code*/, int32_t& /*rows*/, int32_t& /*columns*/, int16_t& /*enabled*/) {
    return kNotHandled;
  }

  // Links and change reactions.
  virtual void Connected(TLink* /*other*/) {}
  virtual void LinkRemoved(TLink* other);
  virtual void NotifyLinked(TLink* changed, TLink* first, TLink* second, TSnapshotNotes* command);
  virtual void Update(TLink* /*sender*/, int16_t /*code*/) {}
  virtual void LinkedObjectChanged(TLink* /*object*/) {}
  virtual void RedrawWith(TLink* /*object*/) {}
  virtual void ConnectPair(TLink* first, TLink* second, TSnapshotNotes* command);
  virtual void GetKindName(Str255& text) const { text = Str255(); }

  // The tag protocol.
  virtual bool HasReadableTag(int16_t /*tag*/) const { return false; }
  virtual int32_t ReadTag(int16_t tag, TObjectReader& reader);
  virtual void ReadVarList(int32_t count, TObjectReader& reader);
  virtual void WriteTag(int16_t tag, TObjectWriter& writer);
  virtual void WriteVarList(TObjectWriter& /*writer*/) {}
  virtual void ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object);
  virtual void NoOpHook(TObjectReader& /*reader*/) {}
  virtual bool ListTagsFor(TObjectWriter& writer, bool deleteMark);
  virtual void ListTags(TObjectWriter& writer);
  virtual void WriteTypeCode(TObjectWriter& writer);
  virtual int32_t CountVarList() { return 0; }
  virtual void VarListItemChanged(int32_t /*index*/, TFormulaValue* /*value*/) {}

  virtual void NumberChanged(TLink* object, int16_t oldNumber);
  virtual void AddDependent(TLink* object);
  virtual void EnumerateEngineObjects(TFormulaValue* /*value*/, TagFunction /*function*/, void* /*data*/) {}
  virtual void DependentRemoved(TLink* object);
  virtual void ForEachDependent(LinkFunction function, void* data);
  virtual void ForEachFormulaValue(FormulaFunction /*function*/, void* /*data*/) {}
  virtual void ValueChanged(TFormulaValue* /*value*/) { Changed(kSimulationChange); }
  virtual TModelRoot* GetOwner() const { return fOwner; }
  virtual void DrawSelection() {}
  virtual void UnitsChanged() {}
  virtual bool ListTagsOrReference(TObjectWriter& writer) { return ListTagsFor(writer, false); }
  virtual void CheckEditAllowed();
  virtual int32_t ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction, DoneFunction doneFunction,
                                   void* data);
  virtual int32_t ListObjectTags(int16_t& handled, TagFunction tagFunction, void* data);
  virtual bool IsRunObject() const { return false; }
  virtual void InvalidateDisplay();
  virtual void InvalidateObject(TLink* object);
  virtual void InvalidateRectA(const ZN_CRect& rect);
  virtual void InvalidateRectB(const ZN_CRect& rect);
  virtual bool IsUnreferenced(TLink* object);
  virtual GrafPort* GetDrawPort();
  virtual void InvalidateCursor();
  virtual void FrameChanged(int16_t /*frame*/, int16_t /*firstFrame*/, int16_t /*lastFrame*/) {}
  virtual void PropertyChanged(uint32_t /*code*/, TLink* /*object*/) {}
  virtual void CollectRigidCluster(TLink* /*sender*/, TObjectList* /*bodies*/, TObjectList* /*constraints*/) {}
  virtual void GetDefaultColor(RGBColor& colour);
  virtual void NoteNotSaved(TObjectWriter& /*writer*/) {}
  virtual void SetNumberPropertyEx(uint32_t code, TFormulaValue* value, int32_t /*extra*/) {
    SetNumberProperty(code, value);
  }
  virtual void GetIDText(Str255& text) const { GetReferenceText(text); }
  virtual TLink* FindThis(LinkTest test, void* data);
  virtual bool IsComplete() const { return true; }
  virtual void SetEngineIndex(int32_t /*index*/) {}
  virtual bool CanDoObjectCommand(int16_t /*command*/) { return false; }
  virtual void DoObjectCommand(TObject* /*object*/, int16_t /*kind*/) {}
  virtual void AttachExternal(TObject* /*object*/) {}
  virtual void DetachExternal() {}
  virtual TFormulaContext* GetFormulaContext();
  virtual void SetDataSource(TObject* /*object*/) {}
  virtual TLink* GetPartnerObject() const { return nullptr; }

  // The number format changed (the unit handler tells its linked objects).
  virtual void FormatChanged() {}
  // Lists the tags the object keeps in the preferences document.
  virtual void ListPreferenceTags(TObjectWriter& /*writer*/) {}
  // Property commands: told when the object joins one; the tag that holds
  // the property (kWholeObjectTag when no single one does) and, when the
  // change needs an assembly, the assembly request; the objects an assembly
  // of the change must move and must keep; the assembly mark (1 keeps the
  // object fixed in the next assembly, 0 lets it move); a number set while
  // the solver assembles; a 32-bit property.
  virtual void NotePropertyCommand(uint32_t /*code*/, TObjectSet* /*objects*/) {}
  virtual void ResolveFormulaName(uint32_t /*code*/, int16_t& found, TagFunction tagFunction,
                                  LinkFunction /*assemblyFunction*/, void* tagData, void* /*assemblyData*/) {
    found = 0;
    tagFunction(kWholeObjectTag, tagData);
  }
  virtual void CollectAssemblyObjects(TObjectList* /*toMove*/, TObjectList* /*toKeep*/) {}
  virtual void SetAssemblyMark(int16_t /*flag*/) {}
  virtual void SetNumberPropertyForAssembly(uint32_t code, TFormulaValue* value, TGeometrySolver* /*solver*/) {
    SetNumberProperty(code, value);
  }
  virtual void SetLongProperty(uint32_t /*code*/, int32_t /*value*/) {}

  // Links.
  void Connect(TLink* other);
  void Disconnect(TLink* other);
  // Links object when it is not null and differs from previous; answers object.
  TLink* ConnectIfNew(TLink* previous, TLink* object);
  TLink* LinkAt(int32_t index) const { return static_cast<TLink*>(At(index)); }
  bool IsLinkedTo(const TLink* other) const { return Contains(other); }
  void Changed(int16_t code);
  void UpdateAllLinked();

  // Numbers and names.
  int16_t GetNumber() const { return fNumber; }
  const Str255& GetNumberText() const { return fNumberText; }
  void MakeNumberUnique(TLink* containerA, TLink* containerB);
  void GetReferenceText(Str255& text) const;
  TLink* FindObjectByNumber(int32_t number);
  TLink* FindFirstOfClass(uint32_t code);
  // The first linked object whose number is n.
  TLink* FindLinkedByNumber(int32_t number) const;

  // Dependents and formula values.
  bool HasDependent(const TLink* object) const { return fDependents && fDependents->Contains(object); }
  TObjectList* GetDependents() const { return fDependents; }
  void ReplaceFormulaValue(TFormulaValue* source, TFormulaValue* target);
  void SetFormulaConstant(double value, TFormulaValue* target);

  // Kept data and the writer's side.
  void SetDataHandle(Handle handle);
  Handle GetDataHandle() const { return fKeptData; }
  void ListTagsOrMark(TObjectWriter& writer);
  bool IsDisposable() const { return fDisposable != 0; }
  void SetDisposable(bool on) { fDisposable = on ? 1 : 0; }

  template <class F>
  void EachLinkDo(F&& f) {
    EachDo([&](TObject* o) { f(static_cast<TLink*>(o)); });
  }
  template <class F>
  void EachFormulaValueDo(F&& f) {
    ForEachFormulaValue([](TFormulaValue* v, void* d) { (*static_cast<F*>(d))(v); }, &f);
  }

protected:
  void SetOwnerField(TModelRoot* owner) { fOwner = owner; }
  friend class TModelRoot;

private:
  // Drops the dependents that no formula value refers to any more.
  void DropUnreferencedDependents();
  void AddReferencedDependents(TFormulaValue* value);
  bool AnyFormulaRefersTo(int32_t number);

  int16_t fNumber = 0;
  Str255 fNumberText;
  int16_t fDisposable = 0;
  TModelRoot* fOwner = nullptr;
  TObjectList* fDependents = nullptr;
  Handle fKeptData = nullptr;
  TScriptObject* fScriptObject = nullptr;
};

// The save-format flag: 1 while a document is written in the older format.
int16_t GetSaveFormatFlag();
int16_t SetSaveFormatFlag(int16_t value);
// A record cannot be kept in the older format: asks (once per save) whether
// to save without such records; No ends the save with a silent failure.
void ReportTagDropped();
inline constexpr int16_t kTagDroppedAlert = 149;

// Four-character codes of the properties and kinds of the link classes.
inline constexpr uint32_t kIDTextCode = FourCC("ID__");
