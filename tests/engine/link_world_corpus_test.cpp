// Replays the kept inputs of the link_world fuzz target, among them any
// crashes it once found.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/link_world_input.h"
#include "fixture_file.h"

TEST(link_world_corpus, every_kept_input_links_or_fails_cleanly) {
  ASSERT_EQ(init_engine(), 0);
  void* world = new_world();
  ASSERT_NE(world, nullptr);
  const std::filesystem::path corpus =
      std::filesystem::path(ENGINE_FIXTURES).parent_path() / "fuzz" / "link_world";
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::string bytes = file_bytes(entry.path());
    link_world_fuzz::run_input(world, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
  free_world(world);
  free_engine();
}
