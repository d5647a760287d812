#include "formula/compile_formula.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "formula/text_index.h"

namespace qleng {

code_buffer compiler_code;

namespace {

// Bounds on the analysis of one text: sub-ranges are parsed again after a
// failed split, which without a bound grows exponentially with the number of
// operators. Every character examined costs one unit.
constexpr int64_t work_budget = 8'000'000;
constexpr int32_t depth_limit = 600;
constexpr int32_t argument_limit = 4;
// Failed units (see formula_parser::note_failure) kept per compilation.
constexpr int32_t doomed_limit = 64;

// Ranges that failed to parse in the current compilation, with their codes: a
// failure depends only on the text of its range, so the retries after failed
// splits need not repeat it. Direct-mapped; a newer failure replaces an older.
struct failure_entry {
  uint32_t compilation;
  int32_t begin;
  int32_t end;
  int32_t code;
};
constexpr uint32_t failure_slots = 8192;  // 2^13: the hash keeps its top 13 bits
failure_entry failures[failure_slots];
uint32_t compilation_number = 0;

// A multiplicative hash of the range: ranges of nearby bounds (the sub-ranges
// of one operator run) spread over the whole table instead of sharing slots.
failure_entry& failure_slot(int32_t begin, int32_t end) {
  const uint32_t key = static_cast<uint32_t>(begin) * 4096u + static_cast<uint32_t>(end);
  return failures[(key * 2654435761u) >> 19];
}

static_assert(formula_text_limit <= text_index::text_limit);

// The index of the text being compiled (too large for the stack).
text_index compiled_text;

struct text_range {
  int32_t begin;
  int32_t end;
  int32_t size() const { return end - begin; }
  bool empty() const { return begin >= end; }
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Converts the whole range as a decimal number; locale-independent.
bool parse_number(const char* b, const char* e, double& value) {
  if (b == e) return false;
  char c = *b;
  if (!is_digit(c) && !std::strchr("+-.einf", c)) return false;
  if (c == '+' && (++b == e || *b == '-' || *b == '+')) return false;
  auto [end, error] = std::from_chars(b, e, value);
  if (end != e) return false;
  if (error == std::errc::result_out_of_range) {
    // Beyond the range of a double: the magnitude overflowed unless the
    // exponent is negative.
    const char* x = std::find(b, e, 'e');
    bool underflow = x != e && x + 1 != e && x[1] == '-';
    value = underflow ? 0.0 : (*b == '-' ? -HUGE_VAL : HUGE_VAL);
    return true;
  }
  return error == std::errc();
}

// Operator characters that only ever join two operands.
[[gnu::always_inline]] inline bool is_infix_only(char c) {
  switch (c) {
    case '*': case '/': case '^': case '%': case '<': case '>': case '=': case '!': return true;
    default: return false;
  }
}

[[gnu::always_inline]] inline bool is_operator_char(char c) {
  return c == '+' || c == '-' || is_infix_only(c);
}

bool is_two_character_operator(char first, char second) {
  return (second == '=' && std::strchr("<>!=", first) != nullptr) || (first == '<' && second == '>');
}

// One pass over the text for what no analysis can accept: an operator that
// joins two operands with none before it or after it, a '+' in the place of
// an operand that no number follows (only numbers take a sign '+'), or a
// comma outside every parenthesis, bracket and pair of bars (commas only part
// arguments and vector components). The analysis would reject such a text
// only after trying every split of it.
bool plainly_malformed(const char* text, int32_t length) {
  char before = '(';  // the last character that is not a space; the start counts as '('
  bool adjacent = false;
  // Commas are judged only while every parenthesis and bracket so far closed
  // after it opened: the analysis gives unbalanced texts codes of their own.
  int32_t parentheses = 0, brackets = 0, bars = 0;
  bool nested = true;
  for (int32_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == ' ') {
      adjacent = false;
      continue;
    }
    parentheses += (c == '(') - (c == ')');
    brackets += (c == '[') - (c == ']');
    bars += c == '|';
    nested = nested && parentheses >= 0 && brackets >= 0;
    if (c == ',' && nested && parentheses == 0 && brackets == 0 && bars % 2 == 0) return true;
    const bool operand_starts = before == '(' || before == '[' || before == ',' || is_operator_char(before);
    if (operand_starts && is_infix_only(c) && !(adjacent && is_two_character_operator(before, c))) return true;
    if (operand_starts && c == '+') {
      const char next = i + 1 < length ? text[i + 1] : '\0';
      if (!is_digit(next) && next != '.' && next != 'i' && next != 'n') return true;
    }
    if ((c == ')' || c == ']' || c == ',') && is_operator_char(before)) return true;
    before = c;
    adjacent = true;
  }
  return is_operator_char(before);
}

class formula_parser {
public:
  formula_parser(const keyword_record* keywords, int32_t keyword_count,
                 const symbol_table& symbols, code_buffer& code, const char* text, int32_t length)
      : keywords_(keywords), keyword_count_(keyword_count), symbols_(symbols), code_(code),
        text_(text), length_(length) {
    compiled_text.build(text, length);
    int32_t dot = -1;
    for (int32_t i = 0; i <= length; ++i) {
      last_dot_[i] = static_cast<int16_t>(dot);
      if (i < length && text[i] == '.') dot = i;
      if (i < length && text[i] == '|') ++bars_;
    }
  }

  text_range trim(text_range r) const {
    while (r.begin < r.end && text_[r.begin] == ' ') ++r.begin;
    while (r.end > r.begin && text_[r.end - 1] == ' ') --r.end;
    return r;
  }

  bool is_number(text_range r, double& value) {
    spend(r.size());
    return parse_number(text_ + r.begin, text_ + r.end, value);
  }

  int32_t expression(text_range r, parsed_operand& out);
  int32_t mismatch() const { return mismatch_; }

private:
  // Whether the operator character at pos can split a range: not the sign of
  // an exponent, and '!' only as the start of "!=".
  bool splits_at(int32_t pos) const {
    const char c = text_[pos];
    if (!is_operator_char(c)) return false;
    if (c == '!') return text_[pos + 1] == '=';
    return !is_exponent_sign(pos);
  }

  bool is_exponent_sign(int32_t pos) const {
    return (text_[pos] == '+' || text_[pos] == '-') && pos >= 2 && text_[pos - 1] == 'e' &&
           is_digit(text_[pos - 2]);
  }

  // Whether the unit r stands between a split point (or a parenthesis or
  // comma that opens or ends an operand, or the end of the text) and another.
  // A unit that closes a bracket may also be the object of a member: an
  // object that fails fails its member.
  bool stands_alone(text_range r) const {
    int32_t before = r.begin - 1;
    while (before >= 0 && text_[before] == ' ') --before;
    int32_t after = r.end;
    while (after < length_ && text_[after] == ' ') ++after;
    // Inside "nan(...)" a word is part of a number.
    if (before >= 3 && text_[before] == '(' && std::memcmp(text_ + before - 3, "nan", 3) == 0)
      return false;
    const bool closes = text_[r.end - 1] == ')' || text_[r.end - 1] == ']';
    const bool left = before < 0 || text_[before] == '(' || text_[before] == ',' || splits_at(before);
    const bool right = after >= length_ || text_[after] == ')' || text_[after] == ',' ||
                       (closes && text_[after] == '.') || splits_at(after);
    return left && right;
  }

  // A character that splits nothing and opens or closes nothing: letters,
  // digits, blanks and any other character no rule gives a meaning to.
  bool is_word_char(char c) const {
    switch (c) {
      case '\0': case '.': case '(': case ')': case '[': case ']': case '|': case ',': return false;
      default: return !is_operator_char(c);
    }
  }

  // A word that fails makes every range that holds it fail: word characters,
  // points and exponent signs. When the text after its last point begins with
  // a member's name, the text before that point must fail too: "a*t.x" is the
  // member of the product, but no object that ends in a failing word exists.
  bool is_failed_word(text_range r) {
    if (!is_word(r)) return false;
    const int32_t dot = last_dot_[r.end];
    if (dot < r.begin) return true;
    return !names_member(trim({dot + 1, r.end})) || fails_alone(trim({r.begin, dot}));
  }

  // Word characters, points, exponent signs, '!' not before '=' and square
  // brackets that nest only (a word holds no split, and no construct that
  // parses holds brackets that do not nest).
  bool is_word(text_range r) {
    return word_end(r.begin) >= r.end && compiled_text.nested(r.begin, r.end);
  }

  bool in_word(int32_t i) const {
    const char c = text_[i];
    return c == '.' || c == '[' || c == ']' || is_word_char(c) || is_exponent_sign(i) ||
           (c == '!' && text_[i + 1] != '=');
  }

  // The first position at or after `from` that no word holds. Found when a
  // failure asks (a text that compiles never does) and kept for every
  // position passed, so that no character is looked at twice.
  int32_t word_end(int32_t from) {
    if (!word_ends_cleared_) {
      std::fill(word_end_, word_end_ + length_ + 1, int16_t{-1});
      word_end_[length_] = static_cast<int16_t>(length_);
      word_ends_cleared_ = true;
    }
    int32_t end = from;
    while (word_end_[end] < 0 && in_word(end)) ++end;
    if (word_end_[end] >= 0) end = word_end_[end];
    for (int32_t i = from; i < end && word_end_[i] < 0; ++i)
      word_end_[i] = static_cast<int16_t>(end);
    return end;
  }

  // Whether r fails to parse (its code is not kept).
  bool fails_alone(text_range r) {
    if (r.empty()) return true;
    const int32_t start = code_.length;
    parsed_operand ignored;
    const bool failed = expression(r, ignored) != 0;
    code_.length = start;
    return failed;
  }

  // A call or a parenthesised operand: a name of letters, digits and blanks
  // (perhaps none), then parentheses that open after it and close at its end.
  // Or an object reference or bracket function: a name, then brackets around
  // a word (no operator, so nothing inside can split).
  bool is_call_unit(text_range r) const {
    const char close = text_[r.end - 1];
    if (close != ')' && close != ']') return false;
    const int32_t open = find_first(r, close == ']' ? '[' : '(');
    if (open < 0) return false;
    for (int32_t i = r.begin; i < open; ++i)
      if (!is_word_char(text_[i])) return false;
    if (close == ']') {
      for (int32_t i = open + 1; i < r.end - 1; ++i)
        if (!is_word_char(text_[i]) && text_[i] != '.') return false;
      return true;
    }
    int depth = 0;
    for (int32_t i = open; i < r.end - 1; ++i) {
      if (text_[i] == '(') ++depth;
      if (text_[i] == ')' && --depth == 0) return false;
    }
    return depth == 1;
  }

  // An operand between the only two '|' of the text: no other range starts
  // and ends with a '|', and no split divides it (an operand would hold one
  // '|').
  bool is_only_bars(text_range r) const {
    return bars_ == 2 && r.size() >= 2 && text_[r.begin] == '|' && text_[r.end - 1] == '|';
  }

  // A unit that failed to parse, standing alone between split points, makes
  // every range that holds it fail: no split can divide it (it holds no split
  // point outside parentheses), and every primary that could hold it parses
  // it, or an operand holding it, as an expression again. (A word whose last
  // point is followed by a member's name is no such unit: "a*t.x" is the
  // member of the product.) Ranges that hold one skip their splits.
  void note_failure(text_range r) {
    if (doomed_count_ == doomed_limit || r.empty()) return;
    if (text_[r.begin] == '+') {
      check_signed_word(r);
      return;
    }
    if (stands_alone(r) && (is_call_unit(r) || is_only_bars(r) || is_failed_word(r)))
      doomed_[doomed_count_++] = r;
  }

  // A failed "+w" (a sign only a number takes) leaves the word w, which a
  // split at the sign would parse alone: parsing it now (cheap: a word holds
  // no split) notes it when it fails too.
  void check_signed_word(text_range r) {
    const text_range word = trim({r.begin + 1, r.end});
    if (!word.empty() && is_word(word) && stands_alone(word)) fails_alone(word);
  }

  bool holds_failed_unit(text_range r) const {
    for (int32_t i = 0; i < doomed_count_; ++i)
      if (doomed_[i].begin >= r.begin && doomed_[i].end <= r.end) return true;
    return false;
  }

  struct depth_scope {
    explicit depth_scope(formula_parser& p) : parser(p) {
      if (++parser.depth_ > depth_limit) raise_error(code_formula_syntax);
    }
    ~depth_scope() { --parser.depth_; }
    formula_parser& parser;
  };

  void spend(int64_t units) {
    work_ += units;
    if (work_ > work_budget) raise_error(code_formula_syntax);
  }

  // Both compare the first character before they measure the word: most
  // ranges differ there from most names.
  bool equals(text_range r, const char* word) const {
    if (r.empty() || text_[r.begin] != word[0]) return r.empty() && word[0] == '\0';
    std::size_t n = std::strlen(word);
    return static_cast<std::size_t>(r.size()) == n && std::memcmp(text_ + r.begin, word, n) == 0;
  }

  bool starts_with(text_range r, const char* word) const {
    if (word[0] == '\0') return true;
    if (r.empty() || text_[r.begin] != word[0]) return false;
    std::size_t n = std::strlen(word);
    return static_cast<std::size_t>(r.size()) >= n && std::memcmp(text_ + r.begin, word, n) == 0;
  }

  // Whether name begins with the name of a member of any type.
  bool names_member(text_range name) const {
    if (!name.empty() && !symbols_.member_initials.may_begin(text_[name.begin])) return false;
    for (const type_descriptor* t : symbols_.types.entries())
      for (const operation_entry& m : t->members)
        if (starts_with(name, m.name)) return true;
    return false;
  }

  int32_t find_first(text_range r, char c) const {
    for (int32_t i = r.begin; i < r.end; ++i)
      if (text_[i] == c) return i;
    return -1;
  }

  bool balanced(text_range r) {
    spend(r.size());
    return compiled_text.balanced(r.begin, r.end);
  }

  bool even_bars(text_range r) {
    spend(r.size());
    return compiled_text.even_bars(r.begin, r.end);
  }

  // Whether the square brackets nest properly. Every construct that parses
  // nests them (an object reference, a vertex, a bracket function around an
  // operand that parses), so an operand that does not can only fail.
  bool nested_brackets(text_range r) {
    spend(r.size());
    return compiled_text.nested(r.begin, r.end);
  }

  // A decimal integer between the brackets.
  bool integer(text_range r, int32_t& value) const {
    r = trim(r);
    const char* b = text_ + r.begin;
    if (r.size() > 1 && *b == '+' && b[1] != '-') ++b;
    auto [end, error] = std::from_chars(b, text_ + r.end, value);
    return !r.empty() && error == std::errc() && end == text_ + r.end;
  }

  // Notes whether the operand's code, from `from` on, is one pushed number,
  // negated or not.
  void note_constant(parsed_operand& op, int32_t from) const {
    op.is_constant = false;
    const int32_t bytes = code_.length - from;
    int32_t opcode;
    std::memcpy(&opcode, code_.bytes + from, 4);
    if ((bytes != 12 && bytes != 20) || opcode != op_number) return;
    std::memcpy(&op.constant, code_.bytes + from + 4, 8);
    if (bytes == 20) {
      int32_t routine;
      std::memcpy(&routine, code_.bytes + from + 16, 4);
      if (routine_at(routine) != scalar_negation()) return;
      op.constant = -op.constant;
    }
    op.is_constant = true;
  }

  formula_routine scalar_negation() const {
    for (const unary_operator_record* op : symbols_.unary_operators.entries())
      if (op->op == '-') return op->overloads[0].routine;
    return nullptr;
  }

  void finish(parsed_operand& out, const operation_entry& entry, const parsed_operand* operands,
              int32_t count) const {
    out = parsed_operand{};
    out.type = entry.result;
    entry.units(out.units, operands, count);
  }

  int32_t parse(text_range r, parsed_operand& out);
  int32_t operation(std::span<const operation_entry> overloads, const text_range* ranges,
                    int32_t count, parsed_operand& out, bool& all_parsed);
  bool binary(text_range r, parsed_operand& out);
  int32_t primary(text_range r, parsed_operand& out);
  int32_t number_or_constant(text_range r, parsed_operand& out);
  int32_t parenthesised(text_range r, parsed_operand& out);
  int32_t delimited(text_range r, parsed_operand& out);
  int32_t member_access(text_range r, parsed_operand& out);
  int32_t object_reference(text_range r, parsed_operand& out);
  int32_t keyword(text_range r, parsed_operand& out);
  int32_t bracket_function(text_range r, parsed_operand& out);
  int32_t function_call(text_range r, parsed_operand& out);
  void accessor_result(const type_descriptor& type, int32_t number, parsed_operand& out) const;
  const type_descriptor* type_of(int32_t type) const {
    auto types = symbols_.types.entries();
    return type >= 1 && type <= static_cast<int32_t>(types.size()) ? types[type - 1] : nullptr;
  }

  const keyword_record* keywords_;
  int32_t keyword_count_;
  const symbol_table& symbols_;
  code_buffer& code_;
  const char* text_;
  int32_t length_;
  int64_t work_ = 0;
  int32_t depth_ = 0;
  text_range doomed_[doomed_limit];
  int32_t doomed_count_ = 0;
  // The last '.' before each position (-1: none).
  int16_t last_dot_[formula_text_limit + 1];
  int32_t bars_ = 0;  // '|' characters in the text
  // The first position at or after each that no word holds (-1: not yet
  // known).
  int16_t word_end_[formula_text_limit + 1];
  bool word_ends_cleared_ = false;
  // The error of operands that parse but fit no overload of their binary
  // operator: it ends the analysis, returned (not raised) up to its top,
  // which saves unwinding hundreds of frames.
  int32_t mismatch_ = 0;
};

int32_t formula_parser::expression(text_range r, parsed_operand& out) {
  if (mismatch_) return mismatch_;
  depth_scope scope(*this);
  r = trim(r);
  failure_entry& known = failure_slot(r.begin, r.end);
  if (known.compilation == compilation_number && known.begin == r.begin && known.end == r.end)
    return known.code;
  int32_t rc = parse(r, out);
  if (rc != 0) {
    known = {compilation_number, r.begin, r.end, rc};
    note_failure(r);
  }
  return rc;
}

int32_t formula_parser::parse(text_range r, parsed_operand& out) {
  if (!balanced(r)) return code_formula_syntax;
  if (r.empty()) return code_formula_empty;
  if (binary(r, out)) return mismatch_;
  if (r.size() >= 2) {
    for (const unary_operator_record* op : symbols_.unary_operators.entries()) {
      if (text_[r.begin] != op->op) continue;
      text_range operand{r.begin + 1, r.end};
      bool all_parsed = false;
      return operation(op->overloads, &operand, 1, out, all_parsed);
    }
  }
  return primary(r, out);
}

int32_t formula_parser::operation(std::span<const operation_entry> overloads,
                                  const text_range* ranges, int32_t count, parsed_operand& out,
                                  bool& all_parsed) {
  const int32_t start = code_.length;
  parsed_operand operands[argument_limit];
  for (int32_t i = 0; i < count; ++i) {
    int32_t from = code_.length;
    if (int32_t rc = expression(ranges[i], operands[i])) {
      code_.length = start;
      return rc;
    }
    note_constant(operands[i], from);
  }
  all_parsed = true;
  for (const operation_entry& entry : overloads) {
    if (static_cast<int32_t>(entry.arguments.size()) != count) continue;
    bool match = true;
    for (int32_t i = 0; i < count && match; ++i) match = entry.arguments[i] == operands[i].type;
    if (!match) continue;
    emit_call(code_, entry.routine);
    finish(out, entry, operands, count);
    return 0;
  }
  code_.length = start;
  return code_formula_types;
}

// Splits at the loosest binary operator whose operands both parse, rightmost
// occurrence first, so that every operator is left-associative.
bool formula_parser::binary(text_range r, parsed_operand& out) {
  auto operators = symbols_.binary_operators.entries();
  for (int32_t level = 5; level >= 1; --level) {
    for (const binary_operator_record* op : operators) {
      if (op->level != level) continue;
      const int32_t length = op->op[1] ? 2 : 1;
      spend(r.size());
      for (int32_t pos = compiled_text.last_before(op->op[0], r.end); pos >= r.begin;
           pos = compiled_text.last_before(op->op[0], pos)) {
        if (holds_failed_unit(r)) return false;
        if (length == 2 && (pos + 1 >= r.end || text_[pos + 1] != op->op[1])) continue;
        text_range operands[2] = {trim({r.begin, pos}), trim({pos + length, r.end})};
        if (operands[0].empty() || operands[1].empty()) continue;
        // No operand ends in an operator character: in a run of signs only the
        // first one can split, the others are signs of what follows.
        if (is_operator_char(text_[operands[0].end - 1])) continue;
        if (!balanced(operands[0]) || !balanced(operands[1])) continue;
        if (!even_bars(operands[0]) || !even_bars(operands[1])) continue;
        if (!nested_brackets(operands[0]) || !nested_brackets(operands[1])) continue;
        if ((op->op[0] == '+' || op->op[0] == '-') && pos >= 2 && text_[pos - 1] == 'e' &&
            is_digit(text_[pos - 2]))
          continue;
        bool all_parsed = false;
        if (operation(op->overloads, operands, 2, out, all_parsed) == 0) return true;
        if (all_parsed) mismatch_ = code_formula_syntax;
        if (mismatch_) return true;
      }
    }
  }
  return false;
}

int32_t formula_parser::primary(text_range r, parsed_operand& out) {
  using alternative = int32_t (formula_parser::*)(text_range, parsed_operand&);
  static constexpr alternative alternatives[] = {
      &formula_parser::number_or_constant, &formula_parser::parenthesised,
      &formula_parser::delimited,          &formula_parser::member_access,
      &formula_parser::object_reference,   &formula_parser::keyword,
      &formula_parser::bracket_function,   &formula_parser::function_call,
  };
  int32_t rc = code_formula_syntax;
  for (alternative a : alternatives) {
    rc = (this->*a)(r, out);
    if (rc == 0 || mismatch_) return rc;
  }
  return rc;
}

int32_t formula_parser::number_or_constant(text_range r, parsed_operand& out) {
  double value;
  if (is_number(r, value)) {
    emit_number(code_, value);
    out = parsed_operand{type_scalar, {}, true, value};
    return 0;
  }
  for (const named_constant_record* c : symbols_.constants.entries()) {
    if (!equals(r, c->name)) continue;
    for (int32_t i = 0; i < type_components(c->type); ++i) emit_number(code_, c->value[i]);
    out = parsed_operand{c->type, c->units, false, 0.0};
    return 0;
  }
  return code_formula_syntax;
}

int32_t formula_parser::parenthesised(text_range r, parsed_operand& out) {
  if (text_[r.begin] != '(' || text_[r.end - 1] != ')') return code_formula_syntax;
  text_range inside{r.begin + 1, r.end - 1};
  if (!balanced(inside)) return code_formula_syntax;
  return expression(inside, out);
}

int32_t formula_parser::delimited(text_range r, parsed_operand& out) {
  if (r.size() < 2) return code_formula_syntax;
  for (const unary_operator_record* d : symbols_.delimiters.entries()) {
    if (text_[r.begin] != d->op || text_[r.end - 1] != d->op) continue;
    text_range inside{r.begin + 1, r.end - 1};
    bool all_parsed = false;
    return operation(d->overloads, &inside, 1, out, all_parsed);
  }
  return code_formula_syntax;
}

int32_t formula_parser::member_access(text_range r, parsed_operand& out) {
  const int32_t dot = last_dot_[r.end];
  if (dot < r.begin) return code_formula_syntax;
  text_range name = trim({dot + 1, r.end});
  if (!names_member(name)) return code_formula_syntax;

  const int32_t start = code_.length;
  parsed_operand object;
  if (int32_t rc = expression({r.begin, dot}, object)) return rc;
  if (const type_descriptor* type = type_of(object.type)) {
    for (const operation_entry& m : type->members) {
      if (m.arguments.empty()) {
        if (!equals(name, m.name)) continue;
        emit_call(code_, m.routine);
        finish(out, m, &object, 1);
        return 0;
      }
      // An indexed member: name "[" integer "]", read through the list type.
      if (!starts_with(name, m.name)) continue;
      text_range rest = trim({name.begin + static_cast<int32_t>(std::strlen(m.name)), name.end});
      const type_descriptor* list = type_of(m.result);
      int32_t index;
      if (!list || rest.size() < 2 || text_[rest.begin] != '[' || text_[rest.end - 1] != ']' ||
          !integer({rest.begin + 1, rest.end - 1}, index))
        break;
      emit_call(code_, m.routine);
      emit_handle(code_, index);
      emit_call(code_, list->entry.routine);
      finish(out, list->entry, &object, 1);
      out.type = type_state;
      return 0;
    }
  }
  code_.length = start;
  return code_formula_syntax;
}

void formula_parser::accessor_result(const type_descriptor& type, int32_t number,
                                     parsed_operand& out) const {
  finish(out, type.entry, nullptr, 0);
  if (out.type != type_output) return;
  out.type = type_meter;
  for (int32_t i = 0; i < keyword_count_; ++i) {
    if (keywords_[i].identifier != number) continue;
    out.type = keywords_[i].type;
    out.units = keywords_[i].units;
    return;
  }
}

int32_t formula_parser::object_reference(text_range r, parsed_operand& out) {
  if (text_[r.end - 1] != ']') return code_formula_syntax;
  for (const type_descriptor* t : symbols_.types.entries()) {
    if (!t->referable || !starts_with(r, t->entry.name)) continue;
    text_range after = trim({r.begin + static_cast<int32_t>(std::strlen(t->entry.name)), r.end});
    if (after.size() < 2 || text_[after.begin] != '[') continue;
    int32_t number;
    if (!integer({after.begin + 1, r.end - 1}, number)) return code_formula_syntax;
    emit_handle(code_, number);
    emit_call(code_, t->entry.routine);
    accessor_result(*t, number, out);
    return 0;
  }
  return code_formula_syntax;
}

int32_t formula_parser::keyword(text_range r, parsed_operand& out) {
  // No keyword's name is longer than its record holds.
  if (r.size() >= static_cast<int32_t>(sizeof keywords_->name)) return code_formula_syntax;
  for (int32_t i = 0; i < keyword_count_; ++i) {
    const keyword_record& k = keywords_[i];
    if (!equals(r, k.name)) continue;
    for (const type_descriptor* t : symbols_.types.entries()) {
      if (t->entry.result != k.kind || !t->entry.routine) continue;
      emit_handle(code_, k.identifier);
      emit_call(code_, t->entry.routine);
      accessor_result(*t, k.identifier, out);
      return 0;
    }
    raise_error(code_formula_kind);
  }
  return code_formula_syntax;
}

int32_t formula_parser::bracket_function(text_range r, parsed_operand& out) {
  if (text_[r.end - 1] != ']' || !symbols_.bracket_initials.may_begin(text_[r.begin]))
    return code_formula_syntax;
  const int32_t open = find_first(r, '[');
  if (open < 0) return code_formula_syntax;
  text_range name = trim({r.begin, open});
  for (const function_record* f : symbols_.bracket_functions.entries()) {
    if (!equals(name, f->name)) continue;
    text_range inside{open + 1, r.end - 1};
    bool all_parsed = false;
    return operation(f->overloads, &inside, 1, out, all_parsed);
  }
  return code_formula_syntax;
}

int32_t formula_parser::function_call(text_range r, parsed_operand& out) {
  if (text_[r.end - 1] != ')' || !symbols_.function_initials.may_begin(text_[r.begin]))
    return code_formula_syntax;
  const int32_t open = find_first(r, '(');
  if (open < 0) return code_formula_syntax;
  text_range name = trim({r.begin, open});
  for (const function_record* f : symbols_.functions.entries()) {
    if (!equals(name, f->name)) continue;
    text_range inside{open + 1, r.end - 1};
    if (!balanced(inside)) return code_formula_syntax;
    // Arguments: split at the commas outside parentheses; a blank last one is
    // dropped, so "()" has none.
    text_range arguments[argument_limit];
    int32_t count = 0;
    int depth = 0;
    int32_t from = inside.begin;
    for (int32_t i = inside.begin; i <= inside.end; ++i) {
      char c = i < inside.end ? text_[i] : ',';
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c != ',' || depth != 0) continue;
      text_range a = trim({from, i});
      from = i + 1;
      if (i == inside.end && a.empty()) break;
      if (count == argument_limit) return code_formula_types;
      arguments[count++] = a;
    }
    bool all_parsed = false;
    return operation(f->overloads, arguments, count, out, all_parsed);
  }
  return code_formula_syntax;
}

}  // namespace

int32_t compile_formula(const keyword_record* keywords, int32_t keyword_count,
                        const symbol_table& symbols, char* text,
                        int32_t* result_type, unit_record* units, double* constant,
                        int32_t* program_bytes, const void** program) {
  code_buffer& code = compiler_code;
  *program_bytes = 0;
  *program = nullptr;
  const int32_t length = static_cast<int32_t>(strnlen(text, formula_text_limit + 1));
  if (length > formula_text_limit) return code_formula_text;
  if (!code.bytes) return code_out_of_memory;
  for (int32_t i = 0; i < length; ++i)
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
  return guarded(
      [&]() -> int32_t {
        if (++compilation_number == 0) {  // the counter wrapped: forget every failure
          std::fill(std::begin(failures), std::end(failures), failure_entry{});
          compilation_number = 1;
        }
        formula_parser parser(keywords, keyword_count, symbols, code, text, length);
        double value;
        if (parser.is_number(parser.trim({0, length}), value)) {
          *result_type = type_scalar;
          *units = unit_record{};
          *constant = value;
          return 0;
        }
        if (plainly_malformed(text, length)) return static_cast<int32_t>(code_formula_syntax);
        code.length = 0;
        parsed_operand result;
        if (int32_t rc = parser.expression({0, length}, result)) {
          if (parser.mismatch()) raise_error(parser.mismatch());
          return rc;
        }
        *result_type = result.type;
        *units = result.units;
        *program_bytes = code.length;
        *program = code.bytes;
        return 0;
      },
      [] { return raise_error(raise_query); });
}

}  // namespace qleng
