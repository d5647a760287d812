// The constraint and contact force solver. For each island it solves the
// symmetric system A x = b of the island's drive variables: equality
// variables, one-sided variables (force of one sign) and friction variables
// bounded by the normal forces they are linked to. The complementarity
// problem is solved by a plain linear solve, a search over active sets, or a
// linear program.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/object_list.h"
#include "dynamics/drive_numbers.h"
#include "dynamics/flat_plan.h"
#include "dynamics/joint_pass.h"
#include "math/band_lu.h"
#include "objects/constraint.h"

namespace qleng {

class body_base;
class constraint;
class contact_manager;
class drive;
struct body_link;
struct contact_gains;
struct run_statistics;

// Variable classes, numbered in this order within an island.
enum variable_class : int32_t {
  variable_equality = 0,
  variable_one_sided = 1,
  variable_other_sign = 2,
  variable_friction = 3,
};

// States of a friction variable in the active-set search.
enum friction_mode : int32_t { friction_stick = 1, friction_slide = 2, friction_slide_back = 3 };

class force_solver {
 public:
  force_solver() = default;
  ~force_solver();
  force_solver(const force_solver&) = delete;
  force_solver& operator=(const force_solver&) = delete;

  void ensure_capacity(int32_t n);
  void release();

  // Solves every island of the links list (islands closed by a null entry,
  // an empty island ending the list) for forces (mode 1) or impulses (mode
  // 2), and hands every solved value to its drive. links_version names the
  // list and its links' owners: the same version, the same links (0: none).
  void solve(const object_list& links, int64_t links_version, contact_manager& manager, int32_t mode,
             bool at_start, bool warn);
  // At a step's start or a later stage of it, solves the one island of the
  // last force solve again from the evaluation's state records (by the
  // bodies' list indices) and the accelerations of the bodies' forces
  // before the solve, when the joint pass took it and its links stand
  // (links_version as then): the drives take their forces, and the solved
  // forces' sums on the bodies of the list are added to applied. False,
  // with nothing handed on, when the general solve is to take it.
  bool solve_held_pins(int64_t links_version, contact_manager& manager, const double* states,
                       const vec3* accelerations, vec3* applied);
  // The same with the bodies loaded: the pass reads and checks them as the
  // general solve does, and hands the forces to them and the constraints.
  bool solve_loaded_pins(int64_t links_version, contact_manager& manager);
  // Whether the last solve leaves one for solve_held_pins: it was of
  // forces, of one steady island, which the joint pass took.
  bool held_pins_ready() const { return use_held_pins && held_pins_; }
  // Collects the islands of links into the plans as a solve would, solving
  // nothing.
  void plan_islands(const object_list& links, int64_t links_version);
  // Calls on(d) for each variable of the classes up to last of the islands
  // that the last collection planned, island by island in class order.
  template <class On>
  void for_each_planned_variable(int32_t last, On on) const {
    for (int32_t k = 0; k < planned_islands; ++k) {
      const island_plan& p = plans[k];
      for (int32_t i = 0; i < p.mode_ends[last]; ++i) on(*p.drives[i]);
    }
  }

  // With A, b, the class counts in mode_ends, and the friction inputs
  // (static_coefficient, companion, friction_partner) in place: solves the
  // island's n variables into forces.
  void solve_system(int32_t n, bool warn);
  // Whether the island's one-sided variables are too many for the search
  // over active sets: the program method solves it.
  bool program_decides(int32_t n) const;

  // Hands the results of the last solve of links (mode 1 forces, mode 2
  // impulses) to the bodies: those of each island's plan in a flat pass,
  // everything else through the links' constraints.
  void apply_solved(const object_list& links, int32_t mode);
  // An island of the last solve that was solved, by the positions of its
  // first link and closing null, and whether its plan's joint pass took its
  // forces (it then hands them on).
  struct solved_island {
    int32_t first, end;
    bool by_pass;
  };
  // In island order (that of plans).
  std::vector<solved_island> solved_islands;
  // Per plan: its flat arrays.
  std::vector<flat_plan> flat_plans;
  // Per plan: the pass for an island of pin joints alone.
  std::vector<joint_pass> joint_passes;
  // Whether islands of pin joints alone take the pass (tests compare it
  // with the general path).
  bool use_joint_pass = true;
  // Whether a held stage may take the pass from the state records (tests
  // compare it with the general path).
  bool use_held_pins = true;
  // Whether impulses reach the bodies by the islands' flat plans (tests
  // compare it with the path through the links' constraints).
  bool use_flat_impulses = true;
  // Whether the sweeps visit body rows in the order of their chains rather
  // than of their numbers (tests compare the two).
  bool use_chain_order = true;
  // Whether each island keeps its body rows while another's are in use
  // rather than finding them again at its turn (tests compare the two).
  bool keep_island_rows = true;
  // Whether a plan whose pattern is that of the band's numbering keeps the
  // numbering rather than finding it anew (tests compare the two).
  bool reuse_band_numbering = true;

  // Records the pattern of A's first n rows and columns, for a caller that
  // fills A itself (assembly records it as it goes).
  void find_coupling_pattern(int32_t n);
  // Solves for the first k variables of order; answers whether the system
  // was singular beyond a small residual.
  bool linear_solve(int32_t k, bool warn);
  // Searches active sets of k variables from position p with f one-sided and
  // g friction variables undecided; answers whether a consistent set was found.
  bool search_active_sets(int32_t k, int32_t p, int32_t f, int32_t g);
  void program_method(int32_t n, int32_t e, int32_t f, int32_t g);
  // Static coefficient times the normal forces that name friction variable
  // phi among the first k positions of order; normal_sum without the factor.
  double friction_bound(int32_t phi, int32_t k) const;
  double normal_sum(int32_t phi, int32_t k) const;

  double largest_diagonal = 0.0;
  double largest_rhs = 0.0;
  double force_tolerance = 0.0;
  // Whether forces start from the drives' solved forces or last impulses (x
  // holds them when solve_system begins) instead of the linear program's.
  bool warm_start = false;
  // Whether the sweeps start from those forces scaled by the s of 0 to 1
  // that brings s A x nearest to b (impulses of the step before: a settling
  // stack asks a little less at each step, and an impact's impulse is no
  // start for the contact it left at rest).
  bool scale_start = false;
  // Whether this solve is of forces at a step's start or at one of its later
  // stages (where the stepper holds the feedback); impulses are neither.
  bool step_start_solve = false, later_stage_solve = false;
  // Whether the last solve met a system that is singular or inconsistent
  // (whose warning a solve that warns posts).
  bool met_singular = false;
  object_list variables;
  // Each variable's link, as a collection lists it: only the walk and a
  // change of plan read them (the listing of a kept island's planned
  // variables leaves them as they are).
  object_list variable_entries;
  int32_t mode_ends[4] = {};
  run_statistics* statistics = nullptr;

  double** coupling = nullptr;     // A
  double** work_matrix = nullptr;  // W, also the simplex tableau
  double* rhs = nullptr;           // b
  double* work_rhs = nullptr;      // r
  double* forces = nullptr;        // x
  double* work_solution = nullptr; // s
  double* full_set_forces = nullptr;
  double* static_coefficient = nullptr;
  double* companion = nullptr;
  int32_t* pivots = nullptr;
  int32_t* simplex_nonbasic = nullptr;
  int32_t* simplex_basic = nullptr;
  int32_t* simplex_columns = nullptr;
  int32_t* simplex_rows = nullptr;
  int32_t* simplex_artificial = nullptr;
  int32_t* order = nullptr;
  int32_t* identity = nullptr;
  int32_t* friction_state = nullptr;
  int32_t* friction_partner = nullptr;
  int32_t* partner_count = nullptr;
  int32_t** coupled_columns = nullptr;  // the lists of each row's other columns of A that are not 0
  int32_t* coupled_count = nullptr;
  int32_t* listed_rows = nullptr;     // where each row's list starts in coupled_columns (and W)
  int32_t* listed_offsets = nullptr;
  int32_t* row_starts = nullptr;  // LU work storage: each row's first non-zero column
  // The variables grouped by constraint, each group in increasing number,
  // with the attachment of each one's link: a link finds its constraint's
  // variables where the constraint records them under the assembly's stamp.
  struct owner_entry {
    constraint* owner;
    int32_t number, attachment;
  };
  owner_entry* owner_index = nullptr;
  int64_t assembly_stamp = 0;
  // Each row's columns of A that were made non-zero (a superset of its
  // non-zeros: an entry may cancel to 0 again), the sparse pattern of the
  // linear solves; pattern_overflow when a row's list ran out of room.
  int32_t** coupling_pattern = nullptr;
  int32_t* pattern_count = nullptr;
  bool pattern_overflow = false;
  // Each variable's position among the first k of order, else -1.
  int32_t* work_position = nullptr;
  // The work system's decomposition in band form, used when its band is
  // narrow (chains, and most contact islands), else the dense one.
  band_lu band;
  int32_t capacity = 0;

  // A link as an assembly plan sees it: its constraint named by the
  // position of the constraint's first link in the island.
  struct link_shape {
    int32_t owner, attachment, body_index, other_index;
    bool grouped;
    bool operator==(const link_shape&) const = default;
  };
  // A drive the collection took, at its link's position in the island.
  struct collected_drive {
    drive* d;
    int32_t link, sub_kind;
    bool operator==(const collected_drive&) const = default;
  };
  // A run couples row own through one of the plan's bodies, with the steps
  // up to end (from the last run's end): a step adds the coupling of the
  // terms in slot with the row's terms to entry target of the plan's
  // entries (the diagonal of each row, then the pairs of its pattern).
  // own_at is where the row's terms of the side the body is on start in
  // slot_terms.
  struct coupling_run {
    int32_t own, body, end, own_at;
  };
  struct coupling_step {
    int32_t slot, target;
  };
  // A step as the sums take it: the coupling of the terms at at and own_at
  // of slot_terms through the plan body whose inverse mass and moment are
  // at inertia_at of the plan's inertia, added to entry target.
  struct coupling_sum {
    int32_t target, at, own_at, inertia_at;
  };
  // Assembly plans, one per island of the last solve in island order: what
  // the walk over the island's body links found, kept while the island
  // keeps its shape (the evaluations of one step share their links, and
  // the contacts made anew at each step mostly have the last step's shape).
  // Slots past the variable count hold a drive's terms at another
  // attachment than its own.
  struct island_plan {
    std::vector<link_shape> shape;
    std::vector<const constraint*> owners;  // of each link
    std::vector<const body_link*> links;
    // The drives the collection took from the links, in its order: an
    // island with the same links and these drives keeps the plan as it is.
    std::vector<collected_drive> collected;
    std::vector<drive*> drives;
    std::vector<int32_t> entry_links;  // each variable's link among the island's
    // Names the links and drives: a new stamp whenever either is taken anew
    // (the flat plan's arrays hold pointers to both).
    int64_t contents = 0;
    // The variables' numbers by drive.
    drive_numbers numbers;
    // The body indices of the variables' links, each once, in the order the
    // variables first name them.
    std::vector<int32_t> variable_bodies;
    // Each variable's last chain end drive (one-sided variables) and its
    // number, found again only when the drive differs.
    std::vector<std::pair<const drive*, int32_t>> partners;
    int32_t mode_ends[4] = {};
    bool walked = false;
    int64_t version = 0;
    // The mass ratio warning's answer for the variables' bodies, kept for
    // the plan version it was found at (0: none kept).
    int64_t mass_ratio_version = 0;
    bool mass_ratio_warns = false;
    int32_t lightest = -1, heaviest = -1;
    // Where the island's links lie in the list it was last taken from (the
    // first and the closing null), and whether its constraints' engaged
    // drives change only when a constraint is set up anew: then an island of
    // a list of the same version is this island, with these drives.
    int32_t first_link = 0, end_link = 0;
    bool steady = false;
    // Whether the island's last force solve at a step's start ran its sweeps
    // to their limit without settling.
    bool start_unsettled = false;
    std::vector<int32_t> slot_variables, slot_attachments;
    std::vector<body_base*> bodies;
    // Per body: its inverse mass and moment, and the plan version they stand
    // for (0: none). Without formulas a body's group, mass and moment stay
    // as they are for the run (welds and composite masses are made before
    // it): the plan keeps them while its version does.
    std::vector<double> inertia;
    int64_t inertia_version = 0;
    std::vector<coupling_run> runs;
    std::vector<coupling_step> steps;
    // Whether each run holds one step of its row's diagonal, at the row's
    // own slot: with body rows, the diagonal is then the sum of each row's
    // sides' terms with themselves.
    bool diagonal_once = true;
    std::vector<std::pair<int32_t, int32_t>> pattern;  // the pairs i > j that steps reach
    // The steps as sums, those of the diagonal apart from those of the
    // pairs, in the steps' order.
    std::vector<coupling_sum> diagonal_sums, pair_sums;
    // The placement of the runs' sides, and the one the sums are of (found
    // when first asked for: the sweeps in body space read none of them).
    int64_t sides_stamp = 0, sums_stamp = 0;
    // The rigid groups of each slot's first body for which the runs and
    // sums know their sides, and of each body as last taken (empty: none).
    std::vector<body_base*> slot_roots, body_roots;
    // Each row's other columns that the pattern reaches, in increasing
    // order, and their entries: row i's from row_starts[i] to
    // row_starts[i + 1]; listed when first asked for after the walk (the
    // sweeps in body space and most solves never read them).
    std::vector<int32_t> row_starts, row_columns, row_entries;
    bool rows_listed = false;
    // The objects the plan had before its last ones, the links and contents
    // they came with, and the plan version they were of: contacts take turns
    // with their objects from one step to the next, so that an island of the
    // step before last has them again.
    struct objects {
      int64_t version = 0;
      std::vector<const constraint*> owners;
      std::vector<const body_link*> links;
      int64_t contents = 0;
      std::vector<collected_drive> collected;
      std::vector<drive*> drives;
      drive_numbers numbers;
      std::vector<std::pair<const drive*, int32_t>> partners;
      bool steady = false;
    };
    objects before;
    // Exchanges the plan's objects with those it had before.
    void swap_objects() {
      std::swap(owners, before.owners);
      std::swap(links, before.links);
      std::swap(contents, before.contents);
      std::swap(collected, before.collected);
      std::swap(drives, before.drives);
      std::swap(numbers, before.numbers);
      std::swap(partners, before.partners);
      std::swap(steady, before.steady);
    }
  };
  std::vector<island_plan> plans;
  island_plan* plan = nullptr;
  // Whether the last solve was of forces, of one steady island, whose
  // joint pass took it.
  bool held_pins_ = false;
  // The links version and constraint setups count of the last collection
  // of every island (0: none, or one that did not end), and how many
  // islands of it have plans (the first ones).
  int64_t collected_version = 0;
  uint64_t collected_setups = 0;
  int32_t planned_islands = 0;
  // Whether the constraints of the last collected island engage steadily.
  bool collected_steady = false;
  // Each variable's link position in its island, from the collection.
  std::vector<int32_t> entry_positions;
  // The plan version whose variables the list of variables holds (0: none),
  // so that a kept island lists them once.
  int64_t listed_version = 0;
  // A off its diagonal is 0 outside these entries: an assembly of another
  // plan than written_version's clears what the last one wrote, one of the
  // same plan writes over it. (The diagonal is the island's own for its
  // variables, which every reader of A stays within: what lies past them
  // is never read, and is left as it is.)
  std::vector<std::pair<int32_t, int32_t>> written_pairs;
  int64_t written_version = 0;
  // Whether the entries off A's diagonal are not yet in A: the assembly
  // sums and writes the diagonal, and sums the pairs' entries when the
  // listed rows or a reader of A ask for them (pair_entries,
  // write_coupling), so that sweeps in body space never sum them. An
  // assembly from the body rows leaves its diagonal to that writing too
  // (it keeps it as the sweeps' diagonal): A's rows lie far apart, and the
  // sweeps read none of them.
  bool coupling_pending = false;
  bool pairs_summed = false;
  // The plan version whose full, plain work system the band's numbering was
  // found for (0: none).
  int64_t band_version = 0;
  bool band_pays = false;
  // The size and pattern pairs of the plain system the band's numbering was
  // last found for, while no other system's has replaced it (size -1: none).
  int32_t band_pattern_size = -1;
  std::vector<std::pair<int32_t, int32_t>> band_pattern;
  // Counts the numberings found for plans' bands.
  int64_t band_orders = 0;
  // For a band of pairs found for a plan: each pair entry's slot in the
  // band's blocks (empty: no such band); the plan's pair sums aimed at those
  // slots, for the sides placed at band_sums_stamp; and the blocks of the
  // last solve.
  std::vector<int32_t> coupling_slots;
  std::vector<coupling_sum> band_sums;
  int64_t band_sums_stamp = 0;
  std::vector<double> band_couplings;
  // The plan version whose pattern coupling_pattern holds (0: another).
  int64_t pattern_version = 0;
  // Work storage of collection, walks and assembly.
  std::vector<collected_drive> collected;
  std::vector<link_shape> shape;
  std::vector<int32_t> walk_marks;
  std::vector<int32_t> column_entries;  // per column: its entry in the walk's row
  std::vector<int64_t> body_listings;  // per body index: the plan change that listed it
  int64_t walk_count = 0;
  // The walk's links to the island at a body: the owner entries of the
  // link's constraint and the link's attachment.
  struct island_link {
    const owner_entry *first, *end;
    int32_t attachment;
  };
  std::vector<island_link> island_links;
  // Per body index: the walk that listed its links to the island, where
  // they lie in island_links, and its slot (-1: none, for a body without).
  struct walked_body {
    int64_t walk = 0;
    int32_t first = 0, end = 0, slot = -1;
  };
  std::vector<walked_body> walked_bodies;
  // Per slot, coupling_term_count apart: its terms (point_coupling's form);
  // and its first body's rigid group.
  std::vector<double> slot_terms;
  std::vector<body_base*> slot_first_bodies;
  // Per plan entry: its sum (the diagonal's only where the assembly did not
  // take it from the body rows).
  std::vector<double> entry_values;

  // A body's motion, or a row's response at a body: x and y together, so
  // that a visit moves them in one step, and turn.
  using lane_pair = double __attribute__((vector_size(16)));
  struct motion {
    lane_pair xy;
    double turn;
  };
  // Sweeps in body space: row i's product is the sum over the (at most
  // two) bodies it couples through of its terms there times the body's
  // motion (the sum of each row's response, inverse inertia times terms,
  // times its force), whatever the number of rows the body couples.
  // The terms are kept by component, each pair side 0's and side 1's, so
  // that a product takes both sides in one step.
  struct side_pairs {
    lane_pair x, y, turn;
  };
  struct body_row {
    side_pairs terms;
    motion response[2];
    int32_t body[2];
    motion* motion_of[2];  // the bodies' entries of the set's motions, set as the rows' bodies are found
    // Side k's terms, and the response through a body of those inverses of
    // mass and moment.
    void set_side(int32_t k, const double* side_terms, double inverse_mass, double inverse_moment) {
      const lane_pair xy{side_terms[0], side_terms[1]};
      const double turn = side_terms[2];
      terms.x[k] = xy[0];
      terms.y[k] = xy[1];
      terms.turn[k] = turn;
      response[k] = {xy * inverse_mass, turn * inverse_moment};
    }
    void negate_side(int32_t k) {
      for (lane_pair* t : {&terms.x, &terms.y, &terms.turn}) (*t)[k] = -(*t)[k];
      response[k] = {-response[k].xy, -response[k].turn};
    }
  };
  // Each row's two sides as the listing reads them: where the terms lie in
  // slot_terms (-1: no body) and the body's inertia in the plan's.
  struct body_row_side {
    int32_t terms_at, inertia_at;
  };
  // An island's body rows: the rows, their bodies' motion (per plan body and
  // the still one), the plan version whose rows' bodies they hold (0: none),
  // whether its coupling fits them, each row's runs at its two bodies (-1:
  // none), its sides as placed at sides_stamp (the bodies and signs stay
  // with the plan, the terms change at every evaluation), and the order in
  // which the sweeps visit them: whether it stands for the rows' bodies and
  // the friction bounds, and the class ends it was found for.
  struct body_row_set {
    std::vector<body_row> rows;
    std::vector<motion> motions;
    int64_t version = 0;
    bool fit = false;
    std::vector<int32_t> runs;
    std::vector<body_row_side> sides;
    int64_t sides_stamp = 0;
    std::vector<int32_t> order;
    bool order_stands = false;
    int32_t order_ends[3] = {};
  };
  // The rows in use.
  body_row_set row_set;
  // Whether the system being solved comes from the plan's assembly (so that
  // body rows can be listed), and whether they are listed for it.
  bool assembled_from_plan = false;
  bool body_rows_listed = false;
  std::vector<double> inverse_diagonal;
  // Per one-sided variable of the sweeps: the entry of r its force adds to.
  std::vector<double*> normal_entries;
  // Whether the last assembly listed the body rows and summed A's diagonal
  // from them, as the sweeps' diagonal (A takes it when its entries are
  // written).
  bool rows_assembled = false;
  // The work lists of the visiting order.
  std::vector<int32_t> sweep_levels;
  std::vector<int32_t> level_counts;
  std::vector<int32_t> last_visit;
  // The body rows of each island of the solves but the one whose rows are in
  // use, kept while another's are: the islands of a pile take turns at every
  // evaluation, and each finds its rows again only when its own plan changes.
  std::vector<body_row_set> kept_rows;
  // The island whose body rows are in use (-1: none of the kept ones).
  int32_t rows_island = -1;

 private:
  // Collects island after island of links into the plans, and when
  // listing, calls on(n) with each island's n variables listed and its plan
  // selected.
  template <class On>
  void for_each_island(const object_list& links, int64_t links_version, bool listing, On on);
  // Collects the variables of the island at links[at], whose plan would be
  // the one numbered island; answers the position past its closing null, and
  // in kept whether the island keeps that plan's links and drives.
  int32_t collect_island(const object_list& links, int32_t at, int32_t island, bool& kept);
  // Whether the island's links from links[at] to end are those of the plan.
  static bool same_links(const island_plan& p, const object_list& links, int32_t at, int32_t end);
  // The variables of collected into the lists, class by class.
  void list_variables(const object_list& links, int32_t at);
  // The plan's variables into the list of variables (not their entries).
  void list_planned_variables(const island_plan& p);
  void build_right_sides(contact_manager& manager, int32_t mode, bool at_start);
  // Posts the mass ratio warning when the island's free bodies' masses lie
  // more than 1e5 apart. Without formulas the masses stay as they are for
  // the run: the plan keeps its answer.
  void warn_of_mass_ratio(contact_manager& manager);
  // The plan's answer for the warning, found anew.
  void find_mass_ratio(contact_manager& manager);
  // The pass of the selected plan when its island is one of pin joints
  // alone and a force solve takes it, else null.
  joint_pass* fitting_joint_pass(int32_t mode);
  // The right sides and slot terms from the pass; false when it declines
  // this evaluation.
  bool take_joint_sides(joint_pass& pass, contact_manager& manager, bool at_start);
  // Solves the island by the pass's assembly straight into the band of
  // pairs; false when that band is not the island's or its solve needs more
  // than the paired elimination (the general solve then takes it).
  bool solve_joint_blocks(joint_pass& pass, int32_t n);
  // The island of the last solve solved again as it stands, its right sides
  // and slot terms by take(pass, terms), its forces handed on by give(pass).
  template <class Take, class Give>
  bool solve_standing_pins(int64_t links_version, contact_manager& manager, Take take, Give give);
  // Assembles and solves the island's n variables (the slot terms taken
  // already when terms_taken).
  void solve_assembled(contact_manager& manager, int32_t n, int32_t mode, bool terms_taken, bool warn);
  // Counts a linear solve.
  void count_solve();
  // Puts the drives' solved forces (0 where none) into x; answers whether
  // any one-sided variable had one.
  bool take_solved_forces(int32_t n);
  // Puts the drives' last impulses (those of the same contacts at the step
  // before, 0 where none) into x; answers whether any one-sided variable had
  // one.
  bool take_solved_impulses(int32_t n);
  // Assembles A from the slot terms, taking them first unless taken (then
  // only the bodies' inertia).
  void assemble(contact_manager& manager, bool terms_taken);
  void index_by_owner(int32_t n);
  // Makes plan the island's plan numbered island, its links from links[at]
  // to the closing null at end, starting it anew when the island changed
  // (a kept island keeps it as it is).
  void select_plan(const object_list& links, int32_t at, int32_t end, int32_t island, bool kept);
  // Takes the island's objects into plan, a new version of it when the
  // island's shape changed.
  void change_plan(const object_list& links, int32_t at, int32_t end);
  // The body indices of the variables' links into plan.
  void list_variable_bodies();
  // Whether the island has the plan's constraints and drives.
  bool same_objects(const object_list& links, int32_t at, int32_t end) const;
  // The island's shape into shape.
  void take_shape(const object_list& links, int32_t at, int32_t end);
  // The link walk: records the island's coupling steps in plan.
  void walk_links(contact_manager& manager);
  // Sorts the pattern pairs the walk found for its last row (from
  // row_pattern) and points the row's steps (from the run row_runs) at
  // their entries.
  void target_row(size_t row_pattern, size_t row_runs);
  // Makes A 0 where the last assembly wrote it off the diagonal.
  void clear_written();
  // The pattern's rows into the plan's row lists, unless listed since the
  // walk.
  void list_plan_rows();
  // Makes A's entries off the diagonal (and the diagonal, after an
  // assembly from the body rows) those of the last assembly, where they are
  // still pending.
  void write_coupling();
  // Makes the coupling pattern the plan's.
  void take_plan_pattern();
  void write_plan_pattern();
  // Each pair entry's slot in the blocks of the band just found.
  void find_coupling_slots();
  // Solves the whole island's A x = b where the band pays and is one of
  // pairs, from A's diagonal as the last assembly wrote it and its pending
  // pair entries summed straight into the band's blocks: answers 0, the
  // singular code, or 1 when A is to be solved as a matrix.
  int32_t solve_from_entries(int32_t k);
  // Each slot's terms and first body's group into the work storage, and
  // the bodies' inertia; answers as take_body_inertia.
  bool take_slot_terms();
  // Each plan body's group and its inverse mass and moment into the plan,
  // unless it keeps them: answers whether the groups are those its sides
  // were placed for.
  bool take_body_inertia();
  // Points the plan's runs at the terms of the sides their bodies are on,
  // unless they are there for the groups of take_slot_terms and the bodies'
  // groups are the same.
  void place_sides(bool same_groups);
  // Where a slot's terms of the side a body of group root is on start in
  // slot_terms, for the groups the sides are placed for: side 0's where the
  // body is in the slot's first body's group.
  static int32_t side_terms_at(const island_plan& p, int32_t slot, const body_base* root);
  // The plan's sums for the placement of its sides, found unless they are.
  void take_placed_sums() {
    if (plan->sums_stamp != plan->sides_stamp) place_sums();
  }
  void place_sums();
  // Adds each sum's coupling to values[target].
  void add_couplings(const std::vector<coupling_sum>& sums, double* values);
  // The pairs' entries of the last assembly, summed on the first request.
  const double* pair_entries();
  void scale();
  // The variable number of d; -1 if none.
  int32_t number_of(const drive* d) const;
  void prepare_friction_data(int32_t n);
  // W[p][q] and r[p] of the first k positions of order.
  double work_entry(int32_t p, int32_t q) const;
  double work_right_side(int32_t p) const;
  void build_work_system(int32_t k);
  void clear_pattern(int32_t n);
  void add_to_pattern(int32_t i, int32_t j);
  // Finds the band of the first k positions' pattern, and unless the
  // system is A's own (plain: symmetric, the whole island in order) writes
  // W's entries on it, and r; answers whether the band form pays.
  bool build_work_band(int32_t k, bool plain);
  // The band of A's own pattern for the plan, and whether it pays.
  void find_plain_band(int32_t k);
  // Builds W and r and solves W s = r into x at order's positions, banded
  // when that pays; answers 0 or the singular code (x then holds no result).
  int32_t solve_work_system(int32_t k);
  double row_times_forces(int32_t i, int32_t k) const;
  bool keep_or_drop(int32_t k, int32_t p, int32_t f, int32_t g, int32_t at, bool keep);
  bool try_friction_state(int32_t k, int32_t p, int32_t g, int32_t state);
  // The linear program over the first m variables; answers the simplex result.
  int32_t solve_program(int32_t e, int32_t f);
  // The program's normal forces, negative ones clamped to 0; false when the
  // program found no feasible solution.
  bool normal_program(int32_t e, int32_t f);
  // After the sweeps: whether the forces meet the rows of the first m
  // variables: equality rows and one-sided rows (at or above their
  // right-hand side) within 0.001, absolutely and relatively.
  bool forces_meet_rows(int32_t e, int32_t m) const;
  // From the coupling pattern: lists each variable's other columns of A
  // that are not 0, in increasing order, one list after the other in
  // coupled_columns, their values at the same places in W, and the diagonal
  // in s.
  void list_couplings(int32_t n);
  // A's diagonal into s and its reciprocals (0 where it is not above 0)
  // into inverse_diagonal, for the sweeps; or one entry of it, with room
  // there.
  void take_diagonal(int32_t n);
  void take_diagonal_entry(int32_t i, double diagonal) {
    work_solution[i] = diagonal;
    inverse_diagonal[i] = diagonal > 0.0 ? 1.0 / diagonal : 0.0;
  }
  // Row i of A times x, from the lists.
  double listed_row_times_forces(int32_t i) const;
  // Row i's list of coupled columns and their values.
  const int32_t* listed_columns(int32_t i) const { return coupled_columns[listed_rows[i]] + listed_offsets[i]; }
  const double* listed_values(int32_t i) const { return work_matrix[listed_rows[i]] + listed_offsets[i]; }
  // Projected Gauss-Seidel sweeps over all n variables, limit at most:
  // one-sided ones past e kept at or above 0, friction ones past m within
  // their bounds.
  // Answers whether they ran to the limit without settling.
  bool complementarity_sweeps(int32_t n, int32_t e, int32_t m, int32_t limit);
  // The limit of the sweeps from the last solve's forces.
  int32_t warm_limit() const;
  // The row products of the sweeps: from the listed couplings, or in body
  // space; a force's change tells them what it moves.
  struct listed_row_products;
  struct body_row_products;
  // The sweeps with the row products of rows, with the same answer.
  // The sweeps visit the variables in order (n entries, each class's within
  // its own range).
  template <class Rows>
  bool sweep_rows(Rows& rows, const int32_t* order, int32_t n, int32_t e, int32_t m, int32_t limit);
  // The body rows' visiting order: within each class, the rows by how many
  // earlier rows of the class they wait on in a chain, through a body or a
  // friction bound they add to, in the order of their numbers at equal
  // lengths. Rows that share a body or a bound keep their order, so every sum
  // a sweep takes is taken as it would be in the order of the numbers, and
  // neighbouring visits rarely wait on each other.
  const int32_t* body_row_order(int32_t n, int32_t e, int32_t m);
  // Orders the rows from to to within the set's order.
  void order_class_by_chains(int32_t from, int32_t to, int32_t e, int32_t m);
  // From the assembly plan: each variable's terms at each body it couples
  // through, as the sweeps in body space read them; false when the plan's
  // coupling is not a sum over two bodies of those terms (a drive reached at
  // another attachment, a row through more bodies or one body twice).
  bool list_body_rows(int32_t n);
  // Puts the island's kept body rows in use, keeping those in use for their
  // island (an island solved before: its rows may still stand).
  void take_island_rows(int32_t island);
  // The rows' bodies and runs from the plan's runs; false as above.
  bool find_body_row_runs(int32_t n);
  // The rows' sides from their runs, for the plan's placement of sides.
  void place_body_row_sides(int32_t n);
  // Whether the plan's coupling fits the body rows (their bodies, runs and
  // sides then stand for the plan and its sides).
  bool body_rows_fit_plan(int32_t n);
  // Each side's terms and response into the body rows, and with
  // sum_diagonal the sum of the row's sides' couplings with themselves into
  // the sweeps' diagonal (as take_diagonal), which A's diagonal is written
  // from with its other entries; the largest magnitude of A's diagonal (0
  // without).
  template <bool sum_diagonal>
  double fill_body_rows(int32_t n);
  // Writes A's diagonal entry i; the larger of largest and its magnitude.
  double with_diagonal_entry(int32_t i, double value, double largest);
  // Scales x (and the bodies' motion) by the s of 0 to 1 for which s A x
  // comes nearest to b, over the first n variables.
  template <class Rows>
  void scale_to_rows(Rows& rows, int32_t n);
  // Row i of A times x, from the bodies' accumulated motion.
  double body_row_times_forces(int32_t i) const;
  // The bodies' motion (each row's response times its force, summed) for x.
  void accumulate_body_motion(int32_t n);
  // Row i times x as the sweeps read it: from the body rows when they are
  // listed, else from the listed couplings.
  double swept_row_times_forces(int32_t i) const;
  // Rounds of sweeps until the forces meet the rows of the first m
  // variables, rounds at most; answers whether they do.
  bool sweep_rounds(int32_t n, int32_t e, int32_t m, int32_t rounds);
  void free_storage();
};

}  // namespace qleng
