// Token reader of the world description: the byte stream in text or binary
// form, the shared field encodings and the first-error bookkeeping.
#pragma once

#include <cstdint>
#include <string>

namespace qleng {

class formula_value;

// A formula field as it stands in the stream: a constant or formula text
// (already expanded with its unit factors).
struct formula_field {
  bool is_formula = false;
  double constant = 0.0;
  std::string text;
};

struct field_head {
  int32_t kind = 0;
  int32_t size = 0;
};

class token_reader {
 public:
  static constexpr int32_t token_capacity = 1000;
  enum { text_mode = 0, binary_mode = 1 };

  token_reader(const char* text, int32_t length);

  // Bytes. Reading at or past the end records 1000 and yields 0.
  uint8_t get_byte();
  uint8_t peek_byte();
  bool at_end() const;
  // Keeps the first error code only.
  void record_error(int32_t code);

  // Field readers shared by every object. Errors are recorded, not raised:
  // reading goes on, and the record loop raises the first code at the end.
  int32_t read_integer();
  double read_double();
  // Into the token buffer, NUL-terminated; valid until the next read.
  const char* read_string();
  char read_char();
  // Kind and size that open an object's fields; text form wants kind 1 or 2 (1015).
  field_head read_field_head();
  // Text form: drops one token; binary form: reads nothing.
  void skip_token();
  void skip_field();
  // Reads integers, skipping a field after each, until one equals the code;
  // stops at -1, at the end of the data or at a recorded error.
  bool seek_record(int32_t code);
  formula_field read_formula();
  // A constant, or formula text to be compiled when a run is prepared.
  void read_formula_field(formula_value& value);
  void read_point(double* xy);

  // A count read from the stream must be 0 or more (else 1002) and leave room
  // for its entries in what is left of the data (else 1000): each entry takes
  // at least one byte in text form and `binary_bytes_each` in binary form.
  bool check_count(int64_t count, int32_t binary_bytes_each);

  int32_t line = 1;
  int32_t error = 0;
  int32_t mode = text_mode;
  const uint8_t* text;
  int32_t length;
  int32_t position = 0;
  // Set once a read met the end of the data; the record loop stops on it.
  bool end_reached = false;
  char token[token_capacity];

 private:
  bool at_data_end() const;
  void skip_separators();
  void skip_comment();
  void read_quoted();
  void read_bare();
  void skip_line();
  std::string expand_unit_factors(const char* text);
  double read_factor();
};

}  // namespace qleng
