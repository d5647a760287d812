/*
 * Keeps a variable list's formula values: the first five inline in values, any more as separately
 * allocated values whose pointers sit in further, with count giving how many are in use. read
 * rebuilds the further values and fills every entry from the stream. lock and unlock pass on to
 * the further values, and the evaluated values go to the history frame as extra state.
 */
#include "objects/var_list.h"

#include "base/engine_error.h"
#include "base/type_codes.h"
#include "objects/engine_registry.h"
#include "objects/token_reader.h"
#include "objects/world_model.h"

namespace qleng {

namespace {

model_object* make_var_list() { return alloc_object<var_list>(); }
const object_maker_registration var_list_maker{object_type::var_list, &make_var_list,
                                               described_code};

}  // namespace

var_list::var_list() : further(sizeof(formula_value*), 4) {}

var_list::~var_list() { destroy_further(); }

void var_list::destroy_further() {
  // Leaves further empty but keeps its storage; reset and drop_sub_objects free that storage as
  // well.
  formula_value* value = nullptr;
  while (further.pop(&value)) value->destroy(true);
}

void var_list::lock() {
  model_object::lock();
  for (int32_t i = 0; i < further.count(); ++i) further.value<formula_value*>(i)->lock();
}

engine_object* var_list::unlock() {
  // The reverse of lock: the further values first, the list itself last.
  for (int32_t i = 0; i < further.count(); ++i) further.value<formula_value*>(i)->unlock();
  return model_object::unlock();
}

int32_t var_list::type_code() const { return object_type::var_list; }

int32_t var_list::family_code() const { return object_type::var_list; }

model_object* var_list::variable_list() { return this; }

// Reads the values only: a variable list is its own attached list, so it
// looks for no further record 1600 after its values.
int32_t var_list::read(token_reader& in) {
  in.read_field_head();
  const int32_t n = in.read_integer();
  destroy_further();
  count = 0;
  // Each value takes at least its kind and a string length in binary form.
  if (!in.check_count(n, 4)) return 0;
  // Only entries from 5 on are allocated; for example, n = 7 allocates two. If the append fails,
  // the second lambda destroys the value that has no owner yet.
  for (int32_t i = inline_values; i < n; ++i) {
    formula_value* value = alloc_object<formula_value>();
    guarded_pass_on([&] { further.append(&value); }, [&] { value->destroy(true); });
  }
  // Set only once every entry exists, so at(i) finds each one.
  count = n;
  for (int32_t i = 0; i < count; ++i) in.read_formula_field(at(i));
  return 0;
}

void var_list::register_formulas(world_model& model) {
  for (int32_t i = 0; i < count; ++i) model.register_formula(&at(i));
  model_object::register_formulas(model);
}

int32_t var_list::extra_state_size() const { return count * static_cast<int32_t>(sizeof(double)); }

void var_list::write_extra_state(double*& cursor) {
  for (int32_t i = 0; i < count; ++i) *cursor++ = value_at(i);
}

void var_list::set_single(double v) {
  values[0].set_constant(v);
  count = 1;
}

void var_list::reset(int32_t code) {
  model_object::reset(code);
  destroy_further();
  further.free();
  count = 0;
}

void var_list::drop_sub_objects() {
  destroy_further();
  for (formula_value& v : values) v.set_constant(0.0);
  count = 0;
  further.free();
  model_object::drop_sub_objects();
}

}  // namespace qleng
