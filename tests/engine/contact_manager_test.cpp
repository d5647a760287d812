#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "api/world_slots.h"
#include "collision/contact_manager.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/engine_registry.h"
#include "objects/world_model.h"
#include "qleng.h"
#include "fixture_file.h"

namespace {

using namespace qleng;

// The pendulum (disc 1 pinned to the ground, pulled by a value drive) with a
// second disc pinned below it; `motion` is the second disc's motion mode.
class ContactManager : public testing::Test {
 protected:
  void prepare(int motion) {
    ASSERT_EQ(init_engine(), 0);
    handle = new_world();
    std::string text = fixture("pendulum.txt") +
                       "2 1202  2 4  0.1 0  0 0\n  1200  2 24  1 -1 0  0 0 0  1 0.001  0 0  "
                       "0 0 0 0  0 0 0  " + std::to_string(motion) + "  0 0 0\n-1\n"
                       "14 1500  2 6  2 0 1 0  0 0\n-1\n15 1500  2 6  1 0 0 0  0 0\n-1\n"
                       "31 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 15 14  2  "
                       "1 0 0 0  0 0 0 0 0 0 0  1 0 1 0  0 0 0 0 0 0 0\n-1\n";
    ASSERT_EQ(read_world(handle, text.data(), static_cast<int32_t>(text.size())), 0);
    w = world_of_handle(handle);
    select_world(handle);
    w->reset_run();
  }
  void TearDown() override {
    release_world(handle, release_free_lock);
    free_engine();
  }
  // Constraint ids of the collected links, 0 for a closing null.
  std::vector<int32_t> collect(bool new_pass) {
    bodies.free();
    links.free();
    w->contacts.collect_islands(w->the_model().bodies, bodies, links, new_pass);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < links.count(); ++i) {
      auto* link = links.at<body_link>(i);
      ids.push_back(link == nullptr ? 0 : link->owner->id);
    }
    return ids;
  }

  body_base* body_of_id(int32_t id) {
    return static_cast<body_base*>(w->the_model().object_by_id(id));
  }
  // The two discs and the ground of the prepared world.
  void take_bodies() {
    upper = body_of_id(1);
    lower = body_of_id(2);
    ground = static_cast<body_base*>(w->the_model().ground);
  }
  // A circle contact between the two bodies, in the one-entry list.
  constraint* make_contact(body_base* a, body_base* b) {
    auto* c = static_cast<constraint*>(new_engine_object(object_type::contact));
    c->setup_contact(a, b, 0, 0, nullptr, nullptr, contact_circles);
    while (entries.count() > 0) entries.pop();
    entries.append(c);
    return c;
  }
  // Links of the constraint in the body's list.
  int32_t links_of(const constraint* c, body_base* body) {
    int32_t n = 0;
    for (body_link* l = w->contacts.head(w->contacts.index_of(body)); l != nullptr; l = l->next) {
      if (l->owner == c) ++n;
    }
    return n;
  }

  void* handle = nullptr;
  world* w = nullptr;
  object_list entries;
  object_list bodies, links;
  body_base *upper = nullptr, *lower = nullptr, *ground = nullptr;
};

TEST_F(ContactManager, PinsJoinBodiesIntoOneIslandOnce) {
  prepare(0);
  // Both pins once (the ground pin from the free side); the value drive's
  // links lie in front, outside every island.
  EXPECT_EQ(collect(true), (std::vector<int32_t>{20, 31, 0}));
  ASSERT_EQ(bodies.count(), 3);
  EXPECT_EQ(bodies.at<body_base>(0)->id, 1);
  EXPECT_EQ(bodies.at<body_base>(1)->id, 2);
  EXPECT_EQ(bodies.at(2), nullptr);
  EXPECT_TRUE(collect(false).empty());  // every body is visited already
}

TEST_F(ContactManager, NewPassSeesLinksRemovedAndAddedSinceTheLast) {
  prepare(0);
  constraint* lower_pin = nullptr;
  object_list& constraints = w->the_model().constraints;
  for (int32_t i = 0; i < constraints.count(); ++i) {
    if (constraints.at<constraint>(i)->id == 31) lower_pin = constraints.at<constraint>(i);
  }
  ASSERT_NE(lower_pin, nullptr);
  EXPECT_EQ(collect(true), (std::vector<int32_t>{20, 31, 0}));
  EXPECT_EQ(collect(true), (std::vector<int32_t>{20, 31, 0}));
  w->contacts.detach(*lower_pin);
  // The lower disc, without links now, joins the bodies unclosed.
  EXPECT_EQ(collect(true), (std::vector<int32_t>{20, 0}));
  ASSERT_EQ(bodies.count(), 3);
  EXPECT_EQ(bodies.at<body_base>(2)->id, 2);
  w->contacts.attach(*lower_pin);
  EXPECT_EQ(collect(true), (std::vector<int32_t>{20, 31, 0}));
  EXPECT_TRUE(collect(false).empty());
}

TEST_F(ContactManager, ContactSetStaysAttachedUntilOtherEntriesReplaceIt) {
  prepare(0);
  take_bodies();
  constraint* first = make_contact(lower, ground);
  w->contacts.attach_contacts(entries);
  w->contacts.attach_contacts(entries);  // the same set: nothing added twice
  EXPECT_EQ(links_of(first, lower), 1);
  EXPECT_EQ(links_of(first, ground), 1);
  // The entry is released while attached, and the object that takes its
  // place (often at its address) joins other bodies: its links follow them.
  release_engine_object(first);
  constraint* second = make_contact(upper, ground);
  w->contacts.attach_contacts(entries);
  EXPECT_EQ(links_of(second, upper), 1);
  EXPECT_EQ(links_of(second, ground), 1);
  EXPECT_EQ(links_of(first, lower), 0);
  EXPECT_EQ(collect(true), (std::vector<int32_t>{20, 31, second->id, 0}));
  // Another object joining the same bodies takes over the links in place.
  constraint* third = make_contact(upper, ground);
  ASSERT_NE(third, second);
  w->contacts.attach_contacts(entries);
  EXPECT_EQ(links_of(third, upper), 1);
  EXPECT_EQ(links_of(third, ground), 1);
  EXPECT_EQ(links_of(second, upper) + links_of(second, ground), 0);
  // The same object set up again between other bodies is another set.
  third->setup_contact(lower, ground, 0, 0, nullptr, nullptr, contact_circles);
  w->contacts.attach_contacts(entries);
  EXPECT_EQ(links_of(third, lower), 1);
  EXPECT_EQ(links_of(third, upper), 0);
  EXPECT_EQ(links_of(third, ground), 1);
  release_engine_object(second);
  w->contacts.detach_contacts();
  EXPECT_EQ(links_of(third, upper) + links_of(third, ground), 0);
  release_engine_object(third);
}

// The same list given again is the same set only while it holds the same
// entries: one swapped for a contact set up before, between other bodies,
// takes the links over to those bodies; after a detach, the list links again.
// The list counts as attached (a solve then leaves it) only while it is
// unchanged and no contact was set up anew.
TEST_F(ContactManager, ListWithOtherEntriesIsAnotherSet) {
  prepare(0);
  take_bodies();
  constraint* on_upper = make_contact(upper, ground);
  constraint* on_lower = make_contact(lower, ground);
  EXPECT_FALSE(w->contacts.attached(entries));
  w->contacts.attach_contacts(entries);
  EXPECT_TRUE(w->contacts.attached(entries));
  EXPECT_EQ(links_of(on_lower, lower), 1);
  entries.pop();
  entries.append(on_upper);
  EXPECT_FALSE(w->contacts.attached(entries));
  w->contacts.attach_contacts(entries);
  EXPECT_TRUE(w->contacts.attached(entries));
  EXPECT_EQ(links_of(on_lower, lower), 0);
  EXPECT_EQ(links_of(on_upper, upper), 1);
  on_lower->setup_contact(lower, ground, 0, 0, nullptr, nullptr, contact_circles);
  EXPECT_FALSE(w->contacts.attached(entries));
  w->contacts.attach_contacts(entries);
  w->contacts.detach_contacts();
  EXPECT_FALSE(w->contacts.attached(entries));
  w->contacts.attach_contacts(entries);
  EXPECT_EQ(links_of(on_upper, upper), 1);
  EXPECT_EQ(links_of(on_upper, ground), 1);
  w->contacts.detach_contacts();
  release_engine_object(on_upper);
  release_engine_object(on_lower);
}

// A set that keeps the bodies of the attached set's first entries and
// changes the rest links as a new attachment of it would: every body's
// contact links follow its other links, in the order of the entries.
TEST_F(ContactManager, ChangedSetLinksAsANewAttachmentWould) {
  prepare(0);
  take_bodies();
  using bodies_pair = std::pair<body_base*, body_base*>;
  const bodies_pair ug{upper, ground}, lg{lower, ground}, ul{upper, lower};
  std::vector<std::pair<std::vector<bodies_pair>, std::vector<bodies_pair>>> cases = {
      {{ug, lg, ul}, {ug, lg, ug}},  // the last entry other
      {{ug, lg, ul}, {ug, ul, lg, ug}},  // one entry inserted
      {{ug, lg}, {ug, lg, ul}},  // one entry more
      {{ug, lg, ul}, {ug}},  // fewer entries
      {{ug, lg, ul}, {lg, ug, ul}},  // the first entry other
      {{ug, lg}, {ug, lg}},  // the same bodies: the links pass on
      {{ul, ug, lg}, {ul, lg}},  // an entry between others gone
      {{ul, lg}, {ul, ug, lg}},  // an entry between others new
      {{ul, ug, lg, ug}, {ug, ul, lg, lg, ug}},  // kept ones between new ones
      {{}, {ug, ul}},  // all new
  };
  // And sets of any order, which the pair pass never gives.
  std::mt19937 random(7);
  const bodies_pair any[] = {ug, lg, ul};
  auto some = [&] {
    std::vector<bodies_pair> set(random() % 6);
    for (bodies_pair& p : set) p = any[random() % 3];
    return set;
  };
  for (int k = 0; k < 100; ++k) cases.emplace_back(some(), some());
  auto fill = [](object_list& list, const std::vector<bodies_pair>& pairs) {
    for (const bodies_pair& p : pairs) {
      auto* c = static_cast<constraint*>(new_engine_object(object_type::contact));
      c->setup_contact(p.first, p.second, 0, 0, nullptr, nullptr, contact_circles);
      list.append(c);
    }
  };
  using link_view = std::tuple<const model_object*, int32_t, int32_t>;  // owner, body, other
  const int32_t body_count = w->contacts.index_of(ground) + 1;
  auto link_lists = [&] {
    std::vector<std::vector<link_view>> lists(body_count);
    for (int32_t i = 0; i < body_count; ++i) {
      for (body_link* l = w->contacts.head(i); l != nullptr; l = l->next)
        lists[i].emplace_back(l->owner, l->body_index, l->other_index);
    }
    return lists;
  };
  const auto pins_only = link_lists();
  for (const auto& [before, after] : cases) {
    object_list attached, changed;
    fill(attached, before);
    fill(changed, after);
    w->contacts.attach_contacts(attached);
    w->contacts.attach_contacts(changed);
    auto expected = pins_only;
    for (int32_t e = 0; e < changed.count(); ++e) {
      const int32_t i = w->contacts.index_of(after[e].first), j = w->contacts.index_of(after[e].second);
      expected[i].emplace_back(changed.at<model_object>(e), i, j);
      expected[j].emplace_back(changed.at<model_object>(e), j, i);
    }
    EXPECT_EQ(link_lists(), expected) << before.size() << " -> " << after.size();
    w->contacts.detach_contacts();
    EXPECT_EQ(link_lists(), pins_only);
    for (object_list* list : {&attached, &changed}) {
      for (int32_t k = 0; k < list->count(); ++k) release_engine_object(list->at<model_object>(k));
      list->free();
    }
  }
}

TEST_F(ContactManager, DrivenBodyIsNeverVisited) {
  prepare(1);
  EXPECT_EQ(collect(true), (std::vector<int32_t>{20, 31, 0}));
  ASSERT_EQ(bodies.count(), 2);
  EXPECT_EQ(bodies.at<body_base>(0)->id, 1);
  EXPECT_FALSE(w->contacts.body_is_free(w->the_model().body_count));  // the ground
}

}  // namespace
