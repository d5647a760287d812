/*
 * Implements Format for numbers. FormatValue picks a section of the pattern by the value's sign.
 * Parse reads that section into counts of required and optional digits, plus literal prefix and
 * suffix text. Digits prints the magnitude with snprintf, then trims or pads it to those counts.
 * Non-numeric values, an empty pattern and "General Number" fall back to plain text conversion.
 * Named formats such as "Standard" are first replaced by their literal patterns.
 */
#include "basic_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "basic_error.h"

namespace basic {
namespace {

struct Pattern {
  std::string prefix, suffix;
  int intZeros = 0, intDigits = 0, fracZeros = 0, fracDigits = 0;
  bool point = false, grouping = false, percent = false;
  bool exponent = false, exponentPlus = false;
  int exponentDigits = 0;
};

Pattern Parse(const std::string& s) {
  Pattern p;
  bool seenDigit = false, afterPoint = false;
  // Literal text goes to the prefix until the first digit placeholder or point, and to the suffix
  // after that.
  std::string* literal = &p.prefix;
  for (size_t k = 0; k < s.size(); ++k) {
    char c = s[k];
    if (c == '"') {
      // An unclosed quote takes the rest of the pattern as literal text.
      size_t end = s.find('"', k + 1);
      if (end == std::string::npos) end = s.size();
      *literal += s.substr(k + 1, end - k - 1);
      k = end;
    } else if (c == '\\' && k + 1 < s.size()) {
      *literal += s[++k];
    } else if ((c == '0' || c == '#') && !p.exponent) {
      seenDigit = true;
      literal = &p.suffix;
      // fracZeros counts only zeros leading the fraction without a gap, e.g. "0.0#0" gives
      // fracDigits 3 and fracZeros 1; intZeros counts every zero.
      if (afterPoint) ++p.fracDigits, p.fracZeros += c == '0' && p.fracZeros == p.fracDigits - 1;
      else ++p.intDigits, p.intZeros += c == '0';
    } else if (c == '.' && !afterPoint && !p.exponent) {
      afterPoint = p.point = true;
      literal = &p.suffix;
    } else if (c == ',' && seenDigit && !afterPoint) {
      // A comma turns on grouping only after a digit and before the point; anywhere else it is
      // kept as literal text.
      p.grouping = true;
    } else if ((c == 'E' || c == 'e') && k + 1 < s.size() && (s[k + 1] == '+' || s[k + 1] == '-') && seenDigit) {
      p.exponent = true;
      p.exponentPlus = s[++k] == '+';
      while (k + 1 < s.size() && (s[k + 1] == '0' || s[k + 1] == '#')) ++p.exponentDigits, ++k;
    } else {
      // The percent sign still prints as literal text, while also scaling the value by 100.
      if (c == '%') p.percent = true;
      *literal += c;
    }
  }
  return p;
}

std::string Group(const std::string& digits) {
  std::string out;
  for (size_t k = 0; k < digits.size(); ++k) {
    // A comma goes before each digit whose distance from the end is a multiple of three, e.g.
    // 1234567 becomes 1,234,567.
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

// The digits of |x| in the pattern, without sign.
std::string Digits(double x, const Pattern& p) {
  std::string exponentText;
  if (p.exponent) {
    // shift leaves intDigits digits before the point: for "00.0E+00" and 1234, shift is 1, e is
    // 3-1=2, and the mantissa is 12.34.
    int shift = std::max(p.intDigits, 1) - 1;
    int e = x == 0 ? 0 : int(std::floor(std::log10(x))) - shift;
    double mantissa = x / std::pow(10.0, e);
    // If rounding carries into an extra digit, e.g. 9.996 with "0.00E+00" rounds to 1000
    // hundredths, which is at least 10^3, the mantissa is divided by ten and e is raised to 1.
    if (std::round(mantissa * std::pow(10.0, p.fracDigits)) >= std::pow(10.0, shift + 1 + p.fracDigits))
      mantissa /= 10, ++e;
    x = mantissa;
    char buf[32];
    // The exponent is zero-padded to exponentDigits, clamped between 1 and 9.
    std::snprintf(buf, sizeof buf, "%0*d", std::clamp(p.exponentDigits, 1, 9), std::abs(e));
    exponentText = std::string("E") + (e < 0 ? "-" : (p.exponentPlus ? "+" : "")) + buf;
  }
  // The %f form of a large double can run past 300 integer digits, hence the wide buffer.
  std::vector<char> buf(400);
  std::snprintf(buf.data(), buf.size(), "%.*f", p.fracDigits, x);
  std::string text = buf.data();
  size_t dot = text.find('.');
  std::string whole = text.substr(0, dot), frac = dot == std::string::npos ? "" : text.substr(dot + 1);
  while (!whole.empty() && whole[0] == '0') whole.erase(0, 1);
  if (int(whole.size()) < p.intZeros) whole = std::string(size_t(p.intZeros) - whole.size(), '0') + whole;
  while (int(frac.size()) > p.fracZeros && frac.back() == '0') frac.pop_back();
  if (p.grouping) whole = Group(whole);
  return whole + (p.point ? "." : "") + frac + exponentText;
}

std::vector<std::string> Sections(const std::string& pattern) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : pattern) {
    // A semicolon inside quotes stays part of the section.
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

std::string Named(const std::string& pattern) {
  std::string key = Lower(pattern);
  if (key == "fixed") return "0.00";
  if (key == "standard") return "#,##0.00";
  if (key == "percent") return "0.00%";
  if (key == "scientific") return "0.00E+00";
  return pattern;
}

}  // namespace

std::string FormatValue(const Value& value, const std::string& rawPattern) {
  const Value& v = value.deref();
  double x;
  bool numeric = v.isNumber() || v.type == VType::Boolean ||
                 (v.type == VType::String && ParseNumber(v.text(), x));
  if (rawPattern.empty() || Lower(rawPattern) == "general number" || !numeric) return ToText(v);
  x = ToDouble(v);
  std::vector<std::string> sections = Sections(Named(rawPattern));
  const std::string* section = &sections[0];
  bool sign = x < 0;
  // The zero section is used only if it is present and non-empty, then the negative section, then
  // the first. The zero and negative sections carry their own signs, so the minus is dropped.
  if (x == 0 && sections.size() > 2 && !sections[2].empty()) section = &sections[2], sign = false;
  else if (x < 0 && sections.size() > 1 && !sections[1].empty()) section = &sections[1], sign = false;
  Pattern p = Parse(*section);
  double magnitude = std::fabs(x) * (p.percent ? 100 : 1);
  if (!std::isfinite(magnitude)) throw BasicError(kErrOverflow);
  std::string digits = Digits(magnitude, p);
  // A negative that rounds to all zeros, e.g. -0.001 with "0.00", prints without a minus.
  if (sign && digits.find_first_of("123456789") == std::string::npos) sign = false;
  return (sign ? "-" : "") + p.prefix + digits + p.suffix;
}

}  // namespace basic
