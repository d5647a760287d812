// A rectangular table of doubles, row after row: a number of columns, a
// number of rows and the values. With two columns it is a list of points
// (row i is the point of columns 1 and 2), which is how polygons and curves
// keep their vertices. A TTable writes the engine record 1701, which the
// engine reads as its own data table; a TUITable is the same table under the
// interface record 5323, which the engine never sees.
#pragma once

#include <cstdint>

#include "TCollection.h"
#include "TPointTable.h"

// The failure of a table record whose counts do not fit the record.
inline constexpr int16_t kBadTableRecord = -25001;

class TTable : public TPointTable {
public:
  using RecordFunction = int32_t (*)(int16_t tag, void* data);

  TTable() = default;
  ~TTable() override;
  static void Register();

  int16_t TableTag() const override { return tagEngTable; }
  int16_t AppendPoint(const Vector2D& point) override;
  Vector2D RemoveLastPoint() override;
  int16_t DuplicateRow(int16_t row, int16_t count) override;
  int16_t DeleteRows(int16_t row, int16_t count) override;
  virtual int32_t ForEachEngineRecord(RecordFunction function, void* data) { return function(tagEngTable, data); }

  int16_t CountRows() const override { return fRows; }
  int16_t ColumnCount() const override { return fColumns; }
  Vector2D GetRow(int16_t row) const override;
  void SetRow(int16_t row, const Vector2D& point) override;
  // Value (row, column), both 1-based.
  double GetValue(int16_t row, int16_t column) const;

  void Initialize() override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;

private:
  // A table that receives points before it has columns becomes a two-column table.
  void BecomePointList();

  int16_t fColumns = 0;
  int16_t fRows = 0;
  TElementArray* fValues = nullptr;
};

class TUITable : public TTable {
  ZN_CLASS_ID(TTable, 627)

public:
  int16_t TableTag() const override { return tagUITable; }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
};
