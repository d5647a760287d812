/*
 * Keeps the flags in the 32 inline words until init picks a larger power of two and takes a block,
 * which free gives back before any resize. set writes both (i, j) and (j, i), and set_and_combine
 * then refreshes only those two words of out from the other three matrices.
 */
#include "math/bit_matrix.h"

#include <algorithm>

#include "base/engine_memory.h"

namespace qleng {

namespace {

constexpr int32_t inline_size = 32;

}  // namespace

bit_matrix::bit_matrix()
    : inline_bits_{}, bits_(inline_bits_), block_(nullptr), log2_n_(5), n_(inline_size) {}

bit_matrix::~bit_matrix() { free(); }

void bit_matrix::init(int32_t n) {
  free();
  // Doubling stops long before int32 overflows; such sizes exceed a block.
  int32_t size = inline_size;
  int32_t log2 = 5;
  // For n = 100 the size doubles 32, 64, 128 with log2 7, and the block takes 128 * 128 / 8 = 2048
  // bytes.
  while (size < n && size < (1 << 20)) {
    size *= 2;
    ++log2;
  }
  if (size > inline_size) {
    const std::size_t bytes = static_cast<std::size_t>(size) * size / 8;
    block_ = alloc_block(bytes);
    bits_ = static_cast<uint32_t*>(block_);
  }
  n_ = size;
  log2_n_ = log2;
}

void bit_matrix::free() {
  if (block_ != nullptr) free_block(block_);
  block_ = nullptr;
  bits_ = inline_bits_;
  n_ = inline_size;
  log2_n_ = 5;
}

void bit_matrix::resize(int32_t n) {
  free();
  init(n);
}

void bit_matrix::clear() {
  // Each row is n_ / 32 words, so the inline 32 x 32 case clears 32 words.
  std::fill_n(bits_, static_cast<std::size_t>(n_) * n_ / 32, 0u);
}

bool bit_matrix::test(int32_t i, int32_t j) const {
  return (bits_[word_of(i, j)] & mask_of(j)) != 0;
}

void bit_matrix::set_bit(int32_t i, int32_t j, bool on) {
  if (on) {
    bits_[word_of(i, j)] |= mask_of(j);
  } else {
    bits_[word_of(i, j)] &= ~mask_of(j);
  }
}

void bit_matrix::set(int32_t i, int32_t j, bool on) {
  set_bit(i, j, on);
  set_bit(j, i, on);
}

void bit_matrix::set_and_combine(bool on, int32_t i, int32_t j, const bit_matrix& p,
                                 const bit_matrix& q, const bit_matrix& r, bit_matrix& out) {
  set(i, j, on);
  for (const int32_t w : {word_of(i, j), word_of(j, i)}) {
    out.bits_[w] = p.bits_[w] & q.bits_[w] & r.bits_[w];
  }
}

}  // namespace qleng
