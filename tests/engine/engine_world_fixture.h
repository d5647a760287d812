// A test world: the engine started, one world made, descriptions read into
// it and the run prepared (every object linked, every formula compiled), with
// its model current.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "api/world_slots.h"
#include "base/engine_error.h"
#include "base/engine_warning.h"
#include "dynamics/world.h"
#include "formula/formula_system.h"
#include "objects/model_object.h"
#include "objects/world_model.h"
#include "qleng.h"

namespace qleng {

inline std::string engine_fixture(const char* name) {
  std::ifstream in(std::string(ENGINE_FIXTURES) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class engine_world : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(init_engine(), 0);
    handle = new_world();
    ASSERT_NE(handle, nullptr);
  }
  void TearDown() override {
    set_current_model(nullptr);
    free_world(handle);
    free_engine();
  }
  int32_t read(std::string text) {
    int32_t code = read_world(handle, text.data(), static_cast<int32_t>(text.size()));
    set_current_model(&model());
    return code;
  }
  // Reads and links; answers the code of the first failure, 0 when none.
  int32_t read_and_link(const std::string& text) {
    int32_t code = read(text);
    if (code != 0) return code;
    return guarded(
        [&] {
          model().prepare_run();
          the_formula_system()->bind_model(model());
          return 0;
        },
        [] { return raise_error(raise_query); });
  }
  world_model& model() { return world_of_handle(handle)->the_model(); }
  template <class T>
  T* object(int32_t id) {
    for (int32_t i = 0; i < model().all_objects.count(); ++i)
      if (model().object_at(i)->id == id) return static_cast<T*>(model().object_at(i));
    return nullptr;
  }
  // The code of the warning kept so far.
  static int32_t kept_warning() { return post_warning(0)->code; }

  void* handle = nullptr;
};

}  // namespace qleng
