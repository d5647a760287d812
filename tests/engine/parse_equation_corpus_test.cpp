// Replays the kept inputs of the parse_equation fuzz target, among them the
// crashes it once found.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/parse_equation_input.h"
#include "fixture_file.h"

TEST(parse_equation_corpus, every_kept_input_compiles_or_fails_cleanly) {
  ASSERT_EQ(init_engine(), 0);
  const std::filesystem::path corpus =
      std::filesystem::path(ENGINE_FIXTURES).parent_path() / "fuzz" / "parse_equation";
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::string bytes = file_bytes(entry.path());
    parse_equation_fuzz::run_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
  free_engine();
}
