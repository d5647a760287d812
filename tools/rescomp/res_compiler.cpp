/*
 * Compiles resource source text into platform::ResourceEntry records. A Lexer first turns a whole
 * file into tokens that carry their line numbers, and a Parser then walks those tokens one
 * statement at a time. The Parser encodes each resource's data big-endian, except for the
 * little-endian field kinds, and appends every file it includes to the compiler's input list.
 * ResCompiler gathers entries across all compiled files, rejects a second resource with the same
 * type and the same number or case-insensitive name, and hands the entries out in sorted order.
 * Every error is thrown as a CompileError that names the file and line.
 */
#include "res_compiler.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace rescomp {
namespace {

using platform::ResourceEntry;
using Bytes = std::vector<uint8_t>;

// Char is a single-quoted text, and Open and Close are the braces.
enum class Tok { End, Word, Number, String, Char, Open, Close };

// For a whole number, both number and real are set; isReal marks a token that was written with a
// point or an exponent.
struct Token {
  Tok kind = Tok::End;
  std::string text;   // words, strings (unescaped), four-character codes
  int64_t number = 0;
  double real = 0;
  bool isReal = false;
  int line = 0;
};

// s_ is a reference, so the text must outlive the Lexer. The Parser keeps the Lexer only to report
// errors with the file name.
class Lexer {
 public:
  Lexer(const std::string& text, std::string file) : s_(text), file_(std::move(file)) {}

  // The list always ends with exactly one End token. The Parser relies on this to peek without
  // running past the end.
  std::vector<Token> Tokens() {
    std::vector<Token> out;
    for (;;) {
      Token t = Next();
      out.push_back(t);
      if (t.kind == Tok::End) return out;
    }
  }

  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw CompileError(file_ + ":" + std::to_string(line) + ": " + what);
  }

 private:
  // A leading '-' or '+' starts a number, so a word can only start with a letter or an underscore.
  // Any other character is an error.
  Token Next() {
    SkipBlank();
    Token t;
    t.line = line_;
    if (i_ >= s_.size()) return t;
    char c = s_[i_];
    if (c == '{' || c == '}') {
      ++i_;
      t.kind = c == '{' ? Tok::Open : Tok::Close;
    } else if (c == '"' || c == '\'') {
      t.kind = c == '"' ? Tok::String : Tok::Char;
      t.text = Quoted(c);
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+') {
      NumberToken(t);
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      t.kind = Tok::Word;
      while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
        t.text += s_[i_++];
    } else {
      Fail(line_, std::string("unexpected character '") + c + "'");
    }
    return t;
  }

  // Semicolons and commas count as blanks, so "1, 2; 3" reads the same as "1 2 3". A '#' comment
  // stops before its newline, and the newline is counted on the next pass.
  void SkipBlank() {
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c == '\n') ++line_;
      if (c == '#') {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      } else if (std::isspace(static_cast<unsigned char>(c)) || c == ';' || c == ',') {
        ++i_;
      } else {
        return;
      }
    }
  }

  // Takes a sign, then letters, digits and points, with a sign allowed only right after e or E.
  // Text containing "0x" is an integer, so "0x1E" is 30 and not a real. Other text containing '.',
  // 'e' or 'E' is a real, so "1e5" gives 100000. stoll with base 0 reads "010" as octal 8 and
  // "-0x10" as -16.
  void NumberToken(Token& t) {
    size_t start = i_;
    if (s_[i_] == '-' || s_[i_] == '+') ++i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' ||
                              ((s_[i_] == '-' || s_[i_] == '+') && (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E'))))
      ++i_;
    std::string text = s_.substr(start, i_ - start);
    t.kind = Tok::Number;
    t.text = text;
    bool hex = text.find("0x") != std::string::npos || text.find("0X") != std::string::npos;
    try {
      size_t used = 0;
      if (!hex && text.find_first_of(".eE") != std::string::npos) {
        t.real = std::stod(text, &used);
        t.isReal = true;
      } else {
        t.number = std::stoll(text, &used, 0);
        t.real = static_cast<double>(t.number);
      }
      // Leftover characters such as "12ab", and values out of range, both end up as "bad number".
      if (used != text.size()) throw std::invalid_argument(text);
    } catch (const std::exception&) {
      Fail(line_, "bad number '" + text + "'");
    }
  }

  // Text may not cross a line. The same rules serve double and single quotes; only the fourcc kind
  // checks a length afterwards. "\0" puts a real NUL byte into the text.
  std::string Quoted(char quote) {
    int startLine = line_;
    ++i_;
    std::string out;
    for (;;) {
      if (i_ >= s_.size() || s_[i_] == '\n') Fail(startLine, "unterminated text");
      char c = s_[i_++];
      if (c == quote) return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) Fail(startLine, "unterminated text");
      char e = s_[i_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case '0': out += '\0'; break;
        case '\\': case '"': case '\'': out += e; break;
        case 'x': {
          if (i_ + 2 > s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_])) ||
              !std::isxdigit(static_cast<unsigned char>(s_[i_ + 1])))
            Fail(line_, "\\x needs two hexadecimal digits");
          // For example, "\x41" adds the byte 0x41, 'A'.
          out += static_cast<char>(std::stoi(s_.substr(i_, 2), nullptr, 16));
          i_ += 2;
          break;
        }
        default: Fail(line_, std::string("unknown escape \\") + e);
      }
    }
  }

  const std::string& s_;
  std::string file_;
  size_t i_ = 0;
  int line_ = 1;
};

// Writes the low width bytes of v, most significant first, and drops any higher bits. For example,
// 0x1234 at width 2 gives 12 34, and -1 cast to 64 bits gives FF FF.
void PutBE(Bytes& out, uint64_t v, int width) {
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The 16-bit length comes first, then the bytes, with no terminator.
void PutText16(Bytes& out, const std::string& s) {
  PutBE(out, s.size(), 2);
  out.insert(out.end(), s.begin(), s.end());
}

// Windows virtual-key codes of the named keys an accelerator may use.
const std::map<std::string, int>& KeyNames() {
  // Built once, on first use, and shared by every Parser.
  static const std::map<std::string, int> names = {
      {"BACKSPACE", 0x08}, {"TAB", 0x09}, {"RETURN", 0x0D}, {"ENTER", 0x0D}, {"ESCAPE", 0x1B},
      {"ESC", 0x1B}, {"SPACE", 0x20}, {"PAGEUP", 0x21}, {"PAGEDOWN", 0x22}, {"END", 0x23},
      {"HOME", 0x24}, {"LEFT", 0x25}, {"UP", 0x26}, {"RIGHT", 0x27}, {"DOWN", 0x28},
      {"INSERT", 0x2D}, {"INS", 0x2D}, {"DELETE", 0x2E}, {"DEL", 0x2E}, {"ADD", 0x6B},
      {"SUBTRACT", 0x6D}, {"MULTIPLY", 0x6A}, {"DIVIDE", 0x6F}, {"PERIOD", 0xBE}};
  return names;
}

// Consumes one file's tokens and collects each resource with the line of its id. inputs_ is the
// compiler's own list, so files included while parsing land there directly.
class Parser {
 public:
  Parser(std::vector<Token> tokens, const Lexer& lexer, std::filesystem::path path,
         std::vector<std::filesystem::path>& inputs)
      : t_(std::move(tokens)), lexer_(lexer), path_(std::move(path)), inputs_(inputs) {}

  std::vector<std::pair<ResourceEntry, int>> Parse() {
    while (Peek().kind != Tok::End) Statement();
    return std::move(out_);
  }

 private:
  const Token& Peek() const { return t_[i_]; }
  // Take never moves past the last token, which is End, so reading at the end keeps returning End.
  Token Take() { return t_[i_ == t_.size() - 1 ? i_ : i_++]; }
  // Errors carry the line of the token that is about to be read.
  [[noreturn]] void Fail(const std::string& what) const { lexer_.Fail(Peek().line, what); }

  // The word is consumed only when it matches.
  bool TakeWord(const char* w) {
    if (Peek().kind == Tok::Word && Peek().text == w) {
      ++i_;
      return true;
    }
    return false;
  }
  void Expect(Tok kind, const char* what) {
    if (Peek().kind != kind) Fail(std::string("expected ") + what);
    ++i_;
  }
  std::string Word() {
    if (Peek().kind != Tok::Word) Fail("expected a keyword");
    return Take().text;
  }
  std::string String() {
    if (Peek().kind != Tok::String) Fail("expected a quoted text");
    return Take().text;
  }
  // Rejects reals, even "1.0". Both bounds are inclusive.
  int64_t Integer(int64_t lo, int64_t hi) {
    const Token& t = Peek();
    if (t.kind != Tok::Number || t.isReal) Fail("expected a whole number");
    if (t.number < lo || t.number > hi)
      Fail("number " + t.text + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return Take().number;
  }

  // The number, name and line come from the most recent Id() call, so each statement must call Id
  // before Emit.
  void Emit(uint32_t typeNumber, std::string typeName, Bytes data) {
    ResourceEntry e;
    e.typeNumber = typeNumber;
    e.typeName = std::move(typeName);
    e.data = std::move(data);
    e.number = pendingNumber_;
    e.name = pendingName_;
    out_.push_back({std::move(e), idLine_});
  }

  // A resource is named by a number (0..65535, a string's id 0..2^31-1) or a quoted name.
  void Id(uint32_t maxNumber = platform::kMaxResourceNumber) {
    // The id's line is later used to place a duplicate-resource error.
    idLine_ = Peek().line;
    pendingName_.clear();
    pendingNumber_ = 0;
    if (Peek().kind == Tok::String) {
      pendingName_ = Take().text;
      if (pendingName_.empty() || pendingName_.size() > platform::kMaxResourceNameLength)
        Fail("a resource name has 1 to 255 characters");
    } else {
      pendingNumber_ = static_cast<uint32_t>(Integer(0, maxNumber));
    }
  }

  void Statement() {
    std::string kind = Word();
    // A string's text is stored as raw bytes, with no length and no terminator.
    if (kind == "string") {
      Id(platform::kMaxStringNumber);
      Emit(platform::RT_STRING, "", ToBytes(String()));
    } else if (kind == "stringtable") {
      Expect(Tok::Open, "'{'");
      while (Peek().kind != Tok::Close) {
        Id(platform::kMaxStringNumber);
        Emit(platform::RT_STRING, "", ToBytes(String()));
      }
      Expect(Tok::Close, "'}'");
    } else if (kind == "resource") {
      Resource();
    } else if (kind == "bitmap" || kind == "icon") {
      Id();
      Emit(kind == "bitmap" ? platform::RT_BITMAP : platform::RT_ICON, "", Image());
    } else if (kind == "cursor") {
      Cursor();
    } else if (kind == "menu") {
      Id();
      Bytes data;
      MenuItems(data);
      Emit(platform::RT_MENU, "", std::move(data));
    } else if (kind == "accelerators") {
      Accelerators();
    } else if (kind == "toolbar") {
      Toolbar();
    } else if (kind == "dialog") {
      Dialog();
    } else {
      // t_[i_ - 1] is the keyword that Word() has just taken, so the error points at it.
      lexer_.Fail(t_[i_ - 1].line, "unknown statement '" + kind + "'");
    }
  }

  static Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

  // A numeric type leaves typeName empty; a named type, given as a word or as quoted text, leaves
  // typeNumber at 0.
  void Resource() {
    std::string typeName;
    uint32_t typeNumber = 0;
    if (Peek().kind == Tok::Number) {
      typeNumber = static_cast<uint32_t>(Integer(1, 0xFFFF));
    } else if (Peek().kind == Tok::Char || Peek().kind == Tok::String || Peek().kind == Tok::Word) {
      typeName = Take().text;
      if (typeName.empty() || typeName.size() > platform::kMaxResourceNameLength)
        Fail("a resource type has 1 to 255 characters");
    } else {
      Fail("expected a resource type");
    }
    Id();
    Expect(Tok::Open, "'{'");
    Bytes data;
    while (Peek().kind != Tok::Close) Field(data);
    Expect(Tok::Close, "'}'");
    Emit(typeNumber, typeName, std::move(data));
  }

  // One structured field: a kind followed by its values.
  void Field(Bytes& out) {
    std::string kind = Word();
    if (kind == "list16" || kind == "list32") {
      std::string element = Word();
      Expect(Tok::Open, "'{'");
      Bytes items;
      int64_t count = 0;
      while (Peek().kind != Tok::Close) {
        Value(element, items);
        ++count;
      }
      Expect(Tok::Close, "'}'");
      int width = kind == "list16" ? 2 : 4;
      if (width == 2 && count > 0xFFFF) Fail("too many items for list16");
      PutBE(out, static_cast<uint64_t>(count), width);
      out.insert(out.end(), items.begin(), items.end());
      return;
    }
    if (!IsValueKind(kind)) lexer_.Fail(t_[i_ - 1].line, "unknown field kind '" + kind + "'");
    do Value(kind, out);
    while (Peek().kind == Tok::Number || Peek().kind == Tok::String || Peek().kind == Tok::Char);
  }

  // The kind is checked before any value is read, so a misspelt kind is reported on its own line.
  static bool IsValueKind(const std::string& k) {
    static const char* kinds[] = {"int8", "int16", "int32", "uint8", "uint16", "uint32", "le16", "le32", "int16le",
                                  "uint16le", "int32le", "uint32le", "fourcc", "float",
                                  "double", "pstring", "cstring", "chars", "text16", "hex", "file"};
    return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* x) { return k == x; });
  }

  void Value(const std::string& kind, Bytes& out) {
    struct IntKind { const char* name; int width; int64_t lo, hi; };
    // The ranges admit both the signed and the unsigned spelling of the same bits: int8 takes
    // -128..255, and -1 and 255 both become FF.
    static const IntKind ints[] = {
        {"int8", 1, -128, 255},          {"uint8", 1, 0, 255},
        {"int16", 2, -32768, 65535},     {"uint16", 2, 0, 65535},
        {"int32", 4, INT32_MIN, UINT32_MAX}, {"uint32", 4, 0, UINT32_MAX}};
    for (const IntKind& k : ints)
      if (kind == k.name) return PutBE(out, static_cast<uint64_t>(Integer(k.lo, k.hi)), k.width);
    // Little-endian integers, for tables the program reads in its own byte order.
    static const IntKind littleEndian[] = {{"le16", 2, -32768, 65535},         {"le32", 4, INT32_MIN, UINT32_MAX},
                                           {"int16le", 2, -32768, 32767},      {"uint16le", 2, 0, 65535},
                                           {"int32le", 4, INT32_MIN, INT32_MAX}, {"uint32le", 4, 0, UINT32_MAX}};
    // The least significant byte is written first. The int16le and int32le kinds keep to the
    // strict signed range, unlike le16 and le32.
    for (const IntKind& k : littleEndian) {
      if (kind != k.name) continue;
      const uint64_t v = static_cast<uint64_t>(Integer(k.lo, k.hi));
      for (int b = 0; b < k.width; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
      return;
    }
    // Whole numbers are accepted through their real value. A float is narrowed before its bits are
    // written, so 1.0 as a float gives 3F 80 00 00.
    if (kind == "float" || kind == "double") {
      if (Peek().kind != Tok::Number) Fail("expected a number");
      double v = Take().real;
      if (kind == "float")
        PutBE(out, std::bit_cast<uint32_t>(static_cast<float>(v)), 4);
      else
        PutBE(out, std::bit_cast<uint64_t>(v), 8);
    } else if (kind == "fourcc") {
      if (Peek().kind != Tok::Char && Peek().kind != Tok::String) Fail("expected a four-character code");
      std::string code = Take().text;
      if (code.size() != 4) Fail("a four-character code has four characters");
      out.insert(out.end(), code.begin(), code.end());
    } else if (kind == "pstring") {
      std::string s = String();
      // A length byte comes before the bytes, so "hi" gives 02 68 69.
      if (s.size() > 255) Fail("a pstring holds at most 255 bytes");
      out.push_back(static_cast<uint8_t>(s.size()));
      out.insert(out.end(), s.begin(), s.end());
    } else if (kind == "cstring" || kind == "chars") {
      std::string s = String();
      out.insert(out.end(), s.begin(), s.end());
      if (kind == "cstring") out.push_back(0);
    } else if (kind == "text16") {
      PutText16(out, String());
    } else if (kind == "hex") {
      // Blanks inside the text are ignored, so "0A ff" gives 0A FF. An odd count of digits, or any
      // non-digit, fails.
      std::string s = String();
      std::string digits;
      for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
      if (digits.size() % 2 || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
          }))
        lexer_.Fail(t_[i_ - 1].line, "hex needs pairs of hexadecimal digits");
      for (size_t k = 0; k < digits.size(); k += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(k, 2), nullptr, 16)));
    } else if (kind == "file") {
      Bytes b = ReadInclude(String());
      out.insert(out.end(), b.begin(), b.end());
    } else {
      Fail("unknown field kind '" + kind + "'");
    }
  }

  // The name is resolved against the source file's directory. Each file that is read is recorded
  // as an input for the depfile.
  Bytes ReadInclude(const std::string& name) {
    std::filesystem::path p = path_.parent_path() / name;
    std::ifstream in(p, std::ios::binary);
    if (!in) lexer_.Fail(t_[i_ - 1].line, "cannot read '" + p.string() + "'");
    inputs_.push_back(p);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // An image: `file "name"` (PNG or BMP bytes as they are), or rows of pixels
  // in braces, compiled to "KNPX", 16-bit width and height, then RGBA bytes.
  Bytes Image() {
    if (TakeWord("file")) return ReadInclude(String());
    Expect(Tok::Open, "'{' or file");
    // Pixels are RGBA with alpha in the low byte: '#' is opaque black, '.' is opaque white, and
    // '_' is all zero. A row is checked only against the colours defined before it.
    std::map<char, uint32_t> colours = {{'#', 0x000000FF}, {'.', 0xFFFFFFFF}, {'_', 0}};
    std::vector<std::string> rows;
    while (Peek().kind != Tok::Close) {
      if (TakeWord("colour")) {
        std::string c = String();
        if (c.size() != 1) Fail("a colour is named by one character");
        // A 24-bit RGB value gets alpha FF, so 0xFF0000 becomes 0xFF0000FF.
        colours[c[0]] = (static_cast<uint32_t>(Integer(0, 0xFFFFFF)) << 8) | 0xFF;
      } else if (TakeWord("row")) {
        rows.push_back(String());
        for (char c : rows.back())
          if (!colours.count(c)) lexer_.Fail(t_[i_ - 1].line, std::string("no colour named '") + c + "'");
      } else {
        Fail("expected row or colour");
      }
    }
    Expect(Tok::Close, "'}'");
    if (rows.empty() || rows[0].empty()) Fail("an image needs at least one row of pixels");
    for (const std::string& r : rows)
      if (r.size() != rows[0].size()) Fail("every row of an image has the same width");
    if (rows.size() > 0xFFFF || rows[0].size() > 0xFFFF) Fail("image too large");
    // For example, two rows "#." give KNPX 00 02 00 02, followed by 16 pixel bytes.
    Bytes out = {'K', 'N', 'P', 'X'};
    PutBE(out, rows[0].size(), 2);
    PutBE(out, rows.size(), 2);
    for (const std::string& r : rows)
      for (char c : r) PutBE(out, colours[c], 4);
    return out;
  }

  // The two 16-bit hotspot values come first, then the image bytes, whether compiled from pixels
  // or read from a file.
  void Cursor() {
    Id();
    if (!TakeWord("hotspot")) Fail("expected hotspot x y");
    Bytes out;
    PutBE(out, static_cast<uint64_t>(Integer(0, 0xFFFF)), 2);
    PutBE(out, static_cast<uint64_t>(Integer(0, 0xFFFF)), 2);
    Bytes image = Image();
    out.insert(out.end(), image.begin(), image.end());
    Emit(platform::RT_CURSOR, "", std::move(out));
  }

  // A list of menu items: u16 count, then per item u16 flags, u16 command,
  // the text (u16 length + bytes) and, for a popup, its own list.
  void MenuItems(Bytes& out) {
    Expect(Tok::Open, "'{'");
    Bytes items;
    int count = 0;
    while (Peek().kind != Tok::Close) {
      ++count;
      if (TakeWord("separator")) {
        PutBE(items, 0x800, 2);
        PutBE(items, 0, 2);
        PutText16(items, "");
      } else if (TakeWord("popup")) {
        std::string text = String();
        uint16_t flags = 0x10 | ItemFlags();
        PutBE(items, flags, 2);
        PutBE(items, 0, 2);
        PutText16(items, text);
        MenuItems(items);
      } else if (TakeWord("item")) {
        std::string text = String();
        // The command takes -32768..65535, and the uint16_t cast turns -1 into FFFF.
        auto command = static_cast<uint16_t>(Integer(-32768, 65535));
        PutBE(items, ItemFlags(), 2);
        PutBE(items, command, 2);
        PutText16(items, text);
      } else {
        Fail("expected item, popup or separator");
      }
    }
    Expect(Tok::Close, "'}'");
    PutBE(out, static_cast<uint64_t>(count), 2);
    out.insert(out.end(), items.begin(), items.end());
  }

  // Flag words may come in any order and may repeat: grayed adds 0x1 and checked adds 0x8.
  uint16_t ItemFlags() {
    uint16_t flags = 0;
    for (;;) {
      if (TakeWord("grayed")) flags |= 0x1;
      else if (TakeWord("checked")) flags |= 0x8;
      else return flags;
    }
  }

  // Each entry is six bytes: the flags, the key and the command, each 16 bits.
  void Accelerators() {
    Id();
    Expect(Tok::Open, "'{'");
    Bytes items;
    int count = 0;
    while (Peek().kind != Tok::Close) {
      if (!TakeWord("key")) Fail("expected key \"Ctrl+X\" command");
      auto [flags, key] = KeyCombination(String());
      PutBE(items, flags, 2);
      PutBE(items, key, 2);
      PutBE(items, static_cast<uint64_t>(Integer(-32768, 65535)) & 0xFFFF, 2);
      ++count;
    }
    Expect(Tok::Close, "'}'");
    Bytes out;
    PutBE(out, static_cast<uint64_t>(count), 2);
    out.insert(out.end(), items.begin(), items.end());
    Emit(platform::RT_ACCELERATOR, "", std::move(out));
  }

  // "Ctrl+Shift+F5" -> (FVIRTKEY | FCONTROL | FSHIFT, VK_F5).
  std::pair<uint16_t, uint16_t> KeyCombination(const std::string& text) {
    // 0x1 is always set. The search for '+' starts at 1, so a segment that begins with '+' is
    // never split there. "Ctrl+Shift+F5" gives flags 0xD and key 0x74.
    uint16_t flags = 0x1;
    std::string rest = text;
    for (;;) {
      size_t plus = rest.find('+', 1);
      if (plus == std::string::npos) break;
      std::string mod = Upper(rest.substr(0, plus));
      if (mod == "CTRL") flags |= 0x8;
      else if (mod == "SHIFT") flags |= 0x4;
      else if (mod == "ALT") flags |= 0x10;
      else lexer_.Fail(t_[i_ - 1].line, "unknown key modifier '" + mod + "'");
      rest = rest.substr(plus + 1);
    }
    std::string key = Upper(rest);
    // A single letter or digit is its upper-case character code, so "ctrl+a" gives 0x41.
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) return {flags, key[0]};
    // F1 to F24 map to 0x70 to 0x87. "F25" falls through to the named keys and fails there.
    if (key.size() >= 2 && key[0] == 'F' && std::all_of(key.begin() + 1, key.end(), ::isdigit)) {
      int n = std::stoi(key.substr(1));
      if (n >= 1 && n <= 24) return {flags, static_cast<uint16_t>(0x6F + n)};
    }
    auto named = KeyNames().find(key);
    // The error shows the key as it was written, not in upper case.
    if (named == KeyNames().end()) lexer_.Fail(t_[i_ - 1].line, "unknown key '" + rest + "'");
    return {flags, static_cast<uint16_t>(named->second)};
  }

  static std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }

  // u16 version 1, u16 button width, u16 button height, u16 count, commands (0: separator).
  void Toolbar() {
    // A separator is written as 0 and a button id is 1..65535, so the two never collide.
    Id();
    if (!TakeWord("size")) Fail("expected size width height");
    Bytes out;
    PutBE(out, 1, 2);
    PutBE(out, static_cast<uint64_t>(Integer(1, 0xFFFF)), 2);
    PutBE(out, static_cast<uint64_t>(Integer(1, 0xFFFF)), 2);
    Expect(Tok::Open, "'{'");
    Bytes buttons;
    int count = 0;
    while (Peek().kind != Tok::Close) {
      if (TakeWord("separator")) PutBE(buttons, 0, 2);
      else if (TakeWord("button")) PutBE(buttons, static_cast<uint64_t>(Integer(1, 0xFFFF)), 2);
      else Fail("expected button or separator");
      ++count;
    }
    Expect(Tok::Close, "'}'");
    PutBE(out, static_cast<uint64_t>(count), 2);
    out.insert(out.end(), buttons.begin(), buttons.end());
    Emit(platform::RT_TOOLBAR, "", std::move(out));
  }

  // Four signed 16-bit values are written in two's complement, so -1 becomes FF FF.
  void Rect16(Bytes& out) {
    for (int k = 0; k < 4; ++k) PutBE(out, static_cast<uint64_t>(Integer(-32768, 32767)) & 0xFFFF, 2);
  }

  // u32 style, i16 x y cx cy, u16 font size, font name, caption, u16 count,
  // then per control: class, text, u16 id, u32 style, i16 x y cx cy.
  void Dialog() {
    // The settings may come in any order and may repeat, with the last one winning; controls
    // accumulate. The defaults are an all-zero rect, font size 8, "MS Sans Serif", an empty
    // caption and style 0.
    Id();
    Expect(Tok::Open, "'{'");
    uint32_t style = 0;
    Bytes rect(8, 0), controls;
    std::string caption, font = "MS Sans Serif";
    uint16_t fontSize = 8;
    int count = 0;
    while (Peek().kind != Tok::Close) {
      if (TakeWord("caption")) {
        caption = String();
      } else if (TakeWord("style")) {
        style = static_cast<uint32_t>(Integer(0, UINT32_MAX));
      } else if (TakeWord("rect")) {
        // Rect16 appends, so the eight default zeros are dropped first; without the clear, the
        // rect would be 16 bytes.
        rect.clear();
        Rect16(rect);
      } else if (TakeWord("font")) {
        fontSize = static_cast<uint16_t>(Integer(1, 0xFFFF));
        font = String();
      } else if (TakeWord("control")) {
        // A control's class may be a bare word or quoted text. Its style is optional and defaults
        // to 0.
        std::string cls = Peek().kind == Tok::Word ? Word() : String();
        PutText16(controls, cls);
        PutText16(controls, String());
        PutBE(controls, static_cast<uint64_t>(Integer(-32768, 65535)) & 0xFFFF, 2);
        uint32_t controlStyle = 0;
        if (TakeWord("style")) controlStyle = static_cast<uint32_t>(Integer(0, UINT32_MAX));
        PutBE(controls, controlStyle, 4);
        Rect16(controls);
        ++count;
      } else {
        Fail("expected caption, style, rect, font or control");
      }
    }
    Expect(Tok::Close, "'}'");
    Bytes out;
    PutBE(out, style, 4);
    out.insert(out.end(), rect.begin(), rect.end());
    PutBE(out, fontSize, 2);
    PutText16(out, font);
    PutText16(out, caption);
    PutBE(out, static_cast<uint64_t>(count), 2);
    out.insert(out.end(), controls.begin(), controls.end());
    Emit(platform::RT_DIALOG, "", std::move(out));
  }

  // The tokens are owned here. lexer_ and inputs_ are references and must outlive the Parser.
  std::vector<Token> t_;
  size_t i_ = 0;
  const Lexer& lexer_;
  std::filesystem::path path_;
  std::vector<std::filesystem::path>& inputs_;
  std::vector<std::pair<ResourceEntry, int>> out_;
  uint32_t pendingNumber_ = 0;
  std::string pendingName_;
  int idLine_ = 0;
};

// The key is made of the type number, the type name, and then either the decimal number or a quote
// followed by the upper-cased name. Names therefore clash regardless of case, and a name "5" never
// clashes with the number 5. For example, type 0, "PNG", name "Logo" gives 0/PNG/"LOGO.
std::string Key(const ResourceEntry& e) {
  std::string name = e.name;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::ostringstream k;
  k << e.typeNumber << '/' << e.typeName << '/' << (name.empty() ? std::to_string(e.number) : "\"" + name);
  return k.str();
}

}  // namespace

// The whole file is tokenized and parsed before any entry is added, so a syntax error leaves
// entries_ unchanged. Each entry is then placed by file and line.
void ResCompiler::CompileText(const std::string& text, const std::filesystem::path& path) {
  Lexer lexer(text, path.string());
  Parser parser(lexer.Tokens(), lexer, path, inputs_);
  for (auto& [entry, line] : parser.Parse()) Add(std::move(entry), path.string() + ":" + std::to_string(line));
}

// The source is recorded before compiling, so the depfile lists it ahead of the files it includes.
void ResCompiler::CompileFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CompileError("cannot read '" + path.string() + "'");
  inputs_.push_back(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CompileText(text, path);
}

// entries_ spans every compiled file, so a duplicate is caught across files too. The check scans
// the whole list for each new entry.
void ResCompiler::Add(ResourceEntry entry, const std::string& where) {
  for (const ResourceEntry& e : entries_)
    if (Key(e) == Key(entry)) throw CompileError(where + ": resource defined twice");
  entries_.push_back(std::move(entry));
}

// Returns a sorted copy by type number, type name, name and number. Names sort case-sensitively
// here, although duplicates were found without regard to case.
std::vector<platform::ResourceEntry> ResCompiler::Entries() const {
  std::vector<ResourceEntry> sorted = entries_;
  std::sort(sorted.begin(), sorted.end(), [](const ResourceEntry& a, const ResourceEntry& b) {
    return std::tie(a.typeNumber, a.typeName, a.name, a.number) <
           std::tie(b.typeNumber, b.typeName, b.name, b.number);
  });
  return sorted;
}

}  // namespace rescomp
