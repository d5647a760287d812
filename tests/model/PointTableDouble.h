// A point table over a plain vector: the model's polygons and curves run
// on it without the table class of the data tables.
#pragma once

#include <vector>

#include "TPointTable.h"

class VectorPointTable : public TPointTable {
public:
  int16_t TableTag() const override { return tagEngTable; }
  int16_t AppendPoint(const Vector2D& point) override {
    rows.push_back(point);
    return CountRows();
  }
  Vector2D RemoveLastPoint() override {
    const Vector2D last = rows.back();
    rows.pop_back();
    return last;
  }
  int16_t DuplicateRow(int16_t row, int16_t count) override {
    rows.insert(rows.begin() + (row - 1), static_cast<size_t>(count), rows[static_cast<size_t>(row - 1)]);
    return count;
  }
  int16_t DeleteRows(int16_t row, int16_t count) override {
    rows.erase(rows.begin() + (row - 1), rows.begin() + (row - 1 + count));
    return CountRows();
  }
  int16_t CountRows() const override { return static_cast<int16_t>(rows.size()); }
  int16_t ColumnCount() const override { return 2; }
  Vector2D GetRow(int16_t row) const override { return rows[static_cast<size_t>(row - 1)]; }
  void SetRow(int16_t row, const Vector2D& point) override { rows[static_cast<size_t>(row - 1)] = point; }

  std::vector<Vector2D> rows;
};
