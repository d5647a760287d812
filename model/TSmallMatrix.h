// The solver's dense linear system: rows of coefficients with their right-hand
// sides, three columns per movable frame, solved by the engine's Gauss-Jordan
// elimination with full pivoting. The coefficient block is bounded as the
// original's 64 KB block was: (8 columns + 4) rows <= 65499.
#pragma once

#include <cstdint>
#include <vector>

#include "TGeomObject.h"

class TSmallMatrix : public TGeomObject {
public:
  static constexpr int64_t kMaxBlockBytes = 65499;

  TSmallMatrix(int32_t columns, int32_t rows) { Allocate(columns, rows); }

  // Negative counts allocate nothing; a block over the bound fails with -108.
  void Allocate(int32_t columns, int32_t rows);
  void Clear();
  void ResetRows() { fRowCursor = 0; }
  // The next row's coefficients and right-hand side; taking more rows than
  // there are is an internal fault (-25104).
  int32_t NextRow(double*& row, double*& rhs);
  double* NextRowCoeffs();
  double& NextRowRhs();
  // Eliminates and back-substitutes; unknowns beyond the rank come out 0.
  const double* Solve();

  int32_t Rows() const { return fRows; }
  int32_t Columns() const { return fColumns; }
  // The row cursor; after Solve the rank that the elimination found.
  int32_t RowCursor() const { return fRowCursor; }
  double* RowAt(int32_t i) { return fCoefficients[i]; }
  double RhsAt(int32_t i) const { return fRhs[i]; }

private:
  std::vector<double*> fCoefficients;  // row pointers into fBlock
  std::vector<double> fBlock;
  std::vector<double> fRhs;
  std::vector<double> fSolution;
  int32_t fRows = 0;
  int32_t fColumns = 0;
  int32_t fRowCursor = 0;
  std::vector<int32_t> fPivots;
};
