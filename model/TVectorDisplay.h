// The vector displays: one vector of a body or point (its carrier), where
// its value comes from, how it looks and how it is drawn. A body's velocity
// reads the body's own velocity values; every other vector is defined by
// formulas built from the carrier's reference and fixed templates, which
// travel to the engine in the carrier's variable list and come back with
// each frame. The carriers make the displays through a factory that
// RegisterVectorClasses installs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PString.h"
#include "RGBColor.h"
#include "TObject.h"
#include "Vector2D.h"
#include "ZN_CRect.h"

class TFormulaValue;
class TGlobalVectorHandler;
class TObjectWriter;
class TVectorThing;

// Class ids of the display kinds.
inline constexpr int16_t kVelocityDisplay = 688, kForceDisplay = 692, kPairForceDisplay = 693,
                         kContactDisplay = 694;
// The value a formula holds before the first frame gives it one.
inline constexpr double kNoVectorValue = 1.7976931348623157e308;

// The formula templates; "^0" the carrier, "^1" a field constraint's
// number, "^2" a pair number, "^3" the component.
inline constexpr int16_t kVectorTemplateCount = 16, kPointVelocityTemplate = 4, kAccelerationTemplate = 5,
                         kPointForceTemplate = 7;
const char* VectorFormulaTemplate(int16_t index);

class TVectorDisplay : public TObject {
  ZN_CLASS_ID(TObject, 688)

public:
  TVectorDisplay() = default;
  ~TVectorDisplay() override;

  // (index, owner, handler): a null owner or handler fails with -108.
  virtual void IVectorDisplay(int16_t index, TVectorThing* owner, TGlobalVectorHandler* handler);
  virtual void Reset();
  virtual void BuildFormulas();
  virtual int16_t CountValues();
  // Takes the frame value of item `position` (0-based) of the display.
  virtual void TakeFrameValue(int32_t position, double value);
  virtual int32_t WriteFormulas(TObjectWriter& writer);
  virtual void Draw(ZN_CPoint screenOrigin, const Vector2D& worldOrigin);
  virtual void DrawWithFlags(ZN_CPoint screenOrigin, const Vector2D& worldOrigin, bool useSettings, bool x, bool y,
                             bool resultant, bool labels);
  virtual void GetScreenEnds(ZN_CPoint screenOrigin, const Vector2D& worldOrigin, bool tail, ZN_CPoint& from,
                             ZN_CPoint& to);
  virtual void GetTip(Vector2D& tip, const Vector2D& origin);
  virtual void GetFormulaState(int16_t& depends, int16_t& complete) const;
  virtual bool GetScaledValue(int16_t index, Vector2D& value);
  virtual void SetStyle(const RGBColor& colour, double scale);
  virtual void SetPlacement(int16_t combine, int16_t tail);
  virtual void RefreshStyle();
  virtual void SetFormulaState(int16_t depends, int16_t complete);
  virtual void SetValue(int16_t index, const Vector2D& value);
  virtual bool HitTest(ZN_CPoint mouse, ZN_CPoint screenOrigin, const Vector2D& worldOrigin, int16_t& part);
  virtual void FieldConnectedNote();
  virtual void FieldRemovedNote();
  virtual void FieldChangedNote();
  virtual void StyleChanged() { RefreshStyle(); }
  virtual void OwnerChangedNote() {}
  virtual bool NeedsFrameValues() const;

  // What the carriers call: the owner changed; the settings or a field
  // changed; the formulas are to be built again; the engine variables.
  virtual void Update() { OwnerChangedNote(); }
  virtual void VectorsChanged();
  virtual void RebuildFormulas();
  virtual int32_t CountVariables() { return CountValues(); }
  virtual int32_t WriteVariables(TObjectWriter& writer) { return WriteFormulas(writer); }
  virtual void VarListItemChanged(int32_t item, TFormulaValue* source);
  virtual Vector2D GetValue();

  int16_t GetIndex() const { return fIndex; }
  bool IsBuilt() const { return fBuilt != 0; }
  int32_t ListSize() const { return static_cast<int32_t>(fList.size()); }
  // The formula at the 1-based position, or null.
  TFormulaValue* FormulaAt(int32_t position) const;
  double GetScale() const { return fScale; }
  bool TailAtPoint() const { return fTail != 0; }
  const Str255& GetLabel() const { return fLabel; }

protected:
  // Whether the display is drawn: built, and complete when it depends on a field.
  bool IsDrawable() const { return fBuilt && (!fDepends || fComplete); }
  ZN_CPoint ToScreen(const Vector2D& point) const;
  void ClearList();
  // Appends a formula with the text, holding no value yet.
  void AppendFormula(const std::string& text);
  // The two values at the 1-based position, negated when the arrow ends at its point.
  bool ValuePair(int32_t position, Vector2D& value, bool checkNoValue) const;

  TGlobalVectorHandler* fHandler = nullptr;
  TVectorThing* fOwner = nullptr;
  int16_t fIndex = 0;
  RGBColor fColour{};
  double fScale = 0;
  int16_t fCombine = 0;
  int16_t fTail = 1;
  int16_t fDepends = 0;
  int16_t fComplete = 0;
  int16_t fFirstValue = 0;
  int16_t fValueCount = 0;
  std::vector<TFormulaValue*> fList;
  int16_t fBuilt = 0;
  Str255 fLabel;
};

class TFormulaVector : public TVectorDisplay {
  ZN_CLASS_ID(TVectorDisplay, 692)

public:
  void BuildFormulas() override;
  void GetTip(Vector2D& tip, const Vector2D& origin) override;
};

class TFieldPairVector : public TVectorDisplay {
  ZN_CLASS_ID(TVectorDisplay, 693)

public:
  enum FormulaKind : int16_t { kCountFormula, kXFormula, kYFormula };

  virtual void AddPairFormulas(const std::string& pattern, bool reuse);
  virtual void AddFormula(const std::string& text, int16_t pair, int16_t kind, bool reuse);
  virtual void GetBase(Vector2D& base, const Vector2D& origin) const { base = origin; }
  virtual void GetPairTip(int16_t pair, Vector2D& tip, const Vector2D& origin) const;
  virtual bool CombinesPairs() const { return false; }
  virtual void GetPairValue(int16_t pair, Vector2D& value) const;

  int16_t GetActivePairs() const { return fActivePairs; }
  int16_t GetCapacity() const { return fCapacity; }

  void Reset() override;
  void BuildFormulas() override;
  void TakeFrameValue(int32_t position, double value) override;
  void Draw(ZN_CPoint screenOrigin, const Vector2D& worldOrigin) override;

protected:
  // The 1-based position of pair i's x formula.
  int32_t PairPosition(int16_t pair) const { return fFirstValue + 2 * pair - 2; }

  int16_t fActivePairs = 0;
  int16_t fCapacity = 0;
  int16_t fFullSize = 0;
  int16_t fCountPosition = 1;
};

class TContactVector : public TFieldPairVector {
  ZN_CLASS_ID(TFieldPairVector, 694)

public:
  virtual bool GetPairPoint(int16_t pair, Vector2D& point) const;

  void Reset() override;
  void BuildFormulas() override;
  void Draw(ZN_CPoint screenOrigin, const Vector2D& worldOrigin) override;
  bool CombinesPairs() const override { return fCombine != 0; }

private:
  void DrawCombinedContactForce(ZN_CPoint screenOrigin, const Vector2D& worldOrigin);

  int16_t fPointStart = 0;
};

// The display of the kind (a class id above) for the carrier; installed as the carriers' factory.
TVectorDisplay* NewVectorDisplayOfKind(int16_t kind, int16_t index, TVectorThing* owner,
                                       TGlobalVectorHandler* handler);

using VectorDisplayFactory = TVectorDisplay* (*)(int16_t kind, int16_t index, TVectorThing* owner,
                                                 TGlobalVectorHandler* handler);
void SetVectorDisplayFactory(VectorDisplayFactory factory);
VectorDisplayFactory GetVectorDisplayFactory();
