// Test objects of the file format: a record object that lists records of
// items of given kinds and reads them back by the same kinds, a note object
// the reader creates from the factory table (record 100: a value and a
// reference), and an expression double for formula fields.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Handle.h"
#include "TFormulaValue.h"
#include "TLink.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

struct Item {
  explicit Item(char k, int32_t i = 0, double d = 0, std::string t = {}) : kind(k), integer(i), number(d), text(std::move(t)) {}
  char kind;  // 'S' short, 'L' long, 'D' double, 'P' string, 'U' unit code, 'F' frame, 'R' colour, 'V' formula, 'C' formula constant, 'O' reference
  int32_t integer = 0;
  double number = 0;
  std::string text;
  Transform2D frame{};
  RGBColor colour{};
  TFormulaValue* formula = nullptr;  // not owned
  TLink* object = nullptr;
};

Item Short(int32_t v);
Item Long(int32_t v);
Item Double(double v);
Item String(const std::string& s);
Item UnitCode(const char* code);
// A formula field holding a constant.
Item Constant(double v);

class TRecordObject : public TLink {
public:
  TRecordObject(int16_t number, std::vector<std::pair<int16_t, std::vector<Item>>> records);

  void ListTags(TObjectWriter& writer) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  bool HasReadableTag(int16_t tag) const override { return Find(tag) != nullptr; }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) override;

  std::vector<Item>* Find(int16_t tag);
  const std::vector<Item>* Find(int16_t tag) const;

  std::vector<std::pair<int16_t, std::vector<Item>>> fRecords;
  int32_t fReads = 0;
};

class TNoteObject : public TLink {
public:
  static constexpr int16_t tagNote = 100;
  static constexpr uint32_t kCode = FourCC("tNot");

  void ListTags(TObjectWriter& writer) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  bool HasReadableTag(int16_t tag) const override { return tag == tagNote; }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) override;

  int32_t fValue = 0;
  TLink* fOther = nullptr;
};

// A kind of note that the older format cannot hold.
class TNewKind : public TNoteObject {
  ZN_CLASS_ID(TNoteObject, 7001)
};

void RegisterTestClasses();

// An expression that keeps its stored form, and an evaluator that makes it.
class TRecordExpression : public TFormulaExpression {
public:
  void GetRecord(TExpressionRecord& record) const override { record = fRecord; }
  void SetRecord(const TExpressionRecord& record) override { fRecord = record; }
  std::string Text() const override { return fRecord.text; }
  void SetText(const std::string& text) override { fRecord.text = text; }
  void ReplaceText(const std::string&, const std::string&) override {}
  std::string BuildSIText(int16_t) const override { return fRecord.text; }
  void CopyFrom(const TFormulaExpression& other) override { other.GetRecord(fRecord); }
  TExpressionRecord fRecord;
};

class TRecordEvaluator : public TFormulaEvaluator {
public:
  TFormulaExpression* NewExpression() override { return new TRecordExpression; }
  void Parse(TFormulaExpression& expression, const Str255& text, TFormulaContext*, FormulaDimension dimension) override;
  int16_t Compile(TFormulaValue&, double, FormulaDimension&) override { return 0; }
  int16_t CompileScaled(TFormulaValue&, double, FormulaDimension&) override { return 0; }
  void Evaluate(TFormulaValue&, double&) override {}
};

// The bytes of a handle as a string.
std::string Bytes(Handle handle);
// Writes the objects' tags with the writer (its own handle) and answers the bytes.
std::string WriteWith(TObjectWriter* writer, const std::vector<TLink*>& objects);
