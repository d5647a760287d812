// The unit-aware form of a formula text. A typed formula is kept marked up:
// a backquote in front, and each physical term followed by "#" or, beside
// "^" or "/", enclosed in "{" "}". With the unit factors in force when it
// was typed (one for the whole formula, one per term) the text can be rebuilt
// for the engine in SI, or for display in whatever units are current.
#pragma once

#include <cstdint>
#include <string>

#include "DimensionCode.h"
#include "PString.h"
#include "TObject.h"
#include "TFormulaValue.h"
#include "TObjectList.h"

class TUnitHandler;

class TExpressionTerm : public TObject {
  ZN_CLASS_ID(TObject, 526)

public:
  double fFactor = 1;  // SI to the user's unit of the term, when typed
  DimensionCode fDimension = kUnknownDimension;
};

// Statuses of parsing.
constexpr int16_t kExpressionParsed = 0;
constexpr int16_t kExpressionFailed = 1;
constexpr int16_t kExpressionTooLong = 5;

class TExpression : public TObject, public TFormulaExpression {
  ZN_CLASS_ID(TObject, 527)

public:
  ~TExpression() override;
  virtual void IExpression();

  void CopyFrom(const TExpression* other);
  // Rebuilds text and terms from a typed text; 0, or the status of the
  // failure (the previous text stays, the terms are emptied).
  int16_t Parse(const Str255& typed, TUnitHandler* units, DimensionCode dimension);
  // The text converted for a unit context (no handler: the engine's SI form);
  // 1 when the result would pass 255 characters and the plain text is given.
  int16_t BuildText(Str255& result, TUnitHandler* units, DimensionCode dimension, int16_t digits) const;
  // The same conversion without a length limit, for the engine.
  std::string BuildFullText(TUnitHandler* units, DimensionCode dimension, int16_t digits) const;
  // Replaces every occurrence in a copy of the text without spaces and in
  // lower case; that copy becomes the text when something was replaced and
  // it fits.
  bool ReplaceText(const Str255& from, const Str255& to);
  static int16_t CountReferences(const Str255& text);

  // The expression as formula values hold it.
  std::string Text() const override { return fText.Text(); }
  void SetText(const std::string& text) override;
  void ReplaceText(const std::string& from, const std::string& to) override;
  std::string BuildSIText(int16_t digits) const override { return BuildFullText(nullptr, fDimension, digits); }
  void CopyFrom(const TFormulaExpression& other) override { CopyFrom(dynamic_cast<const TExpression*>(&other)); }
  // The stored form of the file format.
  void GetRecord(TExpressionRecord& record) const override;
  void SetRecord(const TExpressionRecord& record) override;

  int32_t TermCount() const { return fTerms->GetSize(); }
  TExpressionTerm* TermAt(int32_t index) const { return static_cast<TExpressionTerm*>(fTerms->At(index)); }

  Str255 fText;
  double fFactor = 1;        // the user's unit of the formula's dimension to SI
  double fSecondFactor = 1;  // kept and stored, used in no computation
  DimensionCode fDimension = kUnknownDimension;
  TObjectList* fTerms = nullptr;  // owned TExpressionTerm, in text order

private:
  // Converts into result; false when it would exceed limit characters.
  bool Convert(std::string& result, TUnitHandler* units, DimensionCode dimension, int16_t digits, size_t limit) const;
};

TExpression* NewExpression();

// Marks up a lower-cased copy of source's terms in marked (which keeps the
// typed case) and appends one term per marker; 0, or 5 when the marked text
// would pass 255 characters.
int16_t TokeniseFormula(const char* source, std::string& marked, TObjectList* terms);
// The dimension of one token of a formula, 0 when it is no term.
DimensionCode TermDimension(const std::string& token, bool rotational);
void StripFormulaMarkup(const Str255& text, Str255& stripped);
