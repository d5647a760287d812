// A symmetric square matrix of flags, N x N bits with N a power of two of at
// least 32. Bit (i, j) is in word i * N / 32 + j / 32 under the mask
// 0x80000000 >> (j % 32), so a row is N / 32 words, read from the most
// significant bit.
#pragma once

#include <bit>
#include <cstdint>

namespace qleng {

class bit_matrix {
public:
  // 32 x 32 bits in the inline storage.
  bit_matrix();
  ~bit_matrix();
  bit_matrix(const bit_matrix&) = delete;
  bit_matrix& operator=(const bit_matrix&) = delete;

  // Sizes the matrix for n indices: N = 32 for n up to 32, else the smallest
  // power of two not below n; the bits are not cleared. A block allocated
  // before is given back first. Raises 1202 when the block cannot be had,
  // leaving the inline 32 x 32 bits.
  void init(int32_t n);
  // Gives the allocated block back; the inline 32 x 32 bits remain.
  void free();
  void resize(int32_t n);
  void clear();

  int32_t size() const { return n_; }
  bool test(int32_t i, int32_t j) const;

  // Sets or clears both (i, j) and (j, i).
  void set(int32_t i, int32_t j, bool on);
  // set(i, j, on); then each of the two words touched becomes in `out` the AND
  // of that word in p, q and r (all four of this size).
  void set_and_combine(bool on, int32_t i, int32_t j, const bit_matrix& p, const bit_matrix& q,
                       const bit_matrix& r, bit_matrix& out);
  // Calls visit(j) for every set bit j of row i after `after` (-1 for the
  // whole row), in increasing order. Inline, with the row's place read once:
  // the pair pass walks every candidate row at every detection. The row
  // must not change meanwhile.
  template <class Visit>
  void for_each_in_row(int32_t i, int32_t after, Visit&& visit) const {
    const int32_t start = after + 1 > 0 ? after + 1 : 0;
    if (start >= n_) return;
    const uint32_t* const row = bits_ + (i << (log2_n_ - 5));
    const int32_t words = n_ >> 5;
    int32_t w = start >> 5;
    // The first word without the bits at or before `after`.
    uint32_t word = row[w] & (UINT32_C(0xFFFFFFFF) >> (start & 31));
    for (;;) {
      while (word != 0) {
        const int32_t bit = std::countl_zero(word);
        word &= ~(UINT32_C(0x80000000) >> bit);
        visit((w << 5) + bit);
      }
      if (++w == words) return;
      word = row[w];
    }
  }

private:
  int32_t word_of(int32_t i, int32_t j) const { return (i << (log2_n_ - 5)) + (j >> 5); }
  static uint32_t mask_of(int32_t j) { return UINT32_C(0x80000000) >> (j & 31); }
  void set_bit(int32_t i, int32_t j, bool on);

  uint32_t inline_bits_[32];
  uint32_t* bits_;
  void* block_;
  int32_t log2_n_;
  int32_t n_;
};

}  // namespace qleng
