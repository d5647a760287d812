// The base of everything a world view draws and the user can select: whether
// the object and its name label are shown, its selection and mark bits, the
// next object of its kind in drawing order, and the drawing, hit-testing,
// tracker and context-menu operations that the world window calls.
#pragma once

#include <cstdint>

#include "TNamedLink.h"
#include "platform/windef.h"

class TCommand;
class TLabelEditor;

inline constexpr int16_t tagUIDrawLink = 5003;
inline constexpr uint32_t kShowCode = FourCC("show"), kShowNameCode = FourCC("shoN"), kHideNameCode = FourCC("hidN");

class TDrawLink : public TNamedLink {
  ZN_CLASS_ID(TNamedLink, 400)

public:
  // State bits.
  virtual bool TestMarkB() const { return (fStateBits & kMarkB) != 0; }
  virtual bool TestMarkA() const { return (fStateBits & kMarkA) != 0; }
  virtual bool IsSelected() const { return (fStateBits & kSelected) != 0; }
  virtual bool IsShown() const { return fShown != 0; }
  virtual int16_t CanSelect(int16_t flag);
  // Drawing-order chain: classes that keep a next object of their kind store it here.
  virtual void SetNextInChain(TDrawLink* object, int16_t flag);
  virtual TDrawLink* GetNextInChain() const { return nullptr; }
  virtual void ListPositionTags(TagFunction /*tagFunction*/, void* /*data*/) {}
  // Calls the function with each tag that a change of the object affects.
  virtual void ForEachChangedTag(TagFunction /*function*/, void* /*data*/) {}
  virtual void ClearMarks() { fStateBits &= ~(kMarkA | kMarkB); }
  virtual void SetMarkB(bool on) { SetBit(kMarkB, on); }
  virtual void SetMarkA(bool on) { SetBit(kMarkA, on); }
  virtual void SetSelected(int16_t on, int16_t flag);
  virtual void GetLabelPoint(ZN_CPoint& point) { point = ZN_CPoint(0, 0); }
  virtual platform::HMENU GetInMenu();
  virtual platform::HMENU GetOutMenu();
  // Sets the value's formula text in the owner's formula context; a constant is kept in oldConstant first.
  virtual void SetFormulaText(TFormulaValue* value, const Str255& text, double& oldConstant, FormulaDimension flags);
  // A property field's command: reference texts of the two new controls, the value and its range.
  virtual int32_t GetFieldInfo(int16_t /*command*/, Str255& /*firstText*/, Str255& /*secondText*/, double& /*value*/,
                               double& /*lower*/, double& /*upper*/) {
    return 0;
  }
  virtual TCommand* MakeCreationTracker(int16_t /*command*/, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) {
    return nullptr;
  }
  virtual TCommand* MakeResizeTracker(int16_t /*command*/, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) {
    return nullptr;
  }
  virtual void SetMarks(bool markB, bool /*ignored*/, bool markA);
  virtual void SelectionChanged(int16_t /*on*/, int16_t /*flag*/) {}
  virtual int16_t ControlQueryA(int32_t /*a*/, int32_t /*b*/) { return 0; }
  virtual int16_t ControlQueryB(int32_t /*a*/) { return 1; }
  virtual int16_t HitTestControlArea(ZN_CPoint /*point*/) { return 0; }
  virtual void AttachLabelEdit(TLabelEditor* /*editor*/, int16_t /*flag*/) {}
  // Makes the application commit its last command.
  virtual void DetachLabelEdit(int16_t flag);
  virtual TLink* RequestRedraw();
  virtual bool CanRedrawAlone() const { return false; }
  virtual void Draw(const ZN_CRect& /*screenRect*/, int16_t /*flags*/) {}
  virtual void DrawUnder(const ZN_CRect& /*screenRect*/, int16_t /*flags*/) {}
  virtual void DrawTrack(const ZN_CRect& /*screenRect*/, int16_t /*flags*/) {}
  virtual void DrawHandles(const ZN_CRect& /*screenRect*/, int16_t /*a*/, int16_t /*b*/) {}
  virtual bool HasHandles() const { return false; }
  virtual bool ContainsPoint(ZN_CPoint /*point*/) { return false; }
  virtual bool FindObjectAt(ZN_CPoint point, TDrawLink*& found);
  virtual bool IntersectsRect(const ZN_CRect& /*screenRect*/) { return false; }
  virtual bool GetScreenRect(int16_t /*flags*/, ZN_CRect& /*rect*/) { return false; }
  virtual void SetNameShown(int16_t value);
  virtual void EnumerateOwnedObjects(LinkFunction /*function*/, void* /*data*/) {}
  virtual void SetShown(int16_t value);
  virtual bool IsMovable() const { return true; }
  // The kind and number, then two blanks and the text of the command that stands for the object.
  virtual void GetCommandItemText(int16_t& command, Str255& text);
  virtual int16_t GetMenuCommand() const { return 0; }
  virtual bool IsDrawable() const { return true; }

  // Overrides.
  void Initialize() override;
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) override;
  void ListTags(TObjectWriter& writer) override;
  int32_t ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction, DoneFunction doneFunction,
                           void* data) override;
  void InvalidateCursor() override;
  void SetName(const Str255& name) override;

  // DrawUnder, then Draw.
  void Render(const ZN_CRect& screenRect, int16_t flags);
  // Makes the field follow a new control: the control's reference text becomes
  // the field's formula in the dimension, and `value` the field's value before
  // the change, in display units.
  void TakeFieldForControl(TFormulaValue* field, const Str255& text, double& value, FormulaDimension dimension);
  // The value in the display unit of the dimension (none for an unknown dimension or without units).
  void ToDisplayValue(double& value, FormulaDimension dimension);
  bool IsNameShown() const { return fNameShown != 0; }

private:
  static constexpr int32_t kSelected = 1, kMarkA = 2, kMarkB = 4;
  void SetBit(int32_t bit, bool on) { fStateBits = on ? (fStateBits | bit) : (fStateBits & ~bit); }

  int16_t fShown = 0;
  int16_t fNameShown = 0;
  int32_t fStateBits = 0;
};
