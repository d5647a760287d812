// The contact manager: for every body, the links that constraints with drives
// and contact entries make to other bodies (in both directions), and the
// islands of movable bodies that those links join.
#pragma once

#include <cstdint>
#include <vector>

#include "base/handle_list.h"
#include "base/object_list.h"
#include "objects/constraint.h"
#include "objects/engine_registry.h"

namespace qleng {

class body_base;
class world_model;

// A pool record (pool 201).
struct body_link {
  pool_record header;
  int32_t body_index;
  int32_t other_index;
  constraint* owner;
  int32_t attachment;
  body_link* next;
};

class contact_manager {
 public:
  contact_manager() = default;
  ~contact_manager();
  contact_manager(const contact_manager&) = delete;
  contact_manager& operator=(const contact_manager&) = delete;

  void reset();
  void build(world_model& model);
  void release();

  // Links of a constraint whose equations have no class from 0 to 4 go to
  // the front of the lists, where islands and link walks do not see them.
  void attach(constraint& c);
  void detach(constraint& c);
  // Makes the contact entries the attached contact set. The entries that
  // join the same bodies as the attached set's, entry by entry from the
  // first, keep their links in their order (passed to the new entries where
  // those are other objects); the rest of the attached set's links are
  // replaced by the rest of the entries', in the order a new attachment of
  // all entries would give. The kept set's links are removed by their
  // records, so its entries may be gone already.
  void attach_contacts(const object_list& entries);
  // Whether entries are the list attached last, unchanged since, with no
  // constraint set up anew: attaching them again would change nothing.
  bool attached(const object_list& entries) const {
    return attached_setups_ == constraint::setups && &entries == standing_list_ &&
           entries.stamp() == standing_stamp_;
  }
  void detach_contacts();
  // A link from body a to body b: at the front of a's list, else before
  // `before` (a link behind a's front ones) or last.
  body_link* add_link(int32_t a, int32_t b, int32_t attachment, bool front, constraint* c,
                      body_link* before = nullptr);
  void remove_link(int32_t a, int32_t b, constraint* c);

  // Appends island after island to the two lists, each closed by a null
  // entry; a movable body without links joins the bodies list unclosed. A
  // new pass over the same bodies with no link added or removed since the
  // last one appends that pass's islands again without a walk.
  void collect_islands(const object_list& bodies, object_list& island_bodies,
                       object_list& island_links, bool new_pass);
  // Whether a new pass over bodies would append the last new pass's islands
  // again: no link was added or removed since.
  bool islands_stand(const object_list& bodies) const {
    return kept_changes_ == link_changes_ && kept_from_ == &bodies && kept_count_ == bodies.count();
  }
  // Changes whenever a link is added or removed or passed to another owner:
  // the same version, the same links with the same owners.
  int64_t version() const { return link_changes_ + owner_passes_; }

  template <class Function>
  void for_each_link(int32_t i, Function&& function);
  bool body_is_free(int32_t i) const;

  int32_t index_of(const body_base* body) const;
  // The body of an index; the body count names the ground body.
  body_base* body(int32_t i) const;
  bool built() const { return body_count >= 0; }
  body_link* head(int32_t i) const { return heads_.at<body_link>(i); }

 private:
  void visit(int32_t i);
  void forget_kept_islands();
  body_link* first_back(int32_t i) const { return first_back_.at<body_link>(i); }
  void free_lists();
  // How many of the entries, from the first, join the bodies that the
  // attached set's records join, record for record: joined_records counts
  // their records, owners_differ tells whether some records compared have
  // other owners.
  int32_t joined_entries(const object_list& entries, int32_t& joined_records, bool& owners_differ);
  // Whether the entries are the attached set's owners, in order, with no
  // constraint reset or set up since the set was attached or last found
  // the same: then they join the same bodies. The list last found so, with
  // the stamp it had then, is.
  bool same_set_standing(const object_list& entries) const;
  // The first count entries' links and records pass to them.
  void pass_links_to(const object_list& entries, int32_t count);
  void relink_from(const object_list& entries, int32_t first, int32_t records);
  bool relink_changes(const object_list& entries, int32_t first, int32_t records);
  // Links both directions of every pair of c; recorded, as one of the
  // attached contact set.
  void link_pairs(constraint& c, bool recorded);

  // One attached contact pair: its owner, attachment, the two bodies and the
  // links made for it in both directions.
  struct contact_record {
    constraint* owner;
    int32_t attachment;
    int32_t first;
    int32_t second;
    int32_t front;
    body_link* links[2];
  };
  contact_record* attached_records() const {
    return static_cast<contact_record*>(contact_records_.data());
  }

  object_list heads_;
  object_list first_back_;
  handle_list visit_marks_{sizeof(int32_t)};
  world_model* model_ = nullptr;
  int32_t body_count = -1;
  int32_t pass_stamp_ = 1;
  object_list* island_bodies_ = nullptr;
  object_list* island_links_ = nullptr;
  // Links added and removed so far, and the last new pass's islands with
  // the count they were collected at (-1: none kept).
  int64_t link_changes_ = 0;
  int64_t owner_passes_ = 0;
  int64_t kept_changes_ = -1;
  const object_list* kept_from_ = nullptr;
  int32_t kept_count_ = 0;
  object_list kept_bodies_;
  object_list kept_links_;
  handle_list contact_records_{sizeof(contact_record)};
  // relink_changes' work: each entry's matched record, which records are
  // kept (then where they move), the records in the entries' order, and by
  // body index the next link on each body (null where none is).
  std::vector<int32_t> match_, kept_;
  std::vector<contact_record> placed_;
  std::vector<body_link*> before_links_;
  uint64_t attached_setups_ = 0;
  const object_list* standing_list_ = nullptr;
  uint64_t standing_stamp_ = 0;
};

bool same_rigid_group_of_indices(int32_t i, int32_t j);
body_base* root_of_body(body_base* body);
body_base* next_welded(body_base* body);

template <class Function>
void contact_manager::for_each_link(int32_t i, Function&& function) {
  if (!body_is_free(i)) return;
  for (body_base* b = root_of_body(body(i)); b != nullptr; b = next_welded(b)) {
    for (body_link* link = first_back(index_of(b)); link != nullptr; link = link->next) {
      if (link->body_index != link->other_index &&
          !same_rigid_group_of_indices(link->body_index, link->other_index)) {
        function(*link);
      }
    }
  }
}

}  // namespace qleng
