/*
 * Keeps a table's values in a 1-based element array of doubles, row after row, with column and row
 * counts beside it. The point operations treat row r as elements 2r-1 and 2r. Any that add points
 * first turn a table without columns into a two-column one. The engine table record is the two
 * counts followed by every value. TUITable reuses that layout by mapping its own tag to the engine
 * tag.
 */
#include "TTable.h"

#include <vector>

#include "ClassRegistry.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ZNException.h"

namespace {

// One element holds one double.
constexpr int16_t kValueSize = 8;

}  // namespace

TTable::~TTable() {
  if (fValues) fValues->Free();
}

void TTable::Register() {
  RegisterClass<TTable>("TTable", FourCC("tabl"));
  RegisterClass<TUITable>("TUITable", FourCC("UItb"));
}

void TTable::Initialize() {
  TLink::Initialize();
  try {
    fValues = new TElementArray;
    fValues->IElementArray(0, kValueSize);
  } catch (...) {
    Free();
    throw;
  }
}

void TTable::BecomePointList() {
  if (fColumns == 0) fColumns = 2;
}

Vector2D TTable::GetRow(int16_t row) const {
  double xy[2];
  // Row 3, for example, is elements 5 and 6.
  fValues->GetElementsAt(2 * row - 1, xy, 2);
  return {xy[0], xy[1]};
}

void TTable::SetRow(int16_t row, const Vector2D& point) {
  const double xy[2] = {point.x, point.y};
  fValues->ReplaceElementsAt(2 * row - 1, xy, 2);
}

double TTable::GetValue(int16_t row, int16_t column) const {
  double value = 0;
  // With 3 columns, row 2 column 1 is element 3·1+1 = 4.
  fValues->GetElementsAt(fColumns * (row - 1) + column, &value, 1);
  return value;
}

int16_t TTable::AppendPoint(const Vector2D& point) {
  BecomePointList();
  const double xy[2] = {point.x, point.y};
  // Inserting before size+1 appends at the end.
  fValues->InsertElementsBefore(fValues->GetSize() + 1, xy, 2);
  return ++fRows;
}

Vector2D TTable::RemoveLastPoint() {
  const Vector2D last = GetRow(fRows);
  // The last two elements, starting at size-1, are the last point.
  fValues->DeleteElements(fValues->GetSize() - 1, 2);
  --fRows;
  return last;
}

int16_t TTable::DuplicateRow(int16_t row, int16_t count) {
  BecomePointList();
  const Vector2D copy = GetRow(row);
  for (int16_t i = 0; i < count; ++i) {
    // y goes in first and x then lands before it, so each pass adds one x, y row ahead of the
    // copied row.
    fValues->InsertElementsBefore(2 * row - 1, &copy.y, 1);
    fValues->InsertElementsBefore(2 * row - 1, &copy.x, 1);
  }
  fRows = static_cast<int16_t>(fRows + count);
  return count;
}

int16_t TTable::DeleteRows(int16_t row, int16_t count) {
  // A zero count leaves the values and row count unchanged.
  if (count != 0) {
    fValues->DeleteElements(2 * row - 1, 2 * count);
    fRows = static_cast<int16_t>(fRows - count);
  }
  return fRows;
}

int32_t TTable::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagEngTable) return TLink::ReadTag(tag, reader);
  const int32_t columns = reader.ReadShort(), rows = reader.ReadShort();
  const int64_t count = static_cast<int64_t>(columns) * rows;
  // The counts come from the file: a negative count or more values than the
  // record holds is a damaged record, refused before anything is replaced.
  if (columns < 0 || rows < 0 || count > kMaxTableValues || !reader.CanHoldItems(static_cast<int32_t>(count)))
    Failure(kBadTableRecord, 0);
  std::vector<double> values(static_cast<size_t>(count));
  for (double& v : values) v = reader.ReadDouble();
  // The old values are dropped only after every new value has been read, so a failed read leaves
  // the table as it was.
  fValues->DeleteElements(1, fValues->GetSize());
  if (!values.empty()) fValues->InsertElementsBefore(1, values.data(), static_cast<int32_t>(values.size()));
  fColumns = static_cast<int16_t>(columns);
  fRows = static_cast<int16_t>(rows);
  return kHandled;
}

void TTable::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagEngTable) return TLink::WriteTag(tag, writer);
  writer.WriteShort(fColumns);
  writer.WriteShort(fRows);
  // Every stored element is written in order after the two counts.
  for (int32_t i = 1; i <= fValues->GetSize(); ++i) {
    double value = 0;
    fValues->GetElementsAt(i, &value, 1);
    writer.WriteDouble(value);
  }
}

void TTable::ListTags(TObjectWriter& writer) {
  // The table's own tag comes before the tags of the base class.
  writer.AddTag(this, TableTag());
  TLink::ListTags(writer);
}

int32_t TUITable::ReadTag(int16_t tag, TObjectReader& reader) {
  // The interface tag is read as the engine record, so both share one layout.
  return TTable::ReadTag(tag == tagUITable ? tagEngTable : tag, reader);
}

void TUITable::WriteTag(int16_t tag, TObjectWriter& writer) {
  TTable::WriteTag(tag == tagUITable ? tagEngTable : tag, writer);
}
