/*
 * Turns script text into a token vector in one forward pass. run looks at each character and hands
 * off to name, number, radixNumber, string or punct; each of these advances pos_ and fills a Token
 * whose line, column and line-start flag run set beforehand. endLine and continuation keep line_
 * and lineBegin_ in step, so columns count from 1 at each line start even across joined lines. No
 * EndOfLine is emitted twice in a row or before the first token, and the vector always ends with
 * one EndOfText. Errors throw CompileError at the current position.
 */
#include "basic_lexer.h"

#include <cmath>
#include <cstdlib>

namespace basic {
namespace {

bool IsLetter(unsigned char c) {
  // Bytes from 0xC0 upward, except 0xD7 and 0xF7, count as letters alongside ASCII ones.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Type suffix characters; names accept all five, numbers all but '$'.
bool IsSuffix(char c) { return c == '%' || c == '&' || c == '!' || c == '#' || c == '$'; }

class Lexer {
 public:
  explicit Lexer(const std::string& text) : src_(text) {}

  std::vector<Token> run() {
    if (src_.size() > kMaxSourceBytes) fail("the script is longer than 1 MiB");
    // Marks the first token after a line end, which the parser uses to recognise labels.
    bool lineStart = true;
    while (pos_ < src_.size()) {
      unsigned char c = src_[pos_];
      if (c == ' ' || c == '\t') { ++pos_; continue; }
      // endLine consumes the line end itself, so the loop must not advance pos_ here.
      if (c == '\r' || c == '\n') { endLine(); lineStart = true; continue; }
      if (c == '\'') { skipComment(); continue; }
      // When continuation declines, the '_' falls through to punct, which rejects it as an
      // unexpected character.
      if (c == '_' && continuation()) continue;
      Token t;
      t.line = line_;
      // The column is the 1-based offset from the start of the current physical line.
      t.column = int32_t(pos_ - lineBegin_) + 1;
      t.atLineStart = lineStart;
      lineStart = false;
      if (IsLetter(c)) name(t);
      else if (IsDigit(c) || (c == '.' && pos_ + 1 < src_.size() && IsDigit(src_[pos_ + 1]))) number(t);
      else if (c == '&' && radixNumber(t)) {}
      else if (c == '"') string(t);
      else punct(t);
      // "Rem" is a comment only where a statement starts; elsewhere it stays an ordinary name. The
      // Rem token is dropped along with the rest of its line.
      if (t.kind == Tok::Name && t.text == "rem" && startsStatement()) { skipComment(); continue; }
      out_.push_back(std::move(t));
    }
    // Gives a last line that has no line end its EndOfLine; endLine adds none if the output is
    // empty or already ends with one.
    endLine();
    Token end;
    end.kind = Tok::EndOfText;
    end.line = line_;
    out_.push_back(end);
    return std::move(out_);
  }

 private:
  [[noreturn]] void fail(const std::string& message) {
    // The position reported is where scanning stopped, which may lie after the start of the
    // offending token.
    throw CompileError{line_, int32_t(pos_ - lineBegin_) + 1, message};
  }

  bool startsStatement() const {
    // True at the start of the text, after a line end, or after a ':' separator.
    return out_.empty() || out_.back().kind == Tok::EndOfLine ||
           (out_.back().kind == Tok::Punct && out_.back().text == ":");
  }

  void endLine() {
    if (pos_ < src_.size()) {
      // CR LF counts as one line end; a lone CR or a lone LF also counts as one.
      if (src_[pos_] == '\r' && pos_ + 1 < src_.size() && src_[pos_ + 1] == '\n') ++pos_;
      ++pos_;
    }
    if (!out_.empty() && out_.back().kind != Tok::EndOfLine) {
      Token t;
      t.kind = Tok::EndOfLine;
      t.line = line_;
      out_.push_back(t);
    }
    ++line_;
    // Set after the line end is consumed, so the next line's first character gets column 1.
    lineBegin_ = pos_;
  }

  void skipComment() {
    while (pos_ < src_.size() && src_[pos_] != '\r' && src_[pos_] != '\n') ++pos_;
  }

  // "_" after a blank and before the line end joins the next line to this one.
  bool continuation() {
    // The '_' must follow a blank, or be the very first character of the text.
    if (pos_ > 0 && src_[pos_ - 1] != ' ' && src_[pos_ - 1] != '\t') return false;
    size_t p = pos_ + 1;
    while (p < src_.size() && (src_[p] == ' ' || src_[p] == '\t')) ++p;
    // Only blanks may follow the '_' on its line; reaching the end of the text also counts as a
    // line end.
    if (p < src_.size() && src_[p] != '\r' && src_[p] != '\n') return false;
    pos_ = p;
    if (pos_ < src_.size()) {
      if (src_[pos_] == '\r' && pos_ + 1 < src_.size() && src_[pos_ + 1] == '\n') ++pos_;
      ++pos_;
    }
    // No EndOfLine is emitted, but line_ still advances, so later tokens report their real line.
    ++line_;
    lineBegin_ = pos_;
    return true;
  }

  void name(Token& t) {
    size_t start = pos_;
    while (pos_ < src_.size() && (IsLetter(src_[pos_]) || IsDigit(src_[pos_]) || src_[pos_] == '_')) ++pos_;
    t.kind = Tok::Name;
    t.spelled = src_.substr(start, pos_ - start);
    // text is lower-cased for comparisons, while spelled keeps the original form for messages.
    t.text = Lower(t.spelled);
    // An '&' directly before h or o is left for a radix literal, so "n&H1F" lexes as the name n
    // followed by the literal &H1F.
    if (pos_ < src_.size() && IsSuffix(src_[pos_]) && !(src_[pos_] == '&' && hexAhead(pos_))) t.suffix = src_[pos_++];
  }

  bool hexAhead(size_t p) const {
    // Tests only the letter after p; radixNumber itself checks that a digit follows.
    return p + 1 < src_.size() && (src_[p + 1] == 'h' || src_[p + 1] == 'H' || src_[p + 1] == 'o' || src_[p + 1] == 'O');
  }

  void numberSuffix(Token& t) {
    if (pos_ < src_.size() && IsSuffix(src_[pos_]) && src_[pos_] != '$') t.suffix = src_[pos_++];
  }

  // A literal's type: the suffix's, else the narrowest of Integer, Long and Double.
  void setNumber(Token& t, double v, bool integral) {
    t.kind = Tok::Number;
    switch (t.suffix) {
      case '%':
        // The lexer never produces negative values, since '-' is scanned as punctuation. Example:
        // "40000%" fails here, while "40000" becomes a Long.
        if (!integral || v < -32768 || v > 32767) fail("the number does not fit in an Integer");
        t.number = Value::Integer(int32_t(v));
        return;
      case '&':
        if (!integral || v < -2147483648.0 || v > 2147483647.0) fail("the number does not fit in a Long");
        t.number = Value::Long(int32_t(v));
        return;
      case '!': t.number = Value::Single(float(v)); return;
      case '#': t.number = Value::Double(v); return;
    }
    // Example: "100" becomes an Integer, "70000" a Long, and "3000000000" a Double.
    if (integral && v <= 32767) t.number = Value::Integer(int32_t(v));
    else if (integral && v <= 2147483647.0) t.number = Value::Long(int32_t(v));
    else t.number = Value::Double(v);
  }

  void number(Token& t) {
    size_t start = pos_;
    bool integral = true;
    while (pos_ < src_.size() && IsDigit(src_[pos_])) ++pos_;
    if (pos_ < src_.size() && src_[pos_] == '.') {
      // A decimal point makes the literal non-integral even without fractional digits, so "2."
      // becomes a Double.
      integral = false;
      ++pos_;
      while (pos_ < src_.size() && IsDigit(src_[pos_])) ++pos_;
    }
    // 'D' marks an exponent just as 'E' does. The exponent is taken only when a digit follows
    // (after an optional sign); otherwise the letter is left for the next token, so "2e" is the
    // number 2 followed by the name e.
    if (pos_ < src_.size() && (src_[pos_] == 'e' || src_[pos_] == 'E' || src_[pos_] == 'd' || src_[pos_] == 'D')) {
      size_t p = pos_ + 1;
      if (p < src_.size() && (src_[p] == '+' || src_[p] == '-')) ++p;
      if (p < src_.size() && IsDigit(src_[p])) {
        integral = false;
        pos_ = p;
        while (pos_ < src_.size() && IsDigit(src_[pos_])) ++pos_;
      }
    }
    std::string digits = src_.substr(start, pos_ - start);
    for (char& ch : digits)
      if (ch == 'd' || ch == 'D') ch = 'E';
    double v = std::strtod(digits.c_str(), nullptr);
    // Overflow such as "1e999" makes strtod return infinity, and the literal is rejected.
    if (!std::isfinite(v)) fail("the number is too large");
    numberSuffix(t);
    setNumber(t, v, integral);
  }

  bool radixNumber(Token& t) {
    // Returns false with pos_ unchanged when no radix digit follows, so the caller treats '&' as
    // the concatenation operator.
    if (!hexAhead(pos_)) return false;
    bool hex = src_[pos_ + 1] == 'h' || src_[pos_ + 1] == 'H';
    size_t p = pos_ + 2, start = p;
    uint64_t v = 0;
    while (p < src_.size()) {
      char ch = src_[p];
      // (ch | 0x20) lower-cases ASCII letters; for octal, the digit >= 8 test below rejects 8 and
      // 9.
      int digit = IsDigit(ch) ? ch - '0' : (hex && ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'f')) ? (ch | 0x20) - 'a' + 10 : -1;
      if (digit < 0 || digit >= (hex ? 16 : 8)) break;
      v = v * (hex ? 16 : 8) + digit;
      // Checked after each digit, so v stays far below the uint64_t limit.
      if (v > 0xFFFFFFFFull) fail("the number is too large");
      ++p;
    }
    if (p == start) return false;
    pos_ = p;
    numberSuffix(t);
    t.kind = Tok::Number;
    // Example: &HFFFF fits in 16 bits and becomes Integer -1; &HFFFF& stays a Long with value
    // 65535; &HFFFFFFFF becomes Long -1.
    if (v <= 0xFFFF && t.suffix != '&') t.number = Value::Integer(int16_t(v));
    else t.number = Value::Long(int32_t(uint32_t(v)));
    return true;
  }

  void string(Token& t) {
    ++pos_;
    t.kind = Tok::String;
    for (;;) {
      if (pos_ >= src_.size() || src_[pos_] == '\r' || src_[pos_] == '\n') fail("the string has no closing quote");
      if (src_[pos_] == '"') {
        // A doubled quote stands for one quote; there are no other escapes, and a string cannot
        // span lines.
        if (pos_ + 1 < src_.size() && src_[pos_ + 1] == '"') { t.text += '"'; pos_ += 2; continue; }
        ++pos_;
        return;
      }
      t.text += src_[pos_++];
    }
  }

  void punct(Token& t) {
    // Two-character operators are tried first, so "<=" is not split into "<" and "=".
    static const char* const two[] = {"<=", ">=", "<>"};
    t.kind = Tok::Punct;
    for (const char* op : two)
      if (src_.compare(pos_, 2, op) == 0) {
        t.text = op;
        pos_ += 2;
        return;
      }
    char c = src_[pos_];
    if (std::string("+-*/\\^&=<>(),.:;#").find(c) == std::string::npos) fail(std::string("unexpected character"));
    t.text = std::string(1, c);
    ++pos_;
  }

  // Only a reference to the text is held, so the text must outlive the Lexer; Tokenize builds and
  // runs one in a single expression.
  const std::string& src_;
  size_t pos_ = 0, lineBegin_ = 0;
  int32_t line_ = 1;
  std::vector<Token> out_;
};

}  // namespace

std::vector<Token> Tokenize(const std::string& text) { return Lexer(text).run(); }

}  // namespace basic
