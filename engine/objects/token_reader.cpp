#include "objects/token_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "formula/formula_value.h"

namespace qleng {

namespace {

// In text form this byte ends the data just as the buffer's end does; in binary form it is
// ordinary data.
constexpr uint8_t text_end_byte = 0xFF;
constexpr int32_t longest_token = 98;  // characters of a text token

// Newline is not among these; skip_separators counts it separately to keep line up to date.
bool is_separator(uint8_t c) {
  return c == '\t' || c == '\f' || c == '\r' || c == ' ' || c == ',' || c == ':' || c == ';';
}

// The characters of a bare token: digits and those of signs, decimal points,
// exponents and "inf", in either case. A table, so that a token reads the
// same under every character locale.
constexpr std::array<bool, 256> bare_chars = [] {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("0123456789+-.einfEINF")) table[static_cast<uint8_t>(c)] = true;
  return table;
}();

bool is_bare_char(uint8_t c) { return bare_chars[c]; }

// strtod or strtol (library) of a token: a token that from_chars reads whole
// has the value they give (both round to nearest), so they are asked only of
// what it does not read whole (a "+" sign, a range error, hexadecimal,
// trailing characters).
template <class Number, class Library>
Number token_number(const char* token, char** end, Library library) {
  // For example, "+5" fails from_chars, which accepts no plus sign, and goes on to strtol. errno
  // is set only by the library call, which is why read_integer clears it first.
  const char* last = token + std::strlen(token);
  Number value{};
  const auto [ptr, ec] = std::from_chars(token, last, value);
  if (ec == std::errc{} && ptr == last) {
    *end = const_cast<char*>(last);
    return value;
  }
  return library(token, end);
}

double token_double(const char* token, char** end) {
  return token_number<double>(token, end, [](const char* t, char** e) { return std::strtod(t, e); });
}

long token_long(const char* token, char** end) {
  return token_number<long>(token, end, [](const char* t, char** e) { return std::strtol(t, e, 10); });
}

// Eleven significant digits, so 0.001 becomes 1.0000000000E-03.
std::string exponent_form(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10LE", static_cast<long double>(value));
  return buffer;
}

}  // namespace

token_reader::token_reader(const char* bytes, int32_t size)
    : text(reinterpret_cast<const uint8_t*>(bytes)), length(size < 0 ? 0 : size) {
  token[0] = '\0';
}

bool token_reader::at_end() const { return position >= length; }

bool token_reader::at_data_end() const {
  return at_end() || (mode == text_mode && text[position] == text_end_byte);
}

void token_reader::record_error(int32_t code) {
  if (code == 1000) end_reached = true;
  if (error == 0) error = code;
}

uint8_t token_reader::get_byte() {
  if (at_end()) {
    record_error(1000);
    return 0;
  }
  return text[position++];
}

uint8_t token_reader::peek_byte() {
  if (at_end()) {
    record_error(1000);
    return 0;
  }
  return text[position];
}

void token_reader::skip_comment() {
  const int32_t first_line = line;
  while (!at_data_end()) {
    const uint8_t c = text[position++];
    if (c == '\n') {
      ++line;
    } else if (c == '*' && !at_end() && text[position] == '/') {
      ++position;
      return;
    } else if (c == '/' && !at_end() && text[position] == '*') {
      ++position;
      record_error(1016);
      return;
    }
  }
  record_error(1009);
  line = first_line;
}

// The separators and line ends before a token, counted in locals: the
// member stores would otherwise be read again after every byte.
void token_reader::skip_separators() {
  // Loops because more separators may follow a comment. A / not followed by * records 1006; the
  // slash is stepped over and scanning continues.
  for (;;) {
    int32_t at = position, lines = 0;
    while (at < length) {
      const uint8_t c = text[at];
      if (is_separator(c)) {
        ++at;
      } else if (c == '\n') {
        ++at;
        ++lines;
      } else {
        break;
      }
    }
    position = at;
    line += lines;
    // The end of the data, its end byte or a token.
    if (at >= length || text[at] != '/') return;
    ++position;
    if (!at_end() && text[position] == '*') {
      ++position;
      skip_comment();
    } else {
      record_error(1006);
    }
  }
}

void token_reader::read_quoted() {
  // Ends at the closing quote (consumed), at the end byte (left in place for at_data_end), or at
  // the end of the data with 1000. Past 98 characters, 1011 is recorded once, line returns to the
  // token's start, and the rest is dropped up to the quote.
  const int32_t first_line = line;
  bool too_long = false;
  int32_t n = 0;
  ++position;  // the opening quote
  for (;;) {
    if (at_end()) {
      record_error(1000);
      break;
    }
    const uint8_t c = text[position];
    if (c == text_end_byte) break;
    ++position;
    if (c == '"') break;
    if (too_long) continue;
    if (c == '\n') ++line;
    if (n == longest_token) {
      record_error(1011);
      line = first_line;
      too_long = true;
      continue;
    }
    token[n++] = static_cast<char>(c);
  }
  token[n] = '\0';
}

// A token of more than longest_token characters keeps its first ones.
void token_reader::read_bare() {
  int32_t end = position;
  while (end < length && is_bare_char(text[end])) ++end;
  int32_t n = end - position;
  if (n > longest_token) {
    record_error(1012);
    n = longest_token;
  }
  std::memcpy(token, text + position, static_cast<size_t>(n));
  token[n] = '\0';
  // The whole run is consumed, so the dropped tail is not read as the next token.
  position = end;
}

const char* token_reader::read_string() {
  token[0] = '\0';
  if (mode == binary_mode) {
    // A binary string is a 16-bit length, then the bytes, then a pad byte when the length is odd:
    // a length of 5 takes 2 + 5 + 1 bytes. A length outside 0 to 999 records 1011 and skips that
    // length rounded up to even, bounded by what is left.
    const int32_t n = read_integer();
    if (n < 0 || n >= token_capacity) {
      record_error(1011);
      if (n > 0) position += static_cast<int32_t>(std::min<int64_t>(n + (n & 1), length - position));
      return token;
    }
    const int32_t available = std::min(n, length - position);
    std::memcpy(token, text + position, static_cast<size_t>(available));
    token[available] = '\0';
    position += available;
    if (available < n) {
      record_error(1000);
      return token;
    }
    if (n & 1) get_byte();
    return token;
  }
  skip_separators();
  if (at_data_end()) {
    record_error(1000);
  } else if (text[position] == '"') {
    read_quoted();
  } else if (is_bare_char(text[position])) {
    read_bare();
  } else {
    ++position;
    record_error(1006);
  }
  return token;
}

int32_t token_reader::read_integer() {
  if (mode == binary_mode) {
    const uint8_t low = get_byte();
    const uint8_t high = get_byte();
    // Low byte first, read as signed; for example, bytes 0xFF, 0xFF give -1.
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
  }
  read_string();
  char* end = nullptr;
  errno = 0;
  const long value = token_long(token, &end);
  // An empty or non-numeric token, or a value outside 32 bits, records 1002 and gives 0.
  if (end == token || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
    record_error(1002);
    return 0;
  }
  return static_cast<int32_t>(value);
}

double token_reader::read_double() {
  if (mode == binary_mode) {
    uint8_t bytes[sizeof(double)];
    for (uint8_t& b : bytes) b = get_byte();
    double value;
    // The eight bytes are taken in the machine's byte order. Infinities and NaN record 1001 and
    // give 0.
    std::memcpy(&value, bytes, sizeof value);
    if (std::isfinite(value)) return value;
    record_error(1001);
    return 0.0;
  }
  read_string();
  char* end = nullptr;
  const double value = token_double(token, &end);
  // The text token inf parses as infinity and so records 1001.
  if (end == token || !std::isfinite(value)) {
    record_error(1001);
    return 0.0;
  }
  return value;
}

char token_reader::read_char() {
  if (mode == text_mode) {
    skip_separators();
    if (at_data_end()) {
      record_error(1000);
      return 0;
    }
  }
  return static_cast<char>(get_byte());
}

field_head token_reader::read_field_head() {
  field_head head;
  head.kind = read_integer();
  head.size = read_integer();
  if (mode == text_mode && head.kind != 1 && head.kind != 2) record_error(1015);
  return head;
}

void token_reader::skip_token() {
  if (mode == text_mode) read_string();
}

void token_reader::skip_line() {
  while (!at_data_end()) {
    if (text[position++] == '\n') {
      ++line;
      return;
    }
  }
}

void token_reader::skip_field() {
  const int32_t kind = read_integer();
  const int32_t size = read_integer();
  // Kind 1 skips the rest of the line, then size raw bytes, clamped to the data left. Kind 2 skips
  // size tokens, at most 100 (otherwise 1007), stopping at the first error. In binary form
  // skip_token reads nothing, so only the head is consumed.
  if (kind == 1) {
    skip_line();
    if (size > 0) position += std::min(size, length - position);
  } else if (kind == 2) {
    if (size > 100) {
      record_error(1007);
      return;
    }
    for (int32_t i = 0; i < size && error == 0; ++i) skip_token();
  } else {
    record_error(1015);
  }
}

// Running out of data answers false without recording an error, so the caller must report the
// missing record itself, as spline_point::read does.
bool token_reader::seek_record(int32_t code) {
  while (error == 0) {
    if (mode == text_mode) skip_separators();
    // The object is complete: the description may end where a further
    // record could have followed.
    if (at_data_end()) return false;
    const int32_t value = read_integer();
    if (error != 0 || value == -1) return false;
    if (value == code) return true;
    skip_field();
  }
  return false;
}

bool token_reader::check_count(int64_t count, int32_t binary_bytes_each) {
  if (count < 0) {
    record_error(1002);
    return false;
  }
  // Counted in 64 bits so a large count cannot overflow. For example, 10 binary entries of 4 bytes
  // each need 40 bytes left.
  const int64_t each = mode == binary_mode ? binary_bytes_each : 1;
  if (count * each > static_cast<int64_t>(length - position)) {
    record_error(1000);
    return false;
  }
  return true;
}

double token_reader::read_factor() {
  const double factor = read_double();
  read_integer();
  read_integer();
  return factor;
}

// Formula text that starts with "#" or "`" carries unit factors after it in
// the stream: an outer factor for the whole text and one factor at every "#"
// and "}" of it. A factor of exactly 1 adds nothing.
std::string token_reader::expand_unit_factors(const char* formula) {
  // Of the leading integer, the two doubles and the two integers, only the first double (the outer
  // factor) is used.
  read_integer();
  const double outer = read_double();
  read_double();
  read_integer();
  read_integer();
  // For example, an outer factor of 2 starts the text with 2.0000000000E+00*(.
  std::string out = outer == 1.0 ? "(" : exponent_form(outer) + "*(";
  int32_t depth = 0;
  bool balanced = true;
  // The marker itself is skipped. For example, `x# with outer factor 1 and a factor of 3 at #
  // becomes (x*3.0000000000E+00), and {y} with a factor of 1 becomes (y).
  for (const char* p = formula + 1; *p != '\0'; ++p) {
    const char c = *p;
    if (c == '{') {
      out += '(';
      ++depth;
    } else if (c == '#' || c == '}') {
      if (c == '}') {
        if (depth == 0) balanced = false;
        else --depth;
      }
      const double factor = read_factor();
      if (factor != 1.0) out += "*" + exponent_form(factor);
      if (c == '}') out += ')';
    } else {
      out += c;
    }
  }
  out += ')';
  if (!balanced || depth != 0) record_error(1180);
  return out;
}

formula_field token_reader::read_formula() {
  formula_field field;
  if (mode == binary_mode) {
    // In binary form, an integer 1 means a constant double follows; any other value means a string
    // follows.
    if (read_integer() == 1) {
      field.constant = read_double();
      return field;
    }
    read_string();
  } else {
    read_string();
    if (token[0] == '\0') return field;
    char* end = nullptr;
    const double value = token_double(token, &end);
    if (end != token && *end == '\0') {
      if (std::isfinite(value)) field.constant = value;
      else record_error(1001);
      return field;
    }
  }
  // Copied because expand_unit_factors reads further tokens into token. Leading white space is
  // skipped only to find the marker; plain formula text keeps it.
  const std::string source = token;
  const char* first = source.c_str();
  while (std::isspace(static_cast<unsigned char>(*first))) ++first;
  field.is_formula = true;
  field.text = (*first == '#' || *first == '`') ? expand_unit_factors(first) : source;
  return field;
}

void token_reader::read_formula_field(formula_value& value) {
  const formula_field field = read_formula();
  if (field.is_formula) value.set_text(field.text.c_str());
  else value.set_constant(field.constant);
}

void token_reader::read_point(double* xy) {
  xy[0] = read_double();
  xy[1] = read_double();
}

}  // namespace qleng
