// rescomp: compiles the .res text sources of one resource library into a C
// source that carries the compiled resource image (and, on request, the image
// itself and a depfile naming every input).
//
//   rescomp -o library.c [--image library.bin] [--depfile library.d] sources.res...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "res_compiler.h"

namespace {

// Emits C that defines the image array and its size with default visibility. Bytes are written in
// decimal, 20 to a line, each followed by a comma, which a C initializer list allows. For example,
// an image {1, 2} gives "{\n1,2,\n};" and a size of "2u".
void WriteCSource(const std::string& path, const std::vector<uint8_t>& image) {
  std::ofstream out(path, std::ios::binary);
  out << "/* Written by rescomp: the compiled resources of this library. */\n"
         "#define KN_EXPORT __attribute__((visibility(\"default\")))\n"
      << "KN_EXPORT extern const unsigned char " << platform::kResourceImageSymbol << "[];\n"
      << "KN_EXPORT extern const unsigned int " << platform::kResourceImageSizeSymbol << ";\n"
      << "const unsigned char " << platform::kResourceImageSymbol << "[] = {";
  for (size_t i = 0; i < image.size(); ++i) out << (i % 20 ? "" : "\n") << unsigned{image[i]} << ',';
  out << "\n};\nconst unsigned int " << platform::kResourceImageSizeSymbol << " = " << image.size() << "u;\n";
  // The stream state is checked only once, at the end, so a failed open and a failed write both
  // end up here.
  if (!out) throw rescomp::CompileError("cannot write '" + path + "'");
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw rescomp::CompileError("cannot write '" + path + "'");
}

// Writes a make-style rule: the target, then each input as an absolute path on its own
// continuation line.
void WriteDepfile(const std::string& path, const std::string& target,
                  const std::vector<std::filesystem::path>& inputs) {
  std::ofstream out(path);
  out << target << ':';
  for (const auto& p : inputs) out << " \\\n  " << std::filesystem::absolute(p).string();
  out << '\n';
}

}  // namespace

// A flag takes the next argument as its value only if one follows. A trailing flag, or any other
// word, including an unknown option, is taken as a source.
int main(int argc, char** argv) {
  std::string output, image, depfile;
  std::vector<std::string> sources;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "-o" && hasValue) output = argv[++i];
    else if (a == "--image" && hasValue) image = argv[++i];
    else if (a == "--depfile" && hasValue) depfile = argv[++i];
    else sources.push_back(a);
  }
  // At least one output is required. With no sources at all, an empty resource image is still
  // written.
  if (output.empty() && image.empty()) {
    std::cerr << "usage: rescomp -o library.c [--image library.bin] [--depfile library.d] sources.res...\n";
    return 2;
  }
  try {
    rescomp::ResCompiler compiler;
    for (const std::string& s : sources) compiler.CompileFile(s);
    // The image is built from Entries(), which are sorted, so the output does not depend on the
    // order of the sources.
    std::vector<uint8_t> bytes = platform::WriteResourceImage(compiler.Entries());
    if (!output.empty()) WriteCSource(output, bytes);
    if (!image.empty()) WriteFile(image, bytes);
    // The depfile's target is the C source when -o is given, and the image otherwise.
    if (!depfile.empty()) WriteDepfile(depfile, output.empty() ? image : output, compiler.Inputs());
  } catch (const rescomp::CompileError& e) {
    std::cerr << "rescomp: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
