// The model's view of a table of numbers used as a list of points: polygon
// vertices and curve control points are the rows of a two-column table, a
// model object of its own. The table class itself lives with the data
// tables above the model; the model reaches it only through these
// operations. Row numbers are 1-based; the point operations treat the table
// as two columns whatever its column count says.
#pragma once

#include <cstdint>
#include <vector>

#include "TLink.h"
#include "Vector2D.h"

// The engine record of a table and the interface record of a table the engine never sees.
inline constexpr int16_t tagEngTable = 1701, tagUITable = 5323;
// Most values a table record can describe: its column x row count is 16 bits.
inline constexpr int32_t kMaxTableValues = 32767;

class TPointTable : public TLink {
  ZN_CLASS_ID(TLink, 626)

public:
  virtual int16_t TableTag() const = 0;
  // Appends a row; answers the new row count.
  virtual int16_t AppendPoint(const Vector2D& point) = 0;
  // Removes the last row and answers it.
  virtual Vector2D RemoveLastPoint() = 0;
  // Inserts count copies of the row before it; answers count.
  virtual int16_t DuplicateRow(int16_t row, int16_t count) = 0;
  // Deletes count rows from the row on; answers the new row count.
  virtual int16_t DeleteRows(int16_t row, int16_t count) = 0;
  virtual int16_t CountRows() const = 0;
  virtual int16_t ColumnCount() const = 0;
  virtual Vector2D GetRow(int16_t row) const = 0;
  virtual void SetRow(int16_t row, const Vector2D& point) = 0;

  // Even-odd test of the point against the closed polygon of the rows: 1 inside, 0 outside.
  int16_t ContainsPoint(const Vector2D& point) const;
  // The rows as points.
  std::vector<Vector2D> Points() const;
  // Replaces every row by the points.
  void SetPoints(const std::vector<Vector2D>& points);
};

// The even-odd test over a closed polygon given as points (no repeated
// closing point): fewer than 3 points contain nothing; a point exactly on
// an edge may fall either way.
int16_t PolygonContainsPoint(const Vector2D* points, int32_t count, const Vector2D& point);
