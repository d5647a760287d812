#pragma once
// Splits Latin-1 script text into tokens. Names and keywords are one kind,
// compared in lower case; line ends (CR LF, LF or CR) and ':' end
// statements; "_" after a blank joins the next line; "'" and "Rem" start
// comments.
#include <cstdint>
#include <string>
#include <vector>

#include "basic_program.h"
#include "basic_value.h"

namespace basic {

// A compile error: where, and what.
struct CompileError {
  int32_t line, column;
  std::string message;
};

enum class Tok : uint8_t { Name, Number, String, Punct, EndOfLine, EndOfText };

struct Token {
  Tok kind;
  std::string text;  // Name: lower case; Punct: the operator; String: the contents
  std::string spelled;  // Name: as written
  char suffix = 0;      // type suffix of a name or a number: % & ! # $
  Value number;
  int32_t line = 1, column = 1;
  bool atLineStart = false;  // first token of a line
};

inline constexpr size_t kMaxSourceBytes = size_t{1} << 20;

// The tokens of the text, ending with EndOfText; raises CompileError.
std::vector<Token> Tokenize(const std::string& text);

}  // namespace basic
