/*
 * Holds a dense linear system in one contiguous block of doubles, with a row pointer into the
 * block for each row. The expected order is Allocate, then Clear, then one NextRow call per
 * equation, then Solve. Solve passes the raw arrays to the engine's elimination and
 * back-substitution routines and returns the solution array.
 */
#include "TSmallMatrix.h"

#include <algorithm>

#include "EngineServices.h"
#include "ZNException.h"

void TSmallMatrix::Allocate(int32_t columns, int32_t rows) {
  fColumns = columns;
  fRows = rows;
  fCoefficients.clear();
  fBlock.clear();
  fRhs.clear();
  fSolution.clear();
  fPivots.clear();
  // Negative counts leave every vector empty while fRows and fColumns keep the negative values;
  // Solve then takes its empty branch.
  if (columns < 0 || rows < 0) return;
  // Computed in double so large counts cannot overflow. For example, 30 columns and 250 rows give
  // (240 + 4) * 250 = 61000 and pass, while 300 rows give 73200 and fail.
  if ((8.0 * columns + 4.0) * rows > kMaxBlockBytes) Failure(-108, 0);
  fBlock.assign(static_cast<size_t>(columns) * rows, 0.0);
  fCoefficients.resize(rows);
  // Row pointers are rebuilt after fBlock is reassigned, because its storage may move; fBlock is
  // resized only here, so they stay valid.
  for (int32_t i = 0; i < rows; ++i) fCoefficients[i] = fBlock.data() + static_cast<size_t>(i) * columns;
  fRhs.assign(rows, 0.0);
  fSolution.assign(columns, 0.0);
  // The elimination keeps a pivot entry per row and the back substitution one per column.
  fPivots.assign(std::max(rows, columns), 0);
}

void TSmallMatrix::Clear() {
  std::fill(fBlock.begin(), fBlock.end(), 0.0);
  std::fill(fRhs.begin(), fRhs.end(), 0.0);
  // The solution and pivots are not reset; Solve overwrites them.
  fRowCursor = 0;
}

int32_t TSmallMatrix::NextRow(double*& row, double*& rhs) {
  if (fRowCursor >= fRows || fRowCursor < 0) Failure(-25104, 0);
  row = fCoefficients[fRowCursor];
  rhs = &fRhs[fRowCursor];
  // Returns the index of the row handed out, then advances the cursor.
  return fRowCursor++;
}

double* TSmallMatrix::NextRowCoeffs() {
  double* row;
  double* rhs;
  NextRow(row, rhs);
  return row;
}

double& TSmallMatrix::NextRowRhs() {
  double* row;
  double* rhs;
  NextRow(row, rhs);
  return *rhs;
}

const double* TSmallMatrix::Solve() {
  // The cursor is set to the row count before its address is passed to gaussjfull, which may
  // update it.
  fRowCursor = fRows;
  if (fRows <= 0 || fColumns <= 0) {
    fRowCursor = 0;
    std::fill(fSolution.begin(), fSolution.end(), 0.0);
    return fSolution.data();
  }
  int32_t count = fRows;
  EngineFunction(&EngineFunctionTable::gaussjfull)(fCoefficients.data(), fRhs.data(), fPivots.data(), fRows,
                                                   fColumns, &count, &fRowCursor, 0);
  // Back substitution works over the fRowCursor value left by the elimination.
  EngineFunction(&EngineFunctionTable::gaussback)(fCoefficients.data(), fSolution.data(), fRhs.data(),
                                                  fPivots.data(), fRows, fColumns, fRowCursor);
  return fSolution.data();
}
