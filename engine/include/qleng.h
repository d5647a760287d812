/* qleng: the 2-D rigid-body physics engine, as a C interface.
 *
 * Every numeric result is 0 for success or an engine code (see engine_codes.h in
 * the engine's sources for the table). A world handle is the slot number 1 to 10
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

/* Code answered by an entry point whose implementation is not in this build. */
#define QLENG_NOT_AVAILABLE 1999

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
