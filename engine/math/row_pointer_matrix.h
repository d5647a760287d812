// Matrices as tables of row pointers, with the rows in blocks of at most the
// engine's block limit, and the vectors that go with them.
//
// The table is one block: a pointer per row, a null entry, the row blocks, and
// a final null entry. Its address is both the matrix and the caller's handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_memory.h"

namespace qleng {

// Rows of row_bytes each that fit one block; at least 1 (a table of empty
// rows shares one empty block).
inline int32_t rows_per_block(std::size_t row_bytes, int32_t rows) {
  if (row_bytes == 0) return rows > 0 ? rows : 1;
  return static_cast<int32_t>(static_cast<std::size_t>(block_limit) / row_bytes);
}

// Frees the row blocks listed from `entry` up to the null entry that ends them.
template <class T>
void free_row_blocks(T** entry) {
  for (; *entry != nullptr; ++entry) free_block(*entry);
}

// Frees every row block of the table, then the table.
template <class T>
void matrix_free(T** table) {
  if (table == nullptr) return;
  T** entry = table;
  while (*entry != nullptr) ++entry;
  free_row_blocks(entry + 1);
  free_block(table);
}

// A rows x columns matrix of T. Raises 1202 when a block cannot be had, also
// for a row larger than a block; what was allocated is freed first.
template <class T>
T** matrix_alloc(void*& handle, int32_t rows, int32_t columns) {
  if (rows < 0 || columns < 0) raise_error(code_out_of_memory);
  const std::size_t row_bytes = static_cast<std::size_t>(columns) * sizeof(T);
  if (row_bytes > static_cast<std::size_t>(block_limit)) raise_error(code_out_of_memory);
  const int32_t per_block = rows_per_block(row_bytes, rows);
  const int32_t blocks = static_cast<int32_t>((int64_t{rows} + per_block - 1) / per_block);

  // Row pointers count at their 32-bit size against the block limit.
  const std::size_t entries = static_cast<std::size_t>(rows) + blocks + 2;
  T** table = static_cast<T**>(alloc_elements(entries, sizeof(T*), 4));
  for (std::size_t i = 0; i < entries; ++i) table[i] = nullptr;
  T** const block_entries = table + rows + 1;
  guarded_pass_on(
      [&] {
        for (int32_t b = 0; b < blocks; ++b) {
          const int32_t first = b * per_block;
          const int32_t count = rows - first < per_block ? rows - first : per_block;
          T* block = static_cast<T*>(alloc_block(row_bytes * static_cast<std::size_t>(count)));
          block_entries[b] = block;
          for (int32_t r = 0; r < count; ++r) table[first + r] = block + r * columns;
        }
      },
      [&] {
        free_row_blocks(block_entries);
        free_block(table);
      });
  handle = table;
  return table;
}

inline double** matrix_of_doubles(void*& handle, int32_t rows, int32_t columns) {
  return matrix_alloc<double>(handle, rows, columns);
}

// Single blocks of count elements.
double* vector_of_doubles(void*& handle, int32_t count);
int32_t* vector_of_longs(void*& handle, int32_t count);

void zero_vector(double* v, int32_t n);
void copy_vector(const double* from, double* to, int32_t n);
void zero_matrix(double** a, int32_t rows, int32_t columns);

}  // namespace qleng
