// kn-dump FILE: prints a tagged stream's header, then per object its number,
// its type codes and each record's tag and length. The form (native,
// big-endian or text) is told by the first bytes. A malformed stream gives
// the reader's error and exit status 1.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>

#include "Handle.h"
#include "TBigEndianObjectReader.h"
#include "THandleStream.h"
#include "TTextObjectReader.h"
#include "TaggedFormat.h"
#include "ZNException.h"

namespace {

std::string CodeText(uint32_t code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[static_cast<size_t>(i)] = static_cast<char>(code >> (8 * i));
  return text;
}

// Walks the stream with the reader's own item operations, skipping every
// record by its length.
template <class Reader>
class TDumpReader : public Reader {
public:
  void Dump(std::FILE* out) {
    this->fStream->SetPosition(0);
    this->fStreamLength = this->fStream->GetLength();
    this->ReadHeader();
    std::fprintf(out, "version %d, %s, %s, %d-bit numbers\n", this->GetVersion(),
                 this->fLengths ? "records with lengths" : "records without lengths",
                 this->fFullMode ? "full mode" : "plain mode", this->fNumberFormat);
    this->fCurrentTag = kEndTag;
    while (!this->AtEnd()) {
      const int32_t number = this->ReadShort();
      if (this->fFullMode && number == kEndTag) break;
      std::fprintf(out, "object %d", number);
      if (this->fFullMode)
        for (uint32_t code = ReadCode(); code != kBlankCode; code = ReadCode())
          std::fprintf(out, " '%s'", CodeText(code).c_str());
      std::fprintf(out, "\n");
      for (this->ReadTagHead(); this->fCurrentTag != kEndTag; this->ReadTagHead()) {
        const int32_t length = this->ReadRecordLength();
        std::fprintf(out, "  tag %d length %d\n", this->fCurrentTag, length);
        this->SkipRecord(length);
      }
    }
  }

private:
  // Codes as the stream holds them (the big-endian reader reverses them).
  uint32_t ReadCode() {
    if constexpr (std::is_same_v<Reader, TTextObjectReader>) {
      return this->ReadFourCharCode();
    } else {
      uint32_t code = 0;
      this->ReadBytes(4, &code);
      return code;
    }
  }
};

template <class Reader, class Start>
int DumpWith(Handle bytes, int16_t evenStream, Start start) {
  auto* reader = new TDumpReader<Reader>;
  int status = 0;
  try {
    start(*reader, NewHandleStream(evenStream, bytes));
    reader->Dump(stdout);
  } catch (ZNException* failure) {
    std::fprintf(stderr, "kn-dump: the stream is malformed (error %d)\n", failure->fError);
    delete failure;
    status = 1;
  }
  reader->Free();
  return status;
}

int Dump(Handle bytes) {
  const int32_t size = GetHandleSize(bytes);
  const std::string magic(*bytes, static_cast<size_t>(size < 4 ? size : 4));
  if (magic == "FZZX" || magic == "KMOX")
    return DumpWith<TTextObjectReader>(bytes, 0, [](TTextObjectReader& r, TStream* s) {
      r.ITextObjectReader(s, nullptr, nullptr, nullptr);
    });
  // A big-endian type string's length has its high byte first: 0, then 1 to 255.
  if (size >= 6 && (*bytes)[4] == 0 && (*bytes)[5] != 0)
    return DumpWith<TBigEndianObjectReader>(bytes, 1, [](TBigEndianObjectReader& r, TStream* s) {
      r.IObjectReader(s, 1, nullptr, nullptr, nullptr);
    });
  return DumpWith<TObjectReader>(bytes, 1, [](TObjectReader& r, TStream* s) {
    r.IObjectReader(s, 1, nullptr, nullptr, nullptr);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kn-dump FILE\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "kn-dump: cannot open %s\n", argv[1]);
    return 1;
  }
  const std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  InitHandleTable();
  Handle bytes = NewHandle(static_cast<int32_t>(contents.size()));
  if (bytes == nullptr) {
    std::fprintf(stderr, "kn-dump: %s is too large\n", argv[1]);
    return 1;
  }
  contents.copy(*bytes, contents.size());
  const int status = Dump(bytes);
  DisposeHandle(bytes);
  return status;
}
