// LU decomposition of a sparse square matrix in band form. The rows and
// columns are renumbered by reverse Cuthill-McKee over the pattern of the
// matrix and its transpose, which brings the non-zeros of a chain of bodies
// (or of a contact island) into a narrow band; elimination with implicit
// partial pivoting then costs n b^2 for a band of half-width b in place of
// n^3. A symmetric band of pairs of rows, each pair coupled to the next only
// (the two force components of each pin of a chain), is eliminated by 2 x 2
// blocks.
#pragma once

#include <cstdint>
#include <vector>

namespace qleng {

class band_lu {
 public:
  band_lu() = default;
  ~band_lu();
  band_lu(const band_lu&) = delete;
  band_lu& operator=(const band_lu&) = delete;

  // Storage for matrices up to n x n; raises 1202 when it cannot be had,
  // keeping none of it.
  void reserve(int32_t n);
  void release();

  // The pattern of an n x n matrix (n at most the reserved size): begin,
  // then couple each pair of rows i != j whose entries a[i][j] or a[j][i]
  // may be non-zero, once or more.
  void begin_pattern(int32_t n);
  void couple(int32_t i, int32_t j);
  // Finds the numbering of the pattern and its band's half-width; answers
  // whether the band form fits (its rows, with room for fill and the
  // factors, fit in the reserved size; small systems of a narrow band cost
  // less so than dense).
  bool order();
  // Decomposes a in the numbering order found, reading a on its diagonal and
  // at the coupled entries only, and solves a x = right_side with it into
  // solution (which may be right_side). Answers 0, or 2002 when a is
  // singular (a zero row, or a pivot below 1e-13 of its row's largest
  // entry), the same test as the dense decomposition's; solution then holds
  // no result, and right_side is kept unless it is solution. A symmetric a
  // (a coupling matrix, or one whose rows and columns it takes in the same
  // order) is eliminated first without row exchanges, at half the work,
  // which holds when every pivot is positive and not below that bound; when
  // one is not, the rows are exchanged as for any other.
  int32_t decompose_and_solve(double* const* a, bool symmetric, const double* right_side, double* solution);

  // A paired band's symmetric solve reads a's diagonal, and of each pair of
  // positions the entries off it as one block of pair_couplings: the one
  // between the pair's rows, then the four that couple it to the next pair
  // (its first row's, then its second's).
  static constexpr int32_t pair_couplings = 5;
  bool paired() const { return paired_; }
  // The blocks' slots, as (row, column) of a: column -1 where the slot lies
  // past the band (its entry 0).
  void coupling_entries(int32_t* rows, int32_t* columns) const;
  // The symmetric solve of a paired band from a's diagonal (in a's own
  // numbering) and the blocks, into solution (which may be right_side):
  // answers 0, the singular code, or 1 when the elimination needs row
  // exchanges (decompose_and_solve then solves it).
  int32_t solve_blocks(const double* diagonal, const double* couplings, const double* right_side,
                       double* solution);

  int32_t half_width() const { return half_width_; }
  // The position of row and column i in the band.
  int32_t position(int32_t i) const { return position_[i]; }

 private:
  double& entry(int32_t row, int32_t column) const {
    return rows_[row][column - row + half_width_];
  }
  double& factor(int32_t column, int32_t below) const {
    return rows_[column][3 * half_width_ + below];
  }
  // Points each position's band row into the storage, 4 half-widths and
  // one long, and its list of upper columns, one half-width and one long,
  // the rows of a block of storage one after the other (so that the band's
  // rows share cache lines).
  void lay_out_rows();
  // Puts a's rows into band form, with their entries left of the diagonal;
  // false for a zero row.
  bool take_rows(double* const* a);
  // Puts row i of a symmetric a from its diagonal on into band form, its
  // entries right of the diagonal also into the scales of the rows they
  // stand in (whose entries left of it they are); false for a zero row.
  bool take_upper_row(double* const* a, int32_t i);
  // The elimination with row exchanges; false at a pivot that fails.
  bool eliminate();
  // The elimination without, which also takes a's rows and brings x
  // forward: answers 0, 1 at a pivot that is not positive enough, or the
  // singular code for a zero row.
  int32_t eliminate_symmetric(double* const* a, double* x);
  // The same for a band of pairs from its diagonal and blocks, by 2 x 2
  // blocks, which also solves for x from the right side (in a's own
  // numbering, not x itself).
  int32_t solve_paired(const double* diagonal, const double* couplings, const double* right_side, double* x);
  // a's diagonal into diagonal_ and its blocks' entries into couplings_.
  void gather_blocks(double* const* a);
  // Row and column of a (the column -1 past the band) of the entry t > 0
  // on of position i's diagonal.
  void upper_place(int32_t i, int32_t t, int32_t& row, int32_t& column) const;
  // Calls on(slot, row, column) for each slot of the blocks in turn.
  template <class On>
  void for_each_block_slot(On on) const;
  // Where the solve works in the band's order, x (the solution itself
  // where it may be); the right side into it in that order, and x back out
  // into the solution.
  double* solution_room(const double* right_side, double* solution) const;
  void take_right_side(const double* right_side, double* x) const;
  void give_solution(const double* x, double* solution) const;
  // The solve's passes: with the exchanges of the last elimination, then
  // the back substitution of either.
  void forward_exchanged(double* x) const;
  void back_substitute(double* x) const;
  // The half-width under the numbering in position_.
  int32_t numbering_width() const;
  void reverse_cuthill_mckee();

  int32_t capacity_ = 0;
  int32_t n_ = 0;
  int32_t half_width_ = 0;
  int32_t given_width_ = 0;
  // More couplings than a row can list: the band form is declined.
  bool overflow_ = false;
  // Whether the numbering differs from the given one.
  bool renumbered_ = false;
  // Whether the band is one of pairs of rows, each pair coupled to the next
  // only (a chain of pinned links): the symmetric elimination is then one of
  // 2 x 2 blocks.
  bool paired_ = false;
  double** storage_ = nullptr;         // capacity x capacity, the rows' room
  double** rows_ = nullptr;            // per position: the band row, then the factors below
  int32_t** neighbours_ = nullptr;     // per row: the other rows and columns it couples to
  int32_t* degree_ = nullptr;
  int32_t* numbered_ = nullptr;        // the rows in band order
  int32_t* position_ = nullptr;        // its inverse
  int32_t* pivots_ = nullptr;
  // Per position: the last column of the row's pattern, and during and after
  // the elimination the last column its entries reach (row exchanges and
  // fill move it right, within 2 half-widths).
  int32_t* pattern_end_ = nullptr;
  int32_t* row_end_ = nullptr;
  int32_t** upper_storage_ = nullptr;  // capacity x capacity, the lists' room
  // Per position i, for t = 1 to the half-width: the row (of a) that is
  // column i + t in the band when it is coupled to row i's, else -1.
  int32_t** upper_columns_ = nullptr;
  // Per position: its row's largest magnitude, for the symmetric
  // elimination, or 1 over it, for the one with exchanges.
  double* scale_ = nullptr;
  double* work_ = nullptr;  // the right side in band order
  // A paired band's diagonal and blocks, taken from a matrix.
  double* diagonal_ = nullptr;
  std::vector<double> couplings_;
  // Per position: 1 over the pivot, which the solve multiplies by.
  double* inverse_pivot_ = nullptr;
};

}  // namespace qleng
