// Replays the kept inputs of the run_world fuzz target, among them any that
// once crashed or hung it: each ends, with a code or without, in bounded time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "fuzz/run_world_input.h"
#include "fixture_file.h"

TEST(run_world_corpus, every_kept_input_runs_or_fails_cleanly_in_bounded_time) {
  ASSERT_EQ(init_engine(), 0);
  void* world = new_world();
  ASSERT_NE(world, nullptr);
  const std::filesystem::path corpus =
      std::filesystem::path(ENGINE_FIXTURES).parent_path() / "fuzz" / "run_world";
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::string bytes = file_bytes(entry.path());
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = run_world_fuzz::run_input(world, reinterpret_cast<const uint8_t*>(bytes.data()),
                                                   bytes.size(), CLOCKS_PER_SEC);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << entry.path();
    if (entry.path().filename().string().rfind("seed_", 0) == 0) {
      EXPECT_EQ(code, 0) << entry.path();
    }
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
  free_world(world);
  free_engine();
}
