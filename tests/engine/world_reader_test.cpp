/*
 * Drives the world reader through read_world on a world that SetUp makes fresh for each test. The
 * text and binary fixture forms must decode to the same settings and objects. Each malformed input
 * in the table must return its first error code, keep none of its objects and leave the world able
 * to read again. Further tests cover reads that append, objects returned to the registry when a
 * read fails, record 41's requested steps and null arguments. A directory of awkward inputs must
 * each yield 0 or a code from 1000 to 1400.
 */
#include "objects/world_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "api/world_slots.h"
#include "base/engine_codes.h"
#include "objects/data_table.h"
#include "objects/force_group.h"
#include "objects/var_list.h"
#include "objects/world_model.h"
#include "qleng.h"
#include "fixture_file.h"

using namespace qleng;

namespace {

class Reader : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(init_engine(), 0);
    handle = new_world();
    ASSERT_NE(handle, nullptr);
  }
  void TearDown() override {
    free_world(handle);
    free_engine();
  }
  // Takes the text by value so it can hand read_world a writable buffer.
  int32_t read(std::string text) {
    return read_world(handle, text.data(), static_cast<int32_t>(text.size()));
  }
  world_model& model() { return world_of_handle(handle)->the_model(); }
  model_object* object(int32_t i) { return model().object_at(i); }

  void* handle = nullptr;
};

// The objects of the small fixture world, whichever form it was read from.
void expect_small_world(world_model& m) {
  ASSERT_EQ(m.all_objects.count(), 3);
  const world_settings& s = m.settings;
  EXPECT_EQ(s.warn_2130, 1);
  EXPECT_EQ(s.warn_2107, 0);
  EXPECT_DOUBLE_EQ(s.integration_step, 0.01);
  EXPECT_DOUBLE_EQ(s.frame_step, 0.02);
  EXPECT_EQ(s.integrator, 3);
  EXPECT_DOUBLE_EQ(s.stage_factor, 0.7142857);
  EXPECT_DOUBLE_EQ(s.value_precision, 1e-7);

  auto* table = static_cast<data_table*>(m.object_at(0));
  ASSERT_EQ(table->type_code(), 1701);
  EXPECT_EQ(table->id, 5);
  ASSERT_EQ(table->columns, 2);
  ASSERT_EQ(table->rows, 3);
  EXPECT_EQ(table->value(2, 1), 4.0);
  auto* vars = static_cast<var_list*>(table->variable_list());
  ASSERT_NE(vars, nullptr);
  EXPECT_EQ(vars->id, 5);
  ASSERT_EQ(vars->count, 2);
  EXPECT_FALSE(vars->at(0).is_formula());
  EXPECT_EQ(vars->at(0).stored_value(), 1.5);
  EXPECT_TRUE(vars->at(1).is_formula());
  EXPECT_STREQ(vars->at(1).text(), "t*2");
  // A table adds nothing to a history frame.
  EXPECT_EQ(table->extra_state_size(), 0);

  auto* group = static_cast<force_group*>(m.object_at(1));
  ASSERT_EQ(group->type_code(), 1800);
  EXPECT_EQ(group->id, 7);
  EXPECT_EQ(group->pair_mode, 1);
  EXPECT_EQ(group->own_body_id, 0);
  ASSERT_EQ(group->member_ids.count(), 3);
  EXPECT_EQ(group->member_ids.value<int32_t>(2), 3);
  EXPECT_EQ(group->variable_list(), nullptr);

  auto* collision = static_cast<force_group*>(m.object_at(2));
  ASSERT_EQ(collision->type_code(), 1802);
  // Type 1802 reports family 1800, so the collision record counts as a group.
  EXPECT_EQ(collision->family_code(), 1800);
  EXPECT_EQ(collision->pair_mode, 5);
  EXPECT_EQ(collision->own_body_id, -1);
  EXPECT_EQ(collision->member_ids.count(), 2);
}

}  // namespace

TEST_F(Reader, TextAndBinaryFormsReadToTheSameObjects) {
  for (const char* name : {"small_world.txt", "small_world.bin"}) {
    SCOPED_TRACE(name);
    const std::string text = fixture(name);
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(read(text), 0);
    expect_small_world(model());
    // Clearing empties the model, so the next form is read into an empty world.
    EXPECT_EQ(clear_world(handle), 0);
    EXPECT_EQ(model().all_objects.count(), 0);
  }
}

TEST_F(Reader, ReadsAddToTheObjectsOfEarlierReads) {
  ASSERT_EQ(read("0 3 1701 2 0 1 1 9"), 0);
  ASSERT_EQ(read("0 4 1701 2 0 0 0"), 0);
  ASSERT_EQ(model().all_objects.count(), 2);
  // The second read appends its object after the first one's.
  EXPECT_EQ(object(1)->id, 4);
  // Objects are left unlocked once a read ends.
  EXPECT_EQ(object(0)->lock_flag(), 0);
}

struct error_case {
  const char* what;
  std::string text;
  int32_t code;
};

class ReaderErrors : public Reader, public testing::WithParamInterface<error_case> {};

TEST_P(ReaderErrors, FirstCodeAndNothingKept) {
  const error_case& c = GetParam();
  EXPECT_EQ(read(c.text), c.code) << c.what;
  // On failure the read keeps none of its objects, not even those read before the error.
  if (c.code != 0) {
    EXPECT_EQ(model().all_objects.count(), 0);
  }
  // The world stays usable.
  EXPECT_EQ(read("0 3 1701 2 0 1 1 9 -1"), 0);
}

// Builds the binary form: the four-byte marker, an empty string as two zero bytes, then each word
// low byte first, so 1701 (0x06A5) becomes A5 then 06.
std::string binary(std::initializer_list<int16_t> words) {
  std::string s = "FzzX";
  s += std::string("\0\0", 2);  // an empty string
  for (int16_t w : words) {
    s += static_cast<char>(w & 0xFF);
    s += static_cast<char>((w >> 8) & 0xFF);
  }
  return s;
}

// The rows that expect 0 show that a missing end marker is accepted after a complete record or
// header. They also show that an unknown type code is skipped when its fields are well formed. An
// unknown record's bad field or overlong list still fails, and bad counts, sizes or strings fail
// with the codes given.
INSTANTIATE_TEST_SUITE_P(
    Table, ReaderErrors,
    testing::Values(
        error_case{"header only", "0", 0},
        error_case{"ends after the last token", "0 3 1701 2 0 1 1 9", 0},
        error_case{"P header", "P1234567 1 2 3 4 5 6 7 8 9 10 3 1701 2 0 0 0 -1", 0},
        error_case{"empty", "", code_end_of_data},
        error_case{"end inside a record's fields", "0 3 1701 2 0 2 2 1 2", code_end_of_data},
        error_case{"end after the type code", "0 3 1701", code_end_of_data},
        error_case{"end after the id", "0 3", code_end_of_data},
        error_case{"bad field head", "0 3 1701 7 0 1 1 9", code_bad_field_kind},
        error_case{"unknown code is skipped", "0 3 4321 2 2 \"a\" 5 -1 4 1701 2 0 0 0", 0},
        error_case{"unknown code, bad field", "0 3 4321 3 0", code_bad_field_kind},
        error_case{"unknown code, long list", "0 3 4321 2 101", code_long_skipped_list},
        error_case{"bad character", "0 3 1701 2 0 1 1 x", code_bad_character},
        error_case{"lone slash", "0 / 3", code_bad_character},
        error_case{"integer", "0 3 1701 2 0 e 1 1", code_bad_integer},
        error_case{"real", "0 3 1701 2 0 1 1 +", code_bad_real},
        error_case{"open comment", "0 3 1701 2 0 0 0 /* no end", code_open_comment},
        error_case{"nested comment", "0 /* a /* b */ 3 1701 2 0 0 0", code_nested_comment},
        error_case{"negative table size", "0 3 1701 2 0 -1 4", code_bad_integer},
        error_case{"table over the block limit", "0 3 1701 2 0 100 100", code_out_of_memory},
        error_case{"count beyond the data", "0 3 1600 2 0 30000 1 2", code_end_of_data},
        error_case{"negative count", "0 3 1800 2 0 1 0 0 0 0 0 -5", code_bad_integer},
        error_case{"collision group without its group record", "0 3 1802 2 0 0 0 0 0 -1",
                   code_missing_part},
        error_case{"unbalanced braces", "0 3 1600 2 0 1 \"#a}#\" 0 2 0 0 0 3 0 0 1 0 0 -1",
                   code_formula_syntax},
        error_case{"binary: ends after an end marker", binary({3, 1701, 1, 0, 0, 0, -1}), 0},
        error_case{"binary: ends inside a record", binary({3, 1701, 1, 0, 2}), code_end_of_data},
        error_case{"binary: string too long", binary({3, 1600, 1, 0, 1, 0, 1200}),
                   code_long_string}));

TEST_F(Reader, UnacceptedOrFailedObjectsGoBackToTheRegistry) {
  // A failure after the first object releases it too.
  EXPECT_EQ(read("0 3 1701 2 0 0 0 -1 4 1701 2 0 -1 0"), code_bad_integer);
  // The first object, complete before the error, is released too, and no object is left among
  // those read either.
  EXPECT_EQ(model().all_objects.count(), 0);
  EXPECT_EQ(model().read_objects.count(), 0);
}

TEST_F(Reader, Record41KeepsItsRequestedSteps) {
  ASSERT_EQ(read("0 0 41 2 24 0 0.01 3 0 0 0.02 0 1 0 0.05 1 1 0.05 7 0 0 0 0 0 0 0 0 0"), 0);
  world_settings& s = model().settings;
  s.derive();
  // After two calls of derive the step is 0.0101, while the requested step keeps the 0.01 read
  // from the record.
  s.derive();
  EXPECT_DOUBLE_EQ(s.integration_step, 0.0101);
  EXPECT_DOUBLE_EQ(s.requested.integration_step, 0.01);
}

TEST_F(Reader, NullTextIsAnEmptyDescription) {
  // Null text with a nonzero length reads like empty text; a null world gives code_out_of_memory.
  EXPECT_EQ(read_world(handle, nullptr, 100), code_end_of_data);
  EXPECT_EQ(read_world(nullptr, nullptr, 0), code_out_of_memory);
}

// Inputs the fuzzer once found troublesome, and its seeds, read without harm.
TEST_F(Reader, FuzzCorpusReadsSafely) {
  const auto corpus = std::filesystem::path(ENGINE_FIXTURES) / ".." / "fuzz" / "read_world";
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const int32_t code = read(file_bytes(entry.path()));
    // Every input must read or fail with an engine code from 1000 to 1400.
    EXPECT_TRUE(code == 0 || (code >= 1000 && code <= 1400)) << entry.path() << " " << code;
    // Each input is read into an empty world.
    EXPECT_EQ(clear_world(handle), 0);
    ++inputs;
  }
  // An empty or missing directory must not pass without reading anything.
  EXPECT_GT(inputs, 0);
}
