// Frames and goals side by side, without a solver: the goal's rows against
// central differences of its right-hand sides.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TGeomGoal.h"
#include "TLinkedFrame.h"
#include "TSmallMatrix.h"

// Builds the frame through Set, so each fixture frame starts at exactly the given x, y and angle.
inline Frame2D PoseFrame(double x, double y, double angle) {
  Frame2D f;
  f.Set(x, y, angle);
  return f;
}

class GoalFixture : public ::testing::Test {
protected:
  // The number is the count of frames made so far plus one, so roots take up numbers too. The
  // index is the frame's place among the movable frames only, and it selects columns 3*index to
  // 3*index+2 in Evaluate. For example, a root made first and then a movable frame gives the
  // movable frame number 2 and index 0.
  TLinkedFrame* Movable(double x, double y, double angle) {
    frames_.push_back(std::make_unique<TLinkedFrame>(static_cast<int32_t>(frames_.size() + 1), PoseFrame(x, y, angle)));
    frames_.back()->SetIndex(static_cast<int32_t>(movable_.size()));
    movable_.push_back(frames_.back().get());
    return movable_.back();
  }
  // A root takes number 0 and no index, and is kept out of movable_, so it adds no columns to
  // Evaluate's matrix.
  TLinkedFrame* Root(double x, double y, double angle) {
    frames_.push_back(std::make_unique<TRootFrame>(0, PoseFrame(x, y, angle)));
    return frames_.back().get();
  }

  struct Rows {
    double error;
    std::vector<double> rhs;
    std::vector<std::vector<double>> coefficients;
  };

  // The goal's rows in a matrix of its own size.
  Rows Evaluate(TGeomGoal& goal) {
    // Sized by three coefficients per movable frame and by the goal's row count.
    TSmallMatrix m(3 * static_cast<int32_t>(movable_.size()), goal.RowCount());
    m.Clear();
    Rows r;
    // Residual's return is the error. The right-hand sides and coefficients are read only after
    // AddDerivatives has run on the reset rows.
    r.error = goal.Residual(&m);
    m.ResetRows();
    goal.AddDerivatives(m);
    for (int32_t i = 0; i < m.Rows(); ++i) {
      r.rhs.push_back(m.RhsAt(i));
      r.coefficients.emplace_back(m.RowAt(i), m.RowAt(i) + m.Columns());
    }
    return r;
  }

  void Move(TGeomGoal& goal, int32_t frame, int32_t coordinate, double h) {
    // Only the chosen coordinate (0, 1 or 2) moves by h. The placements are invalidated after
    // every offset so the next Evaluate sees the moved frame.
    movable_[frame]->OffsetBy(coordinate == 0 ? h : 0, coordinate == 1 ? h : 0, coordinate == 2 ? h : 0);
    goal.InvalidatePlacements();
  }

  void ExpectDerivativesMatchDifferences(TGeomGoal& goal) {
    const double h = 1e-6;
    // A central difference for each coordinate of each movable frame: +h, then -2h to reach -h,
    // then +h back to the start, so every frame ends where it began. Column 3k+c of each row must
    // match (rhs at +h minus rhs at -h) / 2h within 1e-6.
    const Rows at = Evaluate(goal);
    for (int32_t k = 0; k < static_cast<int32_t>(movable_.size()); ++k) {
      for (int32_t c = 0; c < 3; ++c) {
        Move(goal, k, c, h);
        const Rows up = Evaluate(goal);
        Move(goal, k, c, -2 * h);
        const Rows down = Evaluate(goal);
        Move(goal, k, c, h);
        for (size_t r = 0; r < at.rhs.size(); ++r) {
          SCOPED_TRACE(testing::Message() << "row " << r << " frame " << k << " coordinate " << c);
          EXPECT_NEAR(at.coefficients[r][3 * k + c], (up.rhs[r] - down.rhs[r]) / (2 * h), 1e-6);
        }
      }
    }
  }

  std::vector<std::unique_ptr<TLinkedFrame>> frames_;
  std::vector<TLinkedFrame*> movable_;
};
