/*
 * Reads a typed formula, finds the terms that carry a physical dimension and marks each one in the
 * stored text. A term is wrapped in "{…}" when it borders a "^" or "/", and is otherwise followed
 * by "#"; a leading "`" marks the text as processed. Parse records the whole formula's unit factor
 * and one factor per term, in the same order as the markers. Convert and BuildText later walk the
 * markers in that order and insert numeric factors wherever the current units differ from those
 * recorded. GetRecord and SetRecord move the text, factors and terms in and out of a storage
 * record.
 */
#include "TExpression.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Numerics.h"
#include "TUnitHandler.h"
#include "ZNException.h"

namespace {

// Capacity of a Str255; both the source and the marked text are held within it.
constexpr size_t kLongestText = 255;
constexpr int kLongestStoredMarkedText = 253;
constexpr int16_t kDefaultDigits = 5;
// A relative tolerance: against a reference of 1000, factors count as different once they are at
// least 0.001 apart.
constexpr double kFactorTolerance = 1e-6;
constexpr const char* kSeparators = "()+-|*/^,=<>%";
// Calls whose argument lists stay inside their token.
constexpr const char* kCallWords[] = {"constraintforce", "normalforce", "length", "groupcofm", "frictionforce"};

// strchr would also match the terminating NUL, so a zero character is excluded first.
bool IsSeparator(char c) { return c != '\0' && std::strchr(kSeparators, c) != nullptr; }

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// In the token copy, a call such as constraintforce(a,b) becomes
// constraintforce[a.b] so that it stays one token.
void JoinCallArguments(std::string& tokens) {
  // For example "constraintforce(a,b)+x" becomes "constraintforce[a.b]+x". Lengths are unchanged,
  // so indexes still match the squeezed text.
  for (const char* word : kCallWords) {
    for (size_t at = tokens.find(word); at != std::string::npos; at = tokens.find(word, at + 1)) {
      const size_t open = tokens.find('(', at), close = tokens.find(')', at);
      if (open != std::string::npos) tokens[open] = '[';
      if (close == std::string::npos) continue;
      tokens[close] = ']';
      for (size_t i = at; i < close; ++i)
        if (tokens[i] == ',') tokens[i] = '.';
    }
  }
}

size_t TokenStart(const std::string& text, size_t at) {
  while (at > 0 && !IsSeparator(text[at - 1])) --at;
  return at;
}

size_t TokenEnd(const std::string& text, size_t at) {
  while (at < text.size() && !IsSeparator(text[at])) ++at;
  return at;
}

// Flags the characters of every term that ".r" turns into its rotational
// form: the token holding ".r", or for a parenthesised operand such as
// constraintforce(1,2).r the call from its name to the closing parenthesis.
std::vector<char> RotationalFlags(const std::string& squeezed) {
  std::vector<char> flags(squeezed.size(), 0);
  // In "body1.p.r", the token holding ".r" is flagged. In "constraintforce(1,2).r", the walk goes
  // back to the matching "(" and then over the name, flagging up to but not including ".r". The
  // token copy's call token starts at the same index and therefore sees the flag.
  for (size_t at = squeezed.find(".r"); at != std::string::npos; at = squeezed.find(".r", at + 1)) {
    size_t from = TokenStart(squeezed, at), to = TokenEnd(squeezed, at);
    if (at > 0 && squeezed[at - 1] == ')') {
      int depth = 1;
      from = at - 1;
      while (from > 0 && depth > 0) {
        --from;
        if (squeezed[from] == ')') ++depth;
        else if (squeezed[from] == '(') --depth;
      }
      from = TokenStart(squeezed, from);
      to = at;
    }
    for (size_t i = from; i < to; ++i) flags[i] = 1;
  }
  return flags;
}

// The member part of a token: from its first ".", past "cofm" and "body"
// steps; empty when the token ends on such a step.
std::string MemberPart(const std::string& token) {
  // Called only for tokens that contain ".". For "body1.cofm.p", ".cofm.p" becomes ".p";
  // "body1.cofm" gives an empty member.
  std::string member = token.substr(token.find('.'));
  for (const char* step : {"cofm", "body"}) {
    if (!Contains(member, step)) continue;
    const size_t next = member.find('.', 1);
    if (next == std::string::npos) return std::string();
    member.erase(0, next);
  }
  return member;
}

bool BeginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool FactorDiffers(double factor, double reference) {
  return std::fabs(factor - reference) >= kFactorTolerance * std::fabs(reference);
}

std::string NumberText(double value, int16_t digits) {
  Str255 text;
  FormatNumber(value, digits, text);
  return text.Text();
}

}  // namespace

DimensionCode TermDimension(const std::string& token, bool rotational) {
  // The order matters: a token naming time, a force call, a length call or kinetic energy is
  // classified before its member is looked at. Matching is by substring, so any token containing
  // "time" is a time.
  if (Contains(token, "time") || token == "t") return kTimeDimension;
  if (Contains(token, "constraintforce") || Contains(token, "frictionforce") || Contains(token, "normalforce"))
    return rotational ? kTorqueDimension : kForceDimension;
  if (Contains(token, "length") || Contains(token, "groupcofm")) return rotational ? kAngleDimension : kLengthDimension;
  if (Contains(token, "kinetic")) return kEnergyDimension;
  // A token without "." has a dimension only when it names a point.
  if (token.find('.') == std::string::npos)
    return Contains(token, "point") ? (rotational ? kAngleDimension : kLengthDimension) : kDimensionless;
  const std::string member = MemberPart(token);
  for (const char* word : {"height", "width", "radius", "vertex", "offset"})
    if (Contains(member, word)) return kLengthDimension;
  if (Contains(member, "force")) return kForceDimension;
  if (Contains(member, "mass")) return kMassDimension;
  if (Contains(member, "moment")) return kMomentOfInertiaDimension;
  if (Contains(member, "charge")) return kChargeDimension;
  if (BeginsWith(member, ".p") || BeginsWith(member, ".dp")) return rotational ? kAngleDimension : kLengthDimension;
  if (BeginsWith(member, ".v") || BeginsWith(member, ".dv"))
    return rotational ? kAngularVelocityDimension : kVelocityDimension;
  if (BeginsWith(member, ".a") || BeginsWith(member, ".da"))
    return rotational ? kAngularAccelerationDimension : kAccelerationDimension;
  return kDimensionless;
}

int16_t TokeniseFormula(const char* source, std::string& marked, TObjectList* terms) {
  // The source is cut to 255 characters. A squeezed copy drops spaces and lowercases the text, and
  // position maps each squeezed index back into the marked text.
  marked.assign(source, std::min(std::strlen(source), kLongestText));
  std::string squeezed;
  // position[i]: where squeezed character i stands in the marked text; one
  // more entry for the end of the text.
  std::vector<size_t> position;
  for (size_t i = 0; i < marked.size(); ++i) {
    if (marked[i] == ' ') continue;
    squeezed.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(marked[i]))));
    position.push_back(i);
  }
  position.push_back(marked.size());
  std::string tokens = squeezed;
  JoinCallArguments(tokens);
  const std::vector<char> rotational = RotationalFlags(squeezed);

  // Shifting every position at or after the insertion point keeps later markers in place. In
  // particular, the "}" inserted after a "{" still lands after the term. A marker goes just before
  // the next non-space character, so any spaces before it stay inside the braces.
  const auto insert = [&](size_t squeezedIndex, char marker) {
    if (marked.size() >= kLongestText) return false;
    const size_t at = position[squeezedIndex];
    marked.insert(marked.begin() + static_cast<std::ptrdiff_t>(at), marker);
    for (size_t& p : position)
      if (p >= at) ++p;
    return true;
  };
  for (size_t start = 0; start < tokens.size();) {
    if (IsSeparator(tokens[start])) {
      ++start;
      continue;
    }
    const size_t end = TokenEnd(tokens, start);
    const DimensionCode dimension = TermDimension(tokens.substr(start, end - start), rotational[start] != 0);
    if (dimension != kDimensionless) {
      auto term = std::make_unique<TExpressionTerm>();
      term->fDimension = dimension;
      terms->InsertLast(term.release());
      const auto isPowerOrQuotient = [](char c) { return c == '^' || c == '/'; };
      // The neighbours are read from the squeezed text, so spaces do not hide them: "a.v ^2" is
      // braced, while "2*b.p" is marked "2*b.p#".
      const bool braced = (start > 0 && isPowerOrQuotient(squeezed[start - 1])) ||
                          (end < squeezed.size() && isPowerOrQuotient(squeezed[end]));
      // A term is already in the list when its marker does not fit; the caller frees the list.
      if (braced ? !insert(start, '{') || !insert(end, '}') : !insert(end, '#')) return kExpressionTooLong;
    }
    start = end;
  }
  // This check keeps room for the leading "`", so the result stays within 255 characters.
  if (marked.size() >= kLongestText) return kExpressionTooLong;
  marked.insert(marked.begin(), '`');
  return kExpressionParsed;
}

// Removes every marker character; BuildText falls back on this plain form when a converted text is
// too long.
void StripFormulaMarkup(const Str255& text, Str255& stripped) {
  std::string plain;
  for (int i = 1; i <= text.Length(); ++i) {
    const char c = *text.CharPtr(i);
    if (c != '{' && c != '#' && c != '}' && c != '`') plain.push_back(c);
  }
  stripped = Str255();
  pstr::SetText(stripped.AsStringPtr(), 255, plain.data(), plain.size());
}

TExpression::~TExpression() { FreeObjectList(fTerms); }

// Must run before any other member is used; NewExpression does this for new objects.
void TExpression::IExpression() {
  fSecondFactor = 1;
  fTerms = NewEmptyObjectList();
}

TExpression* NewExpression() {
  auto expression = std::make_unique<TExpression>();
  expression->IExpression();
  return expression.release();
}

void TExpression::CopyFrom(const TExpression* other) {
  fTerms->FreeAll();
  // A null source empties the text and terms, sets the factor to 1 and the dimension to unknown;
  // fSecondFactor stays as it was.
  if (other == nullptr) {
    fText = Str255();
    fFactor = 1;
    fDimension = kUnknownDimension;
    return;
  }
  fText = other->fText;
  fFactor = other->fFactor;
  fSecondFactor = other->fSecondFactor;
  fDimension = other->fDimension;
  for (int32_t i = 1; i <= other->TermCount(); ++i) {
    auto term = std::make_unique<TExpressionTerm>();
    term->fFactor = other->TermAt(i)->fFactor;
    term->fDimension = other->TermAt(i)->fDimension;
    fTerms->InsertLast(term.release());
  }
}

int16_t TExpression::Parse(const Str255& typed, TUnitHandler* units, DimensionCode dimension) {
  // Starts as the generic failure so that a failure thrown by the unit handler reports it. Later
  // steps overwrite it with their own status before failing.
  int16_t status = kExpressionFailed;
  try {
    const std::string source = typed.Text();
    fTerms->FreeAll();
    fDimension = dimension;
    fFactor = units != nullptr ? units->ToSIFactor(dimension) : 1;
    std::string marked;
    status = TokeniseFormula(source.c_str(), marked, fTerms);
    if (status != kExpressionParsed) Failure(status, 0);
    for (int32_t i = 1; i <= TermCount(); ++i)
      TermAt(i)->fFactor = units != nullptr ? units->ToUserFactor(TermAt(i)->fDimension) : 1;
    if (marked.size() > kLongestStoredMarkedText) {
      status = kExpressionTooLong;
      Failure(status, 0);
    }
    fText = Str255();
    pstr::SetText(fText.AsStringPtr(), 255, marked.data(), marked.size());
    return kExpressionParsed;
  } catch (ZNException* failure) {
    delete failure;
    fTerms->FreeAll();
    return status;
  }
}

bool TExpression::Convert(std::string& result, TUnitHandler* units, DimensionCode dimension, int16_t digits,
                          size_t limit) const {
  // A digits value of 0 means the unit handler's digits, or 5 when there is no handler.
  if (digits == 0) digits = units != nullptr ? units->GetDigits() : kDefaultDigits;
  const auto toSI = [units](DimensionCode d) { return units != nullptr ? units->ToSIFactor(d) : 1.0; };
  const auto toUser = [units](DimensionCode d) { return units != nullptr ? units->ToUserFactor(d) : 1.0; };
  result = fText.Text();
  const size_t quote = result.find('`');
  // Only text carrying "`" gets the whole-formula factor. With fFactor 0.01 and current SI and
  // user factors of 1, the text becomes "0.01*(…)".
  if (quote != std::string::npos) {
    result.erase(quote, 1);
    if (!result.empty() && dimension != kDimensionless && FactorDiffers(fFactor, toSI(dimension)))
      result = NumberText(fFactor * toUser(dimension), digits) + "*(" + result + ")";
  }
  size_t cursor = 0;
  // Terms pair with markers in order and the loop stops once the text is over the limit. A term
  // recorded with user factor 100 under current factors of 1 adds "*100".
  for (int32_t i = 1; i <= TermCount() && result.size() <= limit; ++i) {
    const TExpressionTerm* term = TermAt(i);
    const size_t marker = result.find_first_of("{#", cursor);
    if (marker == std::string::npos) break;
    const bool differs = FactorDiffers(term->fFactor, toUser(term->fDimension));
    const std::string factor = differs ? "*" + NumberText(term->fFactor * toSI(term->fDimension), digits) : "";
    // A "#" is replaced by the factor, or simply removed when the factor is unchanged.
    if (result[marker] == '#') {
      result.replace(marker, 1, factor);
      cursor = marker + factor.size();
      continue;
    }
    // A differing braced term becomes "(a.v*100)" inside "(a.v*100)^2"; an unchanged one just
    // loses both braces.
    result.replace(marker, 1, differs ? "(" : "");
    const size_t close = result.find('}', marker);
    if (close == std::string::npos) break;
    const std::string closing = differs ? factor + ")" : "";
    result.replace(close, 1, closing);
    cursor = close + closing.size();
  }
  return result.size() <= limit;
}

int16_t TExpression::BuildText(Str255& result, TUnitHandler* units, DimensionCode dimension, int16_t digits) const {
  result = Str255();
  // Empty text gives an empty result and 0. A result too long for Str255 gives the stripped marked
  // text and 1.
  if (fText.IsEmpty()) return 0;
  std::string converted;
  if (!Convert(converted, units, dimension, digits, kLongestText)) {
    StripFormulaMarkup(fText, result);
    return 1;
  }
  pstr::SetText(result.AsStringPtr(), 255, converted.data(), converted.size());
  return 0;
}

std::string TExpression::BuildFullText(TUnitHandler* units, DimensionCode dimension, int16_t digits) const {
  std::string converted;
  // The limit is npos, so Convert's result is never cut short and its return value can be ignored.
  if (!fText.IsEmpty()) Convert(converted, units, dimension, digits, std::string::npos);
  return converted;
}

bool TExpression::ReplaceText(const Str255& from, const Str255& to) {
  std::string text, pattern = from.Text();
  // Matching runs on a lowercased copy without spaces, so the stored text loses its spaces and
  // case on success.
  for (int i = 1; i <= fText.Length(); ++i) {
    const char c = *fText.CharPtr(i);
    if (c != ' ') text.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  if (pattern.empty()) return false;
  bool replaced = false;
  // The search resumes after the inserted text, so a replacement that contains the pattern is not
  // replaced again.
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + to.Length())) {
    text.replace(at, pattern.size(), to.Text());
    replaced = true;
  }
  // Nothing is stored when there was no match or the result exceeds 255 characters.
  if (!replaced || text.size() > kLongestText) return false;
  pstr::SetText(fText.AsStringPtr(), 255, text.data(), text.size());
  return true;
}

int16_t TExpression::CountReferences(const Str255& text) {
  int16_t count = 0;
  // Each marked term has exactly one closing "}" or "#", so the count is the number of marked
  // terms in the text.
  for (int i = 1; i <= text.Length(); ++i)
    if (*text.CharPtr(i) == '}' || *text.CharPtr(i) == '#') ++count;
  return count;
}

void TExpression::SetText(const std::string& text) {
  fText = Str255();
  pstr::SetText(fText.AsStringPtr(), 255, text.data(), text.size());
}

void TExpression::ReplaceText(const std::string& from, const std::string& to) {
  ReplaceText(Str255::FromCString(from.c_str()), Str255::FromCString(to.c_str()));
}

void TExpression::GetRecord(TExpressionRecord& record) const {
  record.text = Text();
  record.factor = fFactor;
  record.secondFactor = fSecondFactor;
  record.dimension = fDimension;
  // The record's terms are rebuilt from scratch, in list order, which is also marker order.
  record.terms.clear();
  for (int32_t i = 1; i <= TermCount(); ++i) record.terms.push_back({TermAt(i)->fFactor, TermAt(i)->fDimension});
}

void TExpression::SetRecord(const TExpressionRecord& record) {
  SetText(record.text);
  fFactor = record.factor;
  fSecondFactor = record.secondFactor;
  fDimension = record.dimension;
  fTerms->FreeAll();
  // The existing terms are replaced by the record's terms, in the record's order.
  for (const TExpressionRecordTerm& stored : record.terms) {
    auto term = std::make_unique<TExpressionTerm>();
    term->fFactor = stored.factor;
    term->fDimension = stored.dimension;
    fTerms->InsertLast(term.release());
  }
}
