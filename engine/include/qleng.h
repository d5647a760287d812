/* qleng: the 2-D rigid-body physics engine, as a C interface.
 *
 * Every numeric result is 0 for success or an engine code (QLENG_CODES below;
 * qleng_code_meaning gives each code's meaning). A world handle is the slot number 1 to 10
 * passed as a pointer-sized value; the null handle means no world. The engine
 * keeps its state in process globals: call it from one thread, never from inside
 * the progress callback. */
#ifndef QLENG_H
#define QLENG_H

#include <stdint.h>

#if defined(QLENG_BUILDING)
#define QLENG_API __attribute__((visibility("default")))
#else
#define QLENG_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The engine's codes: errors (raised, answered by the guarded exports),
 * warnings (kept per frame, answered by run_world in status[0..2]) and
 * results. X(name, number, meaning). */
#define QLENG_CODES(X) \
  X(QLENG_END_OF_DATA, 1000, "end of data inside a token or record") \
  X(QLENG_BAD_REAL, 1001, "a real number did not convert or is not finite") \
  X(QLENG_BAD_INTEGER, 1002, "an integer token did not convert") \
  X(QLENG_BAD_CHARACTER, 1006, "a character that starts no token, or a lone \"/\"") \
  X(QLENG_LONG_SKIPPED_LIST, 1007, "a skipped list field has more than 100 entries") \
  X(QLENG_OPEN_COMMENT, 1009, "a comment is not closed before the end of the data") \
  X(QLENG_LONG_STRING, 1011, "a quoted string of 99 or more characters") \
  X(QLENG_LONG_TOKEN, 1012, "a bare token of 99 or more characters") \
  X(QLENG_MISSING_PART, 1013, "a required record part is missing") \
  X(QLENG_BAD_FIELD_KIND, 1015, "a field kind other than 1 or 2") \
  X(QLENG_NESTED_COMMENT, 1016, "a comment opened inside a comment") \
  X(QLENG_FORMULA_SYNTAX, 1180, "formula syntax error") \
  X(QLENG_FORMULA_TYPES, 1181, "no operator or function accepts the operand types, or the result is not a scalar") \
  X(QLENG_FORMULA_TOO_LONG, 1182, "a formula program exceeds the 4096-byte code buffer") \
  X(QLENG_FORMULA_KIND, 1183, "no type descriptor has a keyword's kind") \
  X(QLENG_FORMULA_TEXT, 1184, "formula text longer than 2048 characters") \
  X(QLENG_FORMULA_EMPTY, 1185, "an empty expression or operand") \
  X(QLENG_HISTORY_FULL, 1201, "the history buffer is too small for the next frame") \
  X(QLENG_OUT_OF_MEMORY, 1202, "out of memory") \
  X(QLENG_HISTORY_LAYOUT, 1203, "the history holds frames of another world layout") \
  X(QLENG_TOO_MANY_BODIES, 1204, "the world has more bodies than the engine can run") \
  X(QLENG_TOO_MANY_LINKS, 1312, "a constraint lists more than 15 points or 15 drives") \
  X(QLENG_GROUP_BODY_MISSING, 1320, "a force group names a body that is not in the world") \
  X(QLENG_OBJECT_MISSING, 1330, "a body or spline point names an object that is not in the world") \
  X(QLENG_POINT_BODY_MISSING, 1340, "a point names a body that is not in the world") \
  X(QLENG_CONSTRAINT_BODY, 1341, "a constraint names a body or group that is not in the world") \
  X(QLENG_CONSTRAINT_POINTS, 1342, "a constraint names points that are not in the world") \
  X(QLENG_UNKNOWN_TYPE, 1360, "unknown type code in the world description") \
  X(QLENG_CONSTRAINT_KIND, 1361, "a constraint names objects that do not fit its kind") \
  X(QLENG_NOT_AVAILABLE, 1999, "entry point not in this build") \
  X(QLENG_SINGULAR, 2002, "singular matrix") \
  X(QLENG_NOT_SIMPLE, 2010, "a polygon that is not simple") \
  X(QLENG_STOPPED, 2101, "the progress callback asked to stop") \
  X(QLENG_ACCELERATION, 2102, "warning: a body's acceleration exceeds the limit") \
  X(QLENG_VELOCITY, 2103, "warning: a body's velocity exceeds the limit") \
  X(QLENG_PAIR_KINEMATICS, 2104, "warning: point-pair kinematics") \
  X(QLENG_REDUNDANT, 2107, "warning: redundant constraints") \
  X(QLENG_ZERO_MASS, 2109, "warning: a body with zero or negative mass or moment") \
  X(QLENG_MASS_RATIO, 2110, "warning: extreme mass ratio in one connected group") \
  X(QLENG_SHAPE_INSIDE, 2111, "warning: a shape lies wholly inside another") \
  X(QLENG_DEVIATION, 2128, "warning: a constraint deviates beyond its tolerance at the start") \
  X(QLENG_INCONSISTENT, 2130, "warning: inconsistent constraints or physical instability") \
  X(QLENG_STEP_TOO_SMALL, 2135, "the integration step became too small, or the state is no longer finite") \
  X(QLENG_PASS_ON, 2400, "pass the recorded failure on")

enum qleng_code {
#define QLENG_CODE_ENUM(name, number, meaning) name = number,
  QLENG_CODES(QLENG_CODE_ENUM)
#undef QLENG_CODE_ENUM
};

/* The meaning of a code; null for a number that is none of them. */
static inline const char* qleng_code_meaning(int32_t code) {
  switch (code) {
#define QLENG_CODE_CASE(name, number, meaning) \
  case number:                                 \
    return meaning;
    QLENG_CODES(QLENG_CODE_CASE)
#undef QLENG_CODE_CASE
    default:
      return 0;
  }
}

/* The history buffer that run_world appends frames to and load_hist restores
 * from: a header of QLENG_HISTORY_HEADER_BYTES bytes (32-bit integers at the
 * offsets below, the frame step a double), then frame slots of `frame doubles`
 * doubles each. A frame holds, per body by ascending id,
 * QLENG_FRAME_BODY_DOUBLES values (x, y, angle, vx, vy, omega, then the cosine
 * and sine of the angle), then QLENG_FRAME_POINT_DOUBLES per point that is not
 * a gear point, then the extra state of the variable lists. */
enum qleng_history_layout {
  QLENG_HISTORY_FORMAT_AT = 4,
  QLENG_HISTORY_FRAME_STEP_AT = 8,
  QLENG_HISTORY_RING_CAPACITY_AT = 32,
  QLENG_HISTORY_FRAMES_STORED_AT = 36,
  QLENG_HISTORY_FRAME_DOUBLES_AT = 40,
  QLENG_HISTORY_HEADER_BYTES = 44,
  QLENG_HISTORY_FORMAT = 2,
  QLENG_FRAME_BODY_DOUBLES = 8,
  QLENG_FRAME_POINT_DOUBLES = 3
};

/* Physical dimension: exponents of mass, length, time, angle and current, then
 * three pad bytes. All eight bytes 0x80 (-128) mean the dimension is unknown. */
typedef struct qleng_kmsr {
  int8_t mass;
  int8_t length;
  int8_t time;
  int8_t angle;
  int8_t current;
  int8_t pad[3];
} qleng_kmsr;

/* Spline kinds: 0 open curve, 1 closed curve. */
typedef int32_t qleng_spline_type;

/* The progress callback: a stop flag (0 on entry; set it non-zero to stop the
 * call in progress), then the low, current and high values of the progress. */
typedef void (*qleng_progress_fn)(int32_t* stop, double* low, double* current, double* high);

/* World functions. */
QLENG_API int32_t init_engine(void);
QLENG_API int32_t free_engine(void);
QLENG_API void* new_world(void);
QLENG_API int32_t free_world(void* world);
QLENG_API int32_t clear_world(void* world);
QLENG_API int32_t unlock_world(void* world);
QLENG_API int32_t read_world(void* world, char* text, int32_t length);
/* inputs: packed 12-byte records (int32 id, double value), ended by an id below 1.
 * status: 13 int32; status[0..2] receive the code and two object indices. */
QLENG_API int32_t run_world(void* world, void* inputs, void* history, int32_t history_bytes,
                            void* first_callback, qleng_progress_fn progress, int32_t* status);
QLENG_API int32_t load_hist(void* world, void* history);
QLENG_API int32_t suggest_external_dt(const double* size, int32_t count, const double* speed,
                                      const double* unused1, const double* unused2,
                                      double* frame_step, double* tolerance);

/* Formula language. */
/* The table of 47 functions through which a running formula reaches objects
 * (execute_program). Entries 0 to 5 look an object up: (owner, number,
 * context, result); the others read a property of an object: (object,
 * context, result). Object handles are 32-bit; 0 means none. */
typedef void (*qleng_lookup_fn)(int32_t owner, int32_t number, intptr_t context, void* result);
typedef void (*qleng_property_fn)(int32_t object, intptr_t context, void* result);
typedef struct qleng_formula_callbacks {
  qleng_lookup_fn lookup[6];      /* entries 0 to 5 */
  qleng_property_fn property[41]; /* entries 6 to 46 */
} qleng_formula_callbacks;

QLENG_API int32_t parse_equation(char* text, int32_t* result_type, qleng_kmsr* units,
                                 double* constant, int32_t* program_bytes, void** program);
QLENG_API int32_t execute_program(int32_t program_bytes, void* program, void* callbacks,
                                  intptr_t context, double* result);

/* Geometry and linear algebra. */
QLENG_API int32_t area_cofm(double* xy, int32_t n, double* area, double* moment, double* cofm);
QLENG_API int32_t gaussjfull(double** a, double* b, int32_t* pivots, int32_t rows, int32_t cols,
                             int32_t* priority_rows, int32_t* rank, int32_t diagonal_pivoting);
QLENG_API void gaussback(double** a, double* x, double* b, int32_t* pivots, int32_t rows,
                         int32_t cols, int32_t rank);

/* Splines. A spline handle is opaque; null means no curve. */
QLENG_API void* EngineNewSpline(qleng_spline_type type);
QLENG_API void EngineDeleteSpline(void* spline);
QLENG_API int32_t EngineSetSplineType(void* spline, qleng_spline_type type);
QLENG_API int32_t EngineSetSplinePoints(void* spline, int32_t n, double* xy);
QLENG_API int32_t EngineCurvPolySetSplinePoints(void* spline, int32_t n, double* xy);
QLENG_API int32_t EngineSplineNearestPoint(void* spline, double* q, double tolerance, double* t,
                                           int16_t* guess, double* point, double* first,
                                           double* second);
QLENG_API int32_t EngineSplinePointInside(void* spline, double* q, double tolerance);
QLENG_API int32_t EngineSplineBoundingBox(void* spline, double* smallest_x, double* largest_y,
                                          double* smallest_y, double* largest_x);
QLENG_API int32_t EngineSplineExtrapolate(void* spline, double x1, double y1, double x2, double y2,
                                          double* out);
/* The three interpolation forms: with derivative outputs, with five doubles
 * (largest chord and the rectangle), and with six (smallest spacing first). */
QLENG_API int32_t EngineSplineInterpolateDerivs(void* spline, double* points, double* first,
                                                double* second, int32_t room, double largest_chord,
                                                double x1, double y1, double x2, double y2,
                                                int16_t* continuation, double* from, double* to,
                                                int16_t extend);
QLENG_API int32_t EngineSplineInterpolate5(void* spline, double* points, int32_t room,
                                           double largest_chord, double x1, double y1, double x2,
                                           double y2, int16_t* continuation, double* from,
                                           double* to, int16_t extend);
QLENG_API int32_t EngineSplineInterpolate6(void* spline, double* points, int32_t room,
                                           double smallest_spacing, double largest_chord,
                                           double x1, double y1, double x2, double y2,
                                           int16_t* continuation, double* from, double* to,
                                           int16_t extend);
QLENG_API int32_t EngineSplineQuickInterpolate(void* spline, double* points, int32_t m);
QLENG_API double* EngineSplineAt(void* spline, double t, double* point, double* first,
                                 double* second);

#ifdef __cplusplus
}
#endif

#endif
