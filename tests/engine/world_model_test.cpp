/*
 * Runs world_model against probe objects whose type, family and history record size are set per
 * instance. The tests cover lookup fallbacks, sorting into per-family lists, force group pairs,
 * formula handles, history frames and record reading. SetUp registers probe body services, so the
 * ground body comes from make_ground and the ground point from the shared global. It then makes a
 * fresh model current and resets it; TearDown destroys both objects and restores the saved
 * services. Each test appends objects with add, which leaves them unsorted. It then calls
 * prepare_run, which files them into bodies, points, constraints, tables, collision groups and
 * variable lists, and links them; unprepare_run empties those lists again.
 */
#include "objects/world_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/world_slots.h"
#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "dynamics/history_buffer.h"
#include "formula/formula_system.h"
#include "objects/data_table.h"
#include "objects/engine_registry.h"
#include "objects/force_group.h"
#include "objects/var_list.h"
#include "qleng.h"

using namespace qleng;

namespace {

// An object of any type and family whose history record is `bytes` long and
// holds id x 100 + i in double i.
class probe : public model_object {
 public:
  probe(int32_t type, int32_t family, int32_t bytes) : type_(type), family_(family), bytes_(bytes) {}
  int32_t type_code() const override { return type_; }
  int32_t family_code() const override { return family_; }
  int32_t extra_state_size() const override { return bytes_; }
  // Writes bytes_/8 doubles and advances the caller's cursor, so the next object writes after it.
  // A 24-byte point with id 3 writes 300, 301, 302, and a 64-byte body with id 1 writes 100 to
  // 107.
  void write_extra_state(double*& cursor) override {
    if (type_ == 1502) return;  // gear points write nothing
    for (int32_t i = 0; i < bytes_ / 8; ++i) *cursor++ = id * 100 + i;
  }
  // Counts the call and then runs the base link, so linking still happens; tests use the count to
  // see that a second prepare_run links nothing.
  void link() override {
    ++links;
    model_object::link();
  }
  // Counts only; the base unlink is not called.
  void unlink() override { ++unlinks; }
  int links = 0;
  int unlinks = 0;
  std::vector<double> state;  // what the model last set from a frame

 private:
  int32_t type_;
  int32_t family_;
  int32_t bytes_;
};

// Globals because the body services are plain callbacks with no captured state; make_ground sets
// ground whenever the model builds its ground body.
probe* ground = nullptr;
probe* ground_point = nullptr;

// The ground body is a family-1200 probe with a 64-byte record like the test bodies, and id 0.
model_object* make_ground() {
  ground = alloc_object<probe>(0, 1200, 64);
  return ground;
}

// Stand-ins for the body classes.
body_services probe_services() {
  body_services s;
  s.make_ground_body = &make_ground;
  // Every body gets the one ground point, whatever is passed.
  s.ground_point = [](model_object*) -> model_object* { return ground_point; };
  s.set_state_from_frame = [](model_object* body, const double* state) {
    // Copies exactly six doubles, so a restored body holds the first six of its frame record, e.g.
    // 100 to 105 for body 1.
    static_cast<probe*>(body)->state.assign(state, state + 6);
  };
  // Kinetic energy is the body's id, so total_kinetic is a sum of ids: bodies 2, 5 and 9 give 16.
  s.kinetic = [](model_object* body) { return static_cast<double>(body->id); };
  return s;
}

class Model : public testing::Test {
 protected:
  void SetUp() override {
    // The engine registry is made current before any allocation, and the old services are saved
    // before the probe services replace them, so TearDown can put them back.
    ASSERT_EQ(init_engine(), 0);
    engine.current_registry = engine.registry;
    saved = registered_body_services();
    register_body_services(probe_services());
    ground_point = alloc_object<probe>(1500, 1500, 24);
    model = alloc_object<world_model>();
    set_current_model(model);
    model->reset();
  }
  // Undoes SetUp in reverse: objects first, then services, then the registry, before the engine is
  // freed.
  void TearDown() override {
    model->destroy(true);
    ground_point->destroy(true);
    register_body_services(saved);
    engine.current_registry = nullptr;
    free_engine();
  }
  // all_objects stores model_object pointers and append takes an address, so the probe is upcast
  // into a local first.
  probe* add(int32_t type, int32_t family, int32_t bytes, int32_t id) {
    probe* p = alloc_object<probe>(type, family, bytes);
    p->id = id;
    model_object* o = p;
    model->all_objects.append(&o);
    return p;
  }
  // The list takes its owner's id; both the pointer and the handle field are set to it.
  var_list* attach_values(model_object* owner, int32_t count) {
    var_list* v = alloc_object<var_list>();
    v->id = owner->id;
    v->count = count;
    owner->attached_vars = v;
    owner->attached_vars_handle = v;
    return v;
  }
  // The code raised by f, 0 when it raises nothing.
  template <class F>
  int32_t raised_by(F f) {
    // The first lambda runs f and answers 0; if f raises, the second one reads the pending code
    // and clears it so later raises in the same test are seen afresh.
    return guarded(
        [&] {
          f();
          return int32_t{0};
        },
        [] {
          const int32_t code = raise_error(raise_query);
          raise_error(raise_clear);
          return code;
        });
  }

  body_services saved;
  world_model* model = nullptr;
};

}  // namespace

TEST_F(Model, LookupsFallBackToTheGroundBody) {
  // With id 0 the lookup answers the ground body for family 1200 and the ground point for family
  // 1500.
  EXPECT_EQ(model->find_object(1200, 0), ground);
  EXPECT_EQ(model->find_object(1500, 0), ground_point);
  probe* first = add(1201, 1200, 64, 4);
  // A second body with the same id 4; lookups below still answer the first one added.
  add(1201, 1200, 64, 4);
  probe* point = add(1501, 1500, 24, 4);
  EXPECT_EQ(model->find_object(1200, 4), first);
  EXPECT_EQ(model->find_object(1500, 4), point);
  // Family 0 matches any family, so the first id-4 object in all_objects order is found.
  EXPECT_EQ(model->find_object(0, 4), first);
  // Unlike object_by_id, find_object has no ground fallback for an unknown id.
  EXPECT_EQ(model->find_object(1200, 5), nullptr);
  model->prepare_run();
  for (int32_t id : {0, -1, 99}) EXPECT_EQ(model->object_by_id(id), ground) << id;
  // -2 names the self object, which falls back to ground while none is set.
  EXPECT_EQ(model->object_by_id(-2), ground);
  model->self_object = point;
  EXPECT_EQ(model->object_by_id(-2), point);
  EXPECT_EQ(model->object_by_id(-3), ground);
  EXPECT_EQ(model->constraint_by_id(3), nullptr);  // no default constraint class here
}

TEST_F(Model, PreparationSortsTheListsAndLinksEveryObject) {
  probe* b9 = add(1201, 1200, 64, 9);
  probe* b2 = add(1202, 1200, 64, 2);
  probe* b5 = add(1203, 1200, 64, 5);
  probe* point = add(1501, 1500, 24, 3);
  probe* constraint = add(1310, 1310, 0, 8);
  probe* table = add(1701, 1701, 0, 6);
  probe* collision = add(1802, 1800, 0, 7);
  attach_values(b9, 2);
  attach_values(point, 1);
  model->prepare_run();
  // Three family-1200 probes become bodies, sorted by id (9, 2, 5 become 2, 5, 9), and list_index
  // records each position.
  ASSERT_EQ(model->prepared, 1);
  ASSERT_EQ(model->bodies.count(), 3);
  EXPECT_EQ(model->bodies.at(0), b2);
  EXPECT_EQ(model->bodies.at(1), b5);
  EXPECT_EQ(model->bodies.at(2), b9);
  EXPECT_EQ(b2->list_index, 0);
  EXPECT_EQ(b9->list_index, 2);
  EXPECT_EQ(model->body_count, 3);
  EXPECT_EQ(model->points.at(0), point);
  EXPECT_EQ(model->constraints.at(0), constraint);
  EXPECT_EQ(model->tables.at(0), table);
  EXPECT_EQ(model->collision_groups.at(0), collision);
  ASSERT_EQ(model->variable_lists.count(), 2);
  // Variable lists are sorted by id too: the point's list (id 3) comes before b9's (id 9).
  EXPECT_EQ(model->variable_lists.at<model_object>(0)->id, 3);
  EXPECT_EQ(b5->links, 1);
  EXPECT_EQ(ground->links, 1);
  EXPECT_EQ(model->object_by_id(5), b5);
  // 2 + 5 + 9 from the probe kinetic callback.
  EXPECT_EQ(model->total_kinetic(), 16.0);

  model->prepare_run();  // prepared already: nothing happens
  EXPECT_EQ(b5->links, 1);
  model->unprepare_run();
  EXPECT_EQ(model->prepared, 0);
  EXPECT_EQ(b5->unlinks, 1);
  EXPECT_EQ(model->bodies.count(), 0);
  // unprepare_run unlinks each object, empties the lists and leaves objects unlocked.
  EXPECT_EQ(b5->lock_flag(), 0);
}

TEST_F(Model, ResetRaisesTheEvaluationStamp) {
  const int32_t before = model->settings.evaluation_stamp;
  model->reset();
  // Each reset adds 10 to the stamp.
  EXPECT_EQ(model->settings.evaluation_stamp, before + 10);
  model->settings.evaluation_stamp = -4;
  model->reset();
  // From a negative stamp the reset gives 10, not -4 + 10 = 6.
  EXPECT_EQ(model->settings.evaluation_stamp, 10);
  EXPECT_EQ(model->time(), 0.0);
  model->set_time(1.5);
  EXPECT_EQ(model->time(), 1.5);
}

TEST_F(Model, GroupsResolveTheirBodiesAtLink) {
  for (int32_t id : {1, 2, 3, 4}) add(1201, 1200, 64, id);
  auto* group = static_cast<force_group*>(new_engine_object(1800));
  group->id = 20;
  group->pair_mode = force_group::member_pairs;
  group->own_body_id = -1;
  // append copies from the address of the loop variable, giving members 1 to 4.
  for (int32_t id : {1, 2, 3, 4}) group->member_ids.append(&id);
  model_object* o = group;
  model->all_objects.append(&o);
  model->prepare_run();
  // member_pairs pairs every two members: 4 · 3 / 2 = 6, in order of first and then second id.
  ASSERT_EQ(group->pair_count(), 6);
  const int32_t expected[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  for (int32_t i = 0; i < 6; ++i) {
    model_object* a;
    model_object* b;
    group->pair_members(i, a, b);
    EXPECT_EQ(a->id, expected[i][0]);
    EXPECT_EQ(b->id, expected[i][1]);
  }
  // With four members each has three partners.
  EXPECT_EQ(group->partners_of_pair_mode(), 3);
  int32_t partner = 0;
  // The partner index counts from 1: body 3's partners are 1, 2, 4, so the second is 2.
  EXPECT_TRUE(group->partner(3, 2, partner));
  EXPECT_EQ(partner, 2);
  // Index 0 fails and sets the partner to -1.
  EXPECT_FALSE(group->partner(3, 0, partner));
  EXPECT_EQ(partner, -1);
  // Body 3 has only three partners, so 4 is out of range, as is any negative index.
  EXPECT_FALSE(group->partner(3, 4, partner));
  EXPECT_FALSE(group->partner(3, -7, partner));
}

TEST_F(Model, MissingGroupBodyRaises1320) {
  add(1201, 1200, 64, 1);
  auto* group = static_cast<force_group*>(new_engine_object(1800));
  const int32_t id = 5;
  group->member_ids.append(&id);
  model_object* o = group;
  model->all_objects.append(&o);
  // Member 5 names no body, so linking the group raises and prepare_run leaves nothing prepared.
  EXPECT_EQ(raised_by([&] { model->prepare_run(); }), code_group_body_missing);
  EXPECT_EQ(model->prepared, 0);
  EXPECT_EQ(model->bodies.count(), 0);
}

TEST_F(Model, AllButListedPairsAndPartnerLimit) {
  for (int32_t id = 1; id <= 12; ++id) add(1201, 1200, 64, id);
  auto* group = static_cast<force_group*>(new_engine_object(1802));
  group->pair_mode = force_group::all_but_listed;
  for (int32_t id : {7, 3}) group->member_ids.append(&id);
  model_object* o = group;
  model->all_objects.append(&o);
  model->prepare_run();
  // all_but_listed pairs every two of the 12 bodies except the one listed pair: 66 - 1 = 65.
  EXPECT_EQ(group->pair_count(), 12 * 11 / 2 - 1);
  for (int32_t i = 0; i < group->pair_count(); ++i) {
    model_object* a;
    model_object* b;
    group->pair_members(i, a, b);
    // The pair is listed as 7, 3 but excluded as (3, 7), so member order does not matter.
    EXPECT_FALSE(a->id == 3 && b->id == 7);
  }
  EXPECT_TRUE(model->in_collision_group(model->bodies.at<model_object>(0)));
  int32_t partner = 0;
  // The index is capped at 10: body 1's partners are 2 to 12, and the tenth is 11.
  ASSERT_TRUE(group->partner(1, 12, partner));  // limited to the tenth
  EXPECT_EQ(partner, 11);
  // Body 3's partners without 7 are 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, so the tenth is 12.
  ASSERT_TRUE(group->partner(3, 10, partner));
  EXPECT_EQ(partner, 12);  // 7 is not a partner of 3
}

TEST_F(Model, OwnBodyModes) {
  for (int32_t id = 1; id <= 5; ++id) add(1201, 1200, 64, id);
  auto* group = static_cast<force_group*>(new_engine_object(1800));
  group->pair_mode = force_group::own_with_others;
  // Own body id 0 is the ground body; members 1 and 2 are left out, so the ground pairs with 3, 4
  // and 5.
  group->own_body_id = 0;
  for (int32_t id : {1, 2}) group->member_ids.append(&id);
  model_object* o = group;
  model->all_objects.append(&o);
  model->prepare_run();
  ASSERT_EQ(group->pair_count(), 3);
  model_object* a;
  model_object* b;
  group->pair_members(0, a, b);
  EXPECT_EQ(a, ground);
  EXPECT_EQ(b->id, 3);
  EXPECT_TRUE(group->contains(4));
  EXPECT_FALSE(group->contains(2));
  // The own body counts as contained, the listed members do not.
  EXPECT_TRUE(group->contains(0));
  // The group is unprepared before its mode changes so the next prepare_run pairs it again.
  model->unprepare_run();
  group->pair_mode = force_group::other_pairs;
  model->prepare_run();
  EXPECT_EQ(group->pair_count(), 3);  // (3,4), (3,5), (4,5)
}

// ---- what running formulas see ----

TEST_F(Model, FormulaHandlesNameTheModelsObjects) {
  probe* body = add(1201, 1200, 64, 5);
  probe* point = add(1501, 1500, 24, 3);
  var_list* meter = attach_values(body, 2);
  meter->at(1).set_text("t*2");
  model->prepare_run();
  EXPECT_EQ(model->object_of_formula_handle(model->body(5)), body);
  // Unknown ids fall back: bodies to the ground body, points to the ground point, variable lists
  // to the default list.
  EXPECT_EQ(model->object_of_formula_handle(model->body(77)), ground);
  EXPECT_EQ(model->object_of_formula_handle(model->point(3)), point);
  EXPECT_EQ(model->object_of_formula_handle(model->point(9)), ground_point);
  EXPECT_EQ(model->object_of_formula_handle(model->variable_list(5)), meter);
  EXPECT_EQ(model->variable_list(8), model->default_variable_list());
  // Kinds seen here: 1 for the world variables, 11 for a body's list, 0 for a handle that is no
  // list.
  EXPECT_EQ(model->variable_list_kind(model->world_variables()), 1);
  EXPECT_EQ(model->variable_list_kind(model->variable_list(5)), 11);
  EXPECT_EQ(model->variable_list_kind(model->body(5)), 0);
  EXPECT_NE(model->default_data_table(), 0);
  EXPECT_EQ(model->object_of_formula_handle(0), nullptr);
  EXPECT_EQ(model->object_of_formula_handle(100000), nullptr);
  // Only entry 1 of the meter holds a formula text, so one formula value is registered.
  ASSERT_EQ(model->formula_value_count(), 1);

  // The registered formula compiles and runs against the model's time.
  the_formula_system()->bind_model(*model);
  model->set_time(1.5);
  // t*2 at t = 1.5 gives 3.0.
  EXPECT_DOUBLE_EQ(model->variable_value(model->variable_list(5), 1), 3.0);
  set_current_formula_world(nullptr);
  model->unprepare_run();
  // Unpreparing clears each object's formula handle.
  EXPECT_EQ(body->formula_handle, 0);
}

// ---- history ----

TEST_F(Model, HistoryFrameLayoutAndContents) {
  add(1201, 1200, 64, 2);
  probe* b1 = add(1202, 1200, 64, 1);
  add(1501, 1500, 24, 3);
  add(1501, 1500, 24, 4);
  add(1502, 1500, 24, 5);  // a gear point: not in the frame
  var_list* values = attach_values(b1, 4);
  for (int32_t i = 0; i < 4; ++i) values->at(i).set_constant(0.5 * i);
  model->settings.frame_step = 0.25;
  model->prepare_run();
  // 2 bodies × 8 + 2 points × 3 + 4 list values = 26 doubles; the gear point adds nothing.
  ASSERT_EQ(history_frame_layout(*model), 26);

  // A 44-byte header plus one 26-double frame: 252 bytes, room for exactly one frame.
  std::vector<uint8_t> buffer(44 + 26 * 8, 0);
  history_cursor cursor;
  ASSERT_EQ(history_prepare_frame(cursor, buffer.data(), static_cast<int32_t>(buffer.size())), 0);
  // The order of these calls is the order within the frame: bodies, then points, then variable
  // lists.
  history_write_objects(cursor, model->bodies);
  history_write_objects(cursor, model->points);
  history_write_objects(cursor, model->variable_lists);
  history_count_frame(cursor);
  EXPECT_EQ(cursor.offset, 44 + 26 * 8);
  EXPECT_EQ(history_frame_count(cursor), 1);

  auto i32 = [&](int at) {
    int32_t v;
    std::memcpy(&v, buffer.data() + at, 4);
    return v;
  };
  auto f64 = [&](int at) {
    double v;
    std::memcpy(&v, buffer.data() + at, 8);
    return v;
  };
  EXPECT_EQ(i32(4), 2);
  EXPECT_EQ(f64(8), 0.25);
  EXPECT_EQ(i32(40), 26);
  // Bodies are sorted by id, so body 1, added second, comes first, writing 100 to 107.
  EXPECT_EQ(f64(44), 100.0);           // body 1 first
  EXPECT_EQ(f64(44 + 8 * 8), 200.0);   // then body 2
  EXPECT_EQ(f64(44 + 16 * 8), 300.0);  // point 3
  EXPECT_EQ(f64(44 + 19 * 8), 400.0);  // point 4
  // The list's four constants 0, 0.5, 1, 1.5 follow the points at doubles 22 to 25.
  EXPECT_EQ(f64(44 + 22 * 8), 0.0);    // the values of body 1's list
  EXPECT_EQ(f64(44 + 25 * 8), 1.5);

  // The buffer holds exactly one frame: the next does not fit.
  history_cursor next;
  EXPECT_EQ(raised_by([&] { history_prepare_frame(next, buffer.data(), 44 + 26 * 8); }),
            code_history_full);

  const uint8_t* last = nullptr;
  // One frame is stored, and it starts right after the header.
  EXPECT_EQ(history_last_frame(cursor, buffer.data(), static_cast<int32_t>(buffer.size()), &last), 1);
  EXPECT_EQ(last, buffer.data() + 44);
  // Restoring passes each body's frame record to set_state_from_frame, which keeps its first six
  // doubles.
  EXPECT_EQ(history_restore_bodies(cursor, buffer.data(), history_size_unknown, *model), 1);
  EXPECT_EQ(b1->state, (std::vector<double>{100, 101, 102, 103, 104, 105}));
}

TEST(History, RingSlots) {
  const int32_t expected[] = {0, 1, 2, 3, 1, 2};
  // Slot 0 is not reused in these cases: with a ring of 3, frames 1 to 4 fill slots 0 to 3, then
  // frames 5 and 6 go to slots 1 and 2. With 0 there is no ring and frame n takes slot n - 1.
  for (int32_t n = 1; n <= 6; ++n) EXPECT_EQ(history_slot(n, 3), expected[n - 1]) << n;
  for (int32_t n = 1; n <= 6; ++n) EXPECT_EQ(history_slot(n, 0), n - 1);
}

TEST_F(Model, HistoryRefusesBuffersThatDoNotFit) {
  add(1201, 1200, 64, 1);
  model->prepare_run();
  // Header plus three frames of the single body's 8 doubles: 236 bytes.
  std::vector<uint8_t> buffer(44 + 8 * 8 * 3, 0);
  history_cursor cursor;
  EXPECT_EQ(raised_by([&] { history_prepare_frame(cursor, buffer.data(), 0); }), code_history_full);
  // Sizes below the 44-byte header are refused like a full buffer.
  EXPECT_EQ(raised_by([&] { history_prepare_frame(cursor, buffer.data(), 43); }), code_history_full);

  // Frames stored with another layout are neither extended nor restored.
  ASSERT_EQ(history_prepare_frame(cursor, buffer.data(), static_cast<int32_t>(buffer.size())), 0);
  history_count_frame(cursor);
  // The model's layout is 8 doubles per frame, so a stored 9 is another layout.
  const int32_t other_layout = 9;
  std::memcpy(buffer.data() + history_frame_doubles_at, &other_layout, 4);
  const uint8_t* last = nullptr;
  // Its own code: a caller that grows the buffer on 1201 would grow it for ever.
  EXPECT_EQ(raised_by([&] { history_prepare_frame(cursor, buffer.data(), 1000); }), code_history_layout);
  EXPECT_EQ(raised_by([&] { history_last_frame(cursor, buffer.data(), 1000, &last); }),
            code_history_layout);

  // A count of frames that lies beyond the buffer, or a negative one.
  const int32_t layout = 8, many = 40, negative = -1;
  std::memcpy(buffer.data() + history_frame_doubles_at, &layout, 4);
  // 40 stored frames of 64 bytes lie far beyond the 236-byte buffer.
  std::memcpy(buffer.data() + history_frames_stored_at, &many, 4);
  EXPECT_EQ(raised_by([&] { history_last_frame(cursor, buffer.data(), static_cast<int32_t>(buffer.size()), &last); }),
            code_history_full);
  std::memcpy(buffer.data() + history_frames_stored_at, &negative, 4);
  EXPECT_EQ(raised_by([&] { history_last_frame(cursor, buffer.data(), history_size_unknown, &last); }),
            code_history_full);
  // A negative ring capacity is refused as well.
  std::memcpy(buffer.data() + history_ring_capacity_at, &negative, 4);
  EXPECT_EQ(raised_by([&] { history_prepare_frame(cursor, buffer.data(), 1000); }), code_history_full);
}

TEST_F(Model, RestoreFromAnEmptyHistoryChangesNoBody) {
  probe* body = add(1201, 1200, 64, 1);
  model->prepare_run();
  std::vector<uint8_t> buffer(44, 0);
  history_cursor cursor;
  // A header of zeros holds no frame, so nothing is restored and 0 is returned.
  EXPECT_EQ(history_restore_bodies(cursor, buffer.data(), history_size_unknown, *model), 0);
  EXPECT_TRUE(body->state.empty());
}

// ---- record classes ----

TEST_F(Model, VariableListKeepsFiveValuesInside) {
  // A 1600 record with id 3 and seven values: five are kept in the list itself and the other two
  // in further.
  const std::string text = "0 3 1600 2 0 7 1 2 3 4 5 6 7 -1";
  void* w = new_world();
  ASSERT_EQ(read_world(w, const_cast<char*>(text.data()), static_cast<int32_t>(text.size())), 0);
  world_model& m = world_of_handle(w)->the_model();
  auto* values = static_cast<var_list*>(m.object_at(0));
  // A variable list is its own variable list.
  EXPECT_EQ(values->variable_list(), values);
  EXPECT_EQ(values->count, 7);
  EXPECT_EQ(values->further.count(), 2);
  // Seven values at 8 bytes each.
  EXPECT_EQ(values->extra_state_size(), 56);
  EXPECT_EQ(values->value_at(6), 7.0);
  // Past the count a value reads as 0.
  EXPECT_EQ(values->value_at(7), 0.0);
  // The engine registry is made current for free_world, then again with the fixture's model, so
  // TearDown finds what SetUp set.
  engine.current_registry = engine.registry;
  free_world(w);
  engine.current_registry = engine.registry;
  set_current_model(model);
}

TEST(DataTable, DistinctRows) {
  data_table table;
  double values[] = {1, 2, 3, 4, 3, 4, 5, 6};
  table.columns = 2;
  table.rows = 4;
  table.values = values;
  double out[8] = {};
  // Rows (1,2), (3,4), (3,4), (5,6) hold three distinct rows, written in order, so out[4] starts
  // the third: 5.
  EXPECT_EQ(table.distinct_rows(out), 3);
  EXPECT_EQ(out[4], 5.0);
  table.values = nullptr;
  // With no values there are no rows to write.
  EXPECT_EQ(table.distinct_rows(out), 0);
}
