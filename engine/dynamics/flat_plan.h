// The flat evaluation of an island's plan: per-plan arrays of the island's
// links (each link's pair, its drives and the force sums of its two bodies)
// taken once while the plan's links and drives stand, so that an evaluation
// passes over them instead of walking constraint -> drives -> pair -> bodies
// for every link.
#pragma once

#include <cstdint>
#include <vector>

#include "collision/contact_manager.h"
#include "dynamics/drive_numbers.h"
#include "math/engine_vector.h"
#include "objects/constraint.h"
#include "objects/point_pair.h"

namespace qleng {

class body_base;
class drive;

class flat_plan {
 public:
  // Hands the solved forces of the island of links (those of a plan whose
  // variables are drives, numbered by numbers) to the bodies: each link
  // whose constraint's moving drives are all variables sums its force per
  // rigid group, and each group takes its sum once; any other link goes
  // through its constraint. contents names the links and drives (a new
  // value: others); the arrays are taken anew for others than those of the
  // last two takings (contacts take turns with their objects from one step
  // to the next, so a steady contact set has the contents of two steps
  // before).
  void apply_forces(const std::vector<const body_link*>& links, const drive_numbers& numbers, int64_t contents);
  // Hands the solved impulses of the same island to the bodies, link by
  // link in the island's order, each as its constraint would hand it on
  // (every body takes and records each impulse as it comes): the links of
  // the same arrays go straight to their pairs, and an island with any
  // other link goes through its constraints.
  void apply_impulses(const std::vector<const body_link*>& links, const drive_numbers& numbers, int64_t contents);

  // The coupling terms of each slot (a drive at an attachment of its
  // constraint): sources_stand answers whether the sources in use, or those
  // used before them (which then come into use), are those of the plan's
  // links and drives as contents names them, else take_source is given
  // each slot in turn from slot 0; slot_terms then writes each slot's terms
  // (coupling_term_count apart) and its first attached body's rigid group.
  // With keep_groups, the groups of the pairs' slots are kept while no
  // constraint is set up (a pair joins other bodies only when its
  // constraint is); else they are found anew (tests compare the two).
  bool sources_stand(int64_t contents);
  void start_sources(int64_t contents);
  void take_source(drive& d, int32_t attachment);
  void slot_terms(double* terms, body_base** first_groups, bool keep_groups);

 private:
  struct flat_link {
    const body_link* link;
    point_pair* pair;
    body_base* body_a;
    body_base* body_b;
    // Where the constraint records its solved results (by mode), and the
    // solved force and impulse of each local component (x, y, angle): its
    // drive's, or a zero where no drive moves it.
    vec3* accumulated;
    const double* force[3];
    const double* impulse[3];
    // The constraint's drive count, and its bodies' entries in the sums
    // (-1: a body forces do not move).
    int32_t drive_count;
    int32_t sum_a, sum_b;
  };
  void take(const std::vector<const body_link*>& links, const drive_numbers& numbers, int64_t contents);
  // The taking of contents: the one in use, the one before it (which then
  // comes into use), or one taken anew.
  struct taking;
  taking& taking_of(const std::vector<const body_link*>& links, const drive_numbers& numbers, int64_t contents);
  // Whether a constraint was set up since the taking's links last stood
  // (each link must then be checked), counting the links as standing now.
  static bool check_links(taking& t);
  // Whether the link's pair joins the bodies taken, and its constraint
  // has the drives taken (a contact's pair is set up anew at each step).
  static bool stands(const flat_link& f) {
    return f.pair->body_a() == f.body_a && f.pair->body_b() == f.body_b && f.link->owner->drive_count == f.drive_count;
  }
  // A body's entry in the sums, its rigid group's first one in this taking
  // (-1: a body forces do not move).
  int32_t sum_of(body_base* body);
  // Applies a link's solved results of mode through its constraint.
  static void apply_through_owner(const body_link& link, int32_t mode);

  // A slot's source: its pair and the pair's component (the second: a
  // quarter turn on), or a turning drive's pair; the drive itself where
  // its constraint's pairs are a force group's (attached on request).
  struct slot_source {
    point_pair* pair;
    bool second, turning;
    drive* d;
    int32_t attachment;
  };
  // The sources taken for some contents (0: none), and whether the first
  // groups of their pairs are kept, as the count of constraint setups stood
  // at groups_setups.
  struct source_set {
    int64_t contents = 0;
    std::vector<slot_source> sources;
    std::vector<body_base*> first_groups;
    bool groups_kept = false;
    uint64_t groups_setups = 0;
  };
  // The sources in use and those before them.
  source_set sources_, sources_before_;

  // The arrays taken for some contents (0: none).
  struct taking {
    int64_t contents = 0;
    // The count of constraint setups when the links last stood.
    uint64_t checked_setups = 0;
    std::vector<flat_link> flat;
    std::vector<const body_link*> other_links;
    // The rigid groups the sums are of.
    std::vector<body_base*> roots;
    std::vector<vec3> sums;
  };
  // The taking in use and the one before it.
  taking now_, before_;
  // By a group's body index: the taking that gave it an entry and that entry.
  uint64_t takings_ = 0;
  std::vector<uint64_t> root_marks_;
  std::vector<int32_t> root_sums_;
};

}  // namespace qleng
