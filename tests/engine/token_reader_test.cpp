/*
 * Checks the token reader and the world settings it fills against fixed inputs. Text readers point
 * into text owned by the caller, and binary_stream lays out 16-bit integers, doubles and
 * length-prefixed strings for binary mode. Each test reads a set sequence of tokens, then inspects
 * the values returned and the reader's error field and line count. Number tokens are checked bit
 * for bit against strtod and strtol. The record 41 tests pass a settings record through
 * world_settings::read with a sentinel token after it, and the derive tests check the step sizes,
 * tolerances and limits computed from the requested values.
 */
#include "objects/token_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/engine_codes.h"
#include "objects/world_settings.h"

using namespace qleng;

namespace {

// The reader keeps a pointer to the text: literals, or strings that outlive it.
token_reader text_reader(const std::string& s) {
  return token_reader(s.data(), static_cast<int32_t>(s.size()));
}
// A temporary would leave the reader pointing at freed characters once the call returns, so such
// calls do not compile.
token_reader text_reader(std::string&&) = delete;
token_reader text_reader(const char* s) {
  return token_reader(s, static_cast<int32_t>(std::strlen(s)));
}

// A binary stream built field by field, as the program's writer lays it out.
struct binary_stream {
  std::string bytes;
  // Low byte first: -2 becomes 0xFE then 0xFF, and 0x1234 becomes 0x34 then 0x12.
  binary_stream& integer(int16_t v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
    return *this;
  }
  binary_stream& real(double v) {
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    return *this;
  }
  binary_stream& string(const std::string& s) {
    integer(static_cast<int16_t>(s.size()));
    bytes += s;
    // Strings are padded to an even byte count: "abc" takes 2 + 3 + 1 = 6 bytes, "de" takes 2 + 2
    // = 4.
    if (s.size() % 2) bytes += '\0';
    return *this;
  }
  // The reader points into bytes, so the stream must outlive it. Binary mode is set after
  // construction because a newly built reader reads text, as text_reader relies on.
  token_reader reader() const {
    token_reader in(bytes.data(), static_cast<int32_t>(bytes.size()));
    in.mode = token_reader::binary_mode;
    return in;
  }
};

}  // namespace

TEST(TokenReader, TextTokensAndSeparators) {
  // Comma, tab, semicolon and colon all separate tokens here, and the comment that spans a newline
  // is skipped before the quoted string.
  const std::string text = "12,\t-7;:3.5e2\r\n/* note\n */ \"a b\" 0.25";
  token_reader in = text_reader(text);
  EXPECT_EQ(in.read_integer(), 12);
  EXPECT_EQ(in.read_integer(), -7);
  EXPECT_DOUBLE_EQ(in.read_double(), 350.0);
  EXPECT_STREQ(in.read_string(), "a b");
  EXPECT_EQ(in.line, 3);
  EXPECT_DOUBLE_EQ(in.read_double(), 0.25);  // ends without a trailing separator
  EXPECT_EQ(in.error, 0);
  in.read_integer();
  EXPECT_EQ(in.error, code_end_of_data);
}

struct text_error_case {
  std::string text;
  int32_t error;
  int32_t line;
};

class TokenReaderTextErrors : public testing::TestWithParam<text_error_case> {};

TEST_P(TokenReaderTextErrors, FirstErrorAndLine) {
  const text_error_case& c = GetParam();
  token_reader in = text_reader(c.text);
  // Four reads are made whatever the text, so the error checked is the one standing after all of
  // them; a line of 0 means the line goes unchecked.
  for (int i = 0; i < 4; ++i) in.read_string();
  EXPECT_EQ(in.error, c.error) << c.text;
  if (c.line > 0) {
    EXPECT_EQ(in.line, c.line) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenReaderTextErrors,
    testing::Values(text_error_case{std::string(98, '1') + " 2 3 4", 0, 0},
                    text_error_case{std::string(99, '1'), code_long_token, 0},
                    text_error_case{"\"" + std::string(98, 'x') + "\" 1 2 3", 0, 0},
                    text_error_case{"\n\"" + std::string(50, 'x') + "\n" + std::string(60, 'x') + "\"",
                                    code_long_string, 2},
                    text_error_case{"1 / 2", code_bad_character, 0},
                    text_error_case{"1 { 2", code_bad_character, 0},
                    text_error_case{"1\n/* open\n\n", code_open_comment, 2},
                    text_error_case{"/* a /* b */ 1", code_nested_comment, 0},
                    text_error_case{"1 2 \xFF 3 4", code_end_of_data, 0}));

// "e" has no digits, "--" is not a real, and 99999999999 lies beyond the 32-bit range.
TEST(TokenReader, NumbersThatDoNotConvert) {
  token_reader a = text_reader("e");
  a.read_integer();
  EXPECT_EQ(a.error, code_bad_integer);
  token_reader b = text_reader("--");
  b.read_double();
  EXPECT_EQ(b.error, code_bad_real);
  token_reader c = text_reader("99999999999");
  c.read_integer();
  EXPECT_EQ(c.error, code_bad_integer);
}

// Every number token reads as the C library reads it in the "C" locale, to
// the bit, and is refused where it is: signs, exponents, round-off at the
// ends of the range, partial numbers and overflow.
TEST(TokenReader, NumbersReadAsTheLibraryReadsThem) {
  // The tokens sit at the edges: the ends of the 32-bit range, the largest double, subnormals,
  // overflow and underflow, more digits than a double holds, and prefixes such as "1e" and
  // "1.5.5".
  const char* const tokens[] = {"0", "-0", "+2", "17", "-2147483648", "2147483648", "0.1", ".5", "5.", "-.5e-3",
                                "1e", "12e5", "1.7976931348623157e308", "1e999", "-1e-400",
                                "2.2250738585072011e-308", "4.9406564584124654e-324", "1e-310",
                                "123456789012345678901234567890", "0.30000000000000004441", "9007199254740993",
                                "inf", "-inf", "1.5.5", "--1", "e5"};
  for (const char* t : tokens) {
    SCOPED_TRACE(t);
    char* end = nullptr;
    const double expected = std::strtod(t, &end);
    // A real is accepted when strtod converts any prefix to a finite value: "1.5.5" reads as 1.5
    // without error, while "1e999" and "inf" are infinite and refused.
    const bool real_ok = end != t && std::isfinite(expected);
    token_reader real = text_reader(t);
    const double got = real.read_double();
    EXPECT_EQ(real.error, real_ok ? 0 : code_bad_real);
    if (real_ok) {
      EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected));
    }
    token_reader formula = text_reader(t);
    const formula_field field = formula.read_formula();
    // A formula field is a constant only when strtod consumes the whole token, so "1e" and "1.5.5"
    // become formula text.
    const bool whole = end != t && *end == '\0';
    EXPECT_EQ(field.is_formula, !whole);
    if (whole && real_ok) {
      EXPECT_EQ(std::bit_cast<uint64_t>(field.constant), std::bit_cast<uint64_t>(expected));
    }
    // strtol sets errno only on a range error, so it is cleared first; otherwise an earlier ERANGE
    // would refuse this token.
    errno = 0;
    const long integer = std::strtol(t, &end, 10);
    // A prefix is enough here too: "0.1" and "12e5" read as 0 and 12, while "2147483648" is
    // outside int32_t and refused.
    const bool integer_ok = end != t && errno != ERANGE && integer >= INT32_MIN && integer <= INT32_MAX;
    token_reader whole_number = text_reader(t);
    const int32_t read = whole_number.read_integer();
    EXPECT_EQ(whole_number.error, integer_ok ? 0 : code_bad_integer);
    if (integer_ok) {
      EXPECT_EQ(read, integer);
    }
  }
}

TEST(TokenReader, SkippedFields) {
  // Kind 2 with count 3 skips the next three tokens without converting them, so "1e" raises no
  // error and 9 follows.
  token_reader list = text_reader("2 3 1e 2 3 9");
  list.skip_field();
  EXPECT_EQ(list.read_integer(), 9);
  // After this kind-1 field the next integer is 7, so the skip passes the rest of the first line
  // and "abcd".
  token_reader lines = text_reader("1 4 rest of line\nabcd 7");
  lines.skip_field();
  EXPECT_EQ(lines.read_integer(), 7);
  EXPECT_EQ(lines.error, 0);
  // A list of 101 tokens is refused. Kind 3 is refused when skipping and kind 4 when reading a
  // head.
  token_reader long_list = text_reader("2 101");
  long_list.skip_field();
  EXPECT_EQ(long_list.error, code_long_skipped_list);
  token_reader bad_kind = text_reader("3 1 5");
  bad_kind.skip_field();
  EXPECT_EQ(bad_kind.error, code_bad_field_kind);
  token_reader head = text_reader("4 0");
  head.read_field_head();
  EXPECT_EQ(head.error, code_bad_field_kind);
}

TEST(TokenReader, SeekRecordSkipsFieldsUntilTheCode) {
  token_reader found = text_reader("7 2 1 \"x\" 1600 5");
  EXPECT_TRUE(found.seek_record(1600));
  EXPECT_EQ(found.read_integer(), 5);
  // A -1 ahead of the code stops the search, and running out of text returns false without setting
  // an error.
  token_reader marker = text_reader("-1 1600");
  EXPECT_FALSE(marker.seek_record(1600));
  token_reader ended = text_reader("  ");
  EXPECT_FALSE(ended.seek_record(1600));
  EXPECT_EQ(ended.error, 0);
}

TEST(TokenReader, BinaryEncodings) {
  binary_stream s;
  s.integer(-2).integer(0x1234).real(-1.5).string("abc").string("de").integer(9);
  token_reader in = s.reader();
  EXPECT_EQ(in.read_integer(), -2);
  EXPECT_EQ(in.read_integer(), 0x1234);
  EXPECT_DOUBLE_EQ(in.read_double(), -1.5);
  EXPECT_STREQ(in.read_string(), "abc");
  EXPECT_STREQ(in.read_string(), "de");
  EXPECT_EQ(in.read_integer(), 9);
  EXPECT_EQ(in.error, 0);
  in.read_integer();
  EXPECT_EQ(in.error, code_end_of_data);
}

TEST(TokenReader, BinaryStringsThatCannotBeRead) {
  binary_stream too_long;
  too_long.integer(1000).string("");
  token_reader a = too_long.reader();
  a.read_string();
  EXPECT_EQ(a.error, code_long_string);
  binary_stream truncated;
  // The length says 10 but only three bytes follow: the bytes that are present come back, and
  // code_end_of_data is set.
  truncated.integer(10);
  truncated.bytes += "abc";
  token_reader b = truncated.reader();
  EXPECT_STREQ(b.read_string(), "abc");
  EXPECT_EQ(b.error, code_end_of_data);
}

TEST(TokenReader, FormulaFieldsInTextForm) {
  // An empty quoted string reads as the constant 0 and a number as a constant. Quoted text and a
  // token that converts only in part both become formula text, all without error.
  token_reader in = text_reader("\"\" 2.5 \"sin(t)\" 1e");
  formula_field empty = in.read_formula();
  EXPECT_FALSE(empty.is_formula);
  EXPECT_EQ(empty.constant, 0.0);
  formula_field constant = in.read_formula();
  EXPECT_FALSE(constant.is_formula);
  EXPECT_EQ(constant.constant, 2.5);
  formula_field text = in.read_formula();
  EXPECT_TRUE(text.is_formula);
  EXPECT_EQ(text.text, "sin(t)");
  formula_field partial = in.read_formula();  // converts only in part: formula text
  EXPECT_TRUE(partial.is_formula);
  EXPECT_EQ(in.error, 0);
}

TEST(TokenReader, UnitFactorsExpandAroundTheFormula) {
  binary_stream s;
  // In this stream a 0 comes before formula text and a 1 before a constant. After the text come
  // the outer factor record and the records for '}' and the closing '#'.
  s.integer(0).string("#a+{b}#");
  s.integer(0).real(2.0).real(0.0).integer(0).integer(0);  // outer factor 2
  s.real(3.0).integer(0).integer(0);                       // at "}"
  s.real(1.0).integer(0).integer(0);                       // at the last "#"
  s.integer(1).real(4.0);                                  // a constant after it
  token_reader in = s.reader();
  formula_field f = in.read_formula();
  EXPECT_TRUE(f.is_formula);
  // Each '{' opens a bracket that its '}' closes with that marker's factor, and the outer factor
  // multiplies the whole bracketed text. A factor of 1 adds nothing, and factors print in E
  // notation with ten decimals.
  EXPECT_EQ(f.text, "2.0000000000E+00*(a+(b*3.0000000000E+00))");
  formula_field next = in.read_formula();
  EXPECT_FALSE(next.is_formula);
  EXPECT_EQ(next.constant, 4.0);
  EXPECT_EQ(in.error, 0);
}

TEST(TokenReader, UnitFactorsInTextFormWithOuterFactorOne) {
  // With an outer factor of 1 no leading product appears; reading 7 afterwards shows that every
  // factor token was consumed.
  token_reader in = text_reader("\" `x#\" 0 1 0 0 0  5 0 0  7");
  formula_field f = in.read_formula();
  EXPECT_EQ(f.text, "(x*5.0000000000E+00)");
  EXPECT_EQ(in.read_integer(), 7);
}

TEST(TokenReader, UnbalancedBracesAreAFormulaError) {
  for (const char* text : {"\"#a}}}}#\"", "\"#{a#\""}) {
    // Six marker records follow the outer one, enough for every marker in these texts, so the
    // error comes from the braces and not from running out of data.
    std::string stream = std::string(text) + " 0 1 0 0 0";
    for (int i = 0; i < 6; ++i) stream += " 2 0 0";
    token_reader in = text_reader(stream);
    formula_field f = in.read_formula();
    EXPECT_EQ(in.error, code_formula_syntax) << text;
    EXPECT_LT(f.text.size(), 200u);
  }
}

TEST(TokenReader, CountsAreCheckedAgainstTheData) {
  token_reader in = text_reader("1 2 3");
  // Three items of size 8 pass against this text, while six items of size 1 fail with
  // code_end_of_data; a negative count is a bad integer.
  EXPECT_TRUE(in.check_count(3, 8));
  EXPECT_FALSE(in.check_count(6, 1));
  EXPECT_EQ(in.error, code_end_of_data);
  token_reader negative = text_reader("1");
  EXPECT_FALSE(negative.check_count(-1, 1));
  EXPECT_EQ(negative.error, code_bad_integer);
}

// ---- record 41 ----

namespace {

// Field head, then fields 1 to 15 and the eight skipped tokens.
std::string settings_record(double switches, double step, int integrator, double frame,
                            double accuracy, double variable, double tolerance, double warn2128,
                            double constraint_tolerance, int digits) {
  // std::to_string prints six decimals, so each value passed must be exact at that precision, as
  // 0.005 and 0.001 are.
  return "2 24 " + std::to_string(switches) + " " + std::to_string(step) + " " +
         std::to_string(integrator) + " 0 0.5 " + std::to_string(frame) + " 0 " +
         std::to_string(accuracy) + " " + std::to_string(variable) + " " +
         std::to_string(tolerance) + " 1 " + std::to_string(warn2128) + " " +
         std::to_string(constraint_tolerance) + " " + std::to_string(digits) +
         " 0 0 0 0 0 0 0 0 0";
}

// The settings are taken by value, so values set beforehand, such as warning switches, go into the
// read. The trailing 77 must be the next integer, which shows the record was read to its last
// token.
world_settings read_settings(const std::string& record, world_settings s = {}) {
  const std::string text = record + " 77";
  token_reader in = text_reader(text);
  s.read(in);
  EXPECT_EQ(in.read_integer(), 77);
  EXPECT_EQ(in.error, 0);
  return s;
}

}  // namespace

TEST(WorldSettings, Record41Fields) {
  const world_settings s =
      read_settings(settings_record(0, 0.005, 2, 0.04, 0, 1, 0.001, 0, 0.2, 7));
  EXPECT_DOUBLE_EQ(s.integration_step, 0.005);
  EXPECT_EQ(s.integrator, 2);
  EXPECT_DOUBLE_EQ(s.second_tolerance, 0.5);
  EXPECT_DOUBLE_EQ(s.frame_step, 0.04);
  EXPECT_EQ(s.accuracy_warnings, 0);
  EXPECT_EQ(s.variable_step, 1);
  EXPECT_DOUBLE_EQ(s.integration_tolerance, 0.001);
  EXPECT_EQ(s.warn_2128, 0);
  EXPECT_DOUBLE_EQ(s.constraint_tolerance, 0.2);
  // Digits 7 give a value precision of 1e-7. Integrator 2 gives a stage factor of 0.5, and
  // integrator 3 gives exactly the double 0.7142857.
  EXPECT_DOUBLE_EQ(s.value_precision, 1e-7);
  EXPECT_DOUBLE_EQ(s.stage_factor, 0.5);
  EXPECT_EQ(read_settings(settings_record(0, 0.01, 3, 0.02, 1, 0, 0.05, 1, 0.05, 4)).stage_factor,
            0.7142857);
}

TEST(WorldSettings, WarningSwitchesAreOnlyEverSet) {
  struct row {
    double field;
    int16_t before_2107, before_2130, after_2107, after_2130;
  };
  // A switch that is already 1 stays 1 whatever the field, and field 0 sets neither switch.
  const row rows[] = {
      {0.0, 0, 0, 0, 0}, {0.0, 1, 1, 1, 1}, {2.0, 0, 0, 0, 1}, {3.0, 0, 0, 1, 0},
      {1.0, 0, 0, 1, 1}, {7.0, 0, 0, 1, 1}, {2.0, 1, 0, 1, 1},
  };
  for (const row& r : rows) {
    world_settings before;
    before.warn_2107 = r.before_2107;
    before.warn_2130 = r.before_2130;
    const world_settings s =
        read_settings(settings_record(r.field, 0.01, 3, 0.02, 1, 0, 0.05, 1, 0.05, 7), before);
    EXPECT_EQ(s.warn_2107, r.after_2107) << r.field;
    EXPECT_EQ(s.warn_2130, r.after_2130) << r.field;
  }
}

TEST(WorldSettings, DerivedValues) {
  struct row {
    double frame, step, tolerance;
    int16_t variable;
    double frame_out, step_out, tolerance_out;
  };
  // With a fixed step the frame is stretched by 1 % and split into whole steps: frame 0.02 with
  // step 0.01 gives 0.0202 / 2 = 0.0101. A zero or huge frame falls back to 0.01, as a zero or
  // negative tolerance does. A negative step becomes the whole stretched frame.
  const row rows[] = {
      {0.02, 0.01, 0.05, 0, 0.02, 0.0101, 0.05},     // two steps per frame
      {0.02, 0.02, 0.05, 0, 0.02, 0.02, 0.05},       // one step per frame
      {0.03, 0.01, 0.05, 0, 0.03, 0.0303 / 3, 0.05},  // three steps
      {0.0, 0.05, 0.0, 0, 0.01, 0.0101, 0.01},       // frame step and tolerance defaults
      {2e200, 0.05, -1.0, 0, 0.01, 0.0101, 0.01},
      {0.02, -1.0, 0.05, 0, 0.02, 0.0202, 0.05},     // step becomes the stretched frame step
      {0.02, 0.001, 0.05, 1, 0.02, 0.0202, 0.05},    // variable step starts at the frame step
  };
  for (const row& r : rows) {
    world_settings s;
    s.requested = {r.frame, r.step, r.tolerance};
    s.variable_step = r.variable;
    s.derive();
    EXPECT_DOUBLE_EQ(s.frame_step, r.frame_out) << r.frame << " " << r.step;
    EXPECT_DOUBLE_EQ(s.integration_step, r.step_out) << r.frame << " " << r.step;
    EXPECT_DOUBLE_EQ(s.constraint_tolerance, r.tolerance_out);
    const double h = r.variable ? r.step_out : s.integration_step;
    if (!r.variable) {
      // With a fixed step these limits for the first row are 0.05 / 0.0101 * 50, about 247.5, and
      // 0.05 / 0.0101² * 20, about 9803.
      EXPECT_DOUBLE_EQ(s.velocity_limit, r.tolerance_out / h * 50);
      EXPECT_DOUBLE_EQ(s.acceleration_limit, r.tolerance_out / (h * h) * 20);
    }
    EXPECT_DOUBLE_EQ(s.small_tolerance, r.tolerance_out * 0.3);
    EXPECT_DOUBLE_EQ(s.working_tolerance, r.variable ? r.tolerance_out * 0.3 : r.tolerance_out);
  }
}

TEST(WorldSettings, EveryPreparationDerivesTheSameValues) {
  world_settings s;
  // 0.0202 / 0.007 is about 2.9, so the frame takes 3 steps. Calling derive again must not stretch
  // the frame again, and the result is compared exactly.
  s.requested = {0.02, 0.007, 0.05};
  s.derive();
  const double first = s.integration_step;
  s.derive();
  s.derive();
  EXPECT_EQ(s.integration_step, first);
  EXPECT_EQ(first, 0.0202 / 3);
}

TEST(WorldSettings, OutOfRangeNumbersDeriveSafely) {
  world_settings s;
  // A frame of 1e200 against a step of 1e-300 must still give a positive step. NaN requests fall
  // back to the 0.01 defaults, and round_setting maps NaN to 0 and huge values to INT32_MAX.
  s.requested = {1e200, 1e-300, 0.05};
  s.derive();
  EXPECT_GT(s.integration_step, 0.0);
  world_settings n;
  n.requested = {std::nan(""), std::nan(""), std::nan("")};
  n.derive();
  EXPECT_DOUBLE_EQ(n.frame_step, 0.01);
  EXPECT_DOUBLE_EQ(n.constraint_tolerance, 0.01);
  EXPECT_EQ(round_setting(std::nan("")), 0);
  EXPECT_EQ(round_setting(1e300), INT32_MAX);
}
