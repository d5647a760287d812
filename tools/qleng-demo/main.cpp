// Loads libqleng.so from the program's own directory, calls a few exports on a
// bundled example and prints what they answer.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "qleng.h"

namespace {

// readlink does not add a terminating byte, so the path is built from the returned count; the
// buffer leaves one byte spare. A failed call, or a path with no slash, falls back to ".", so the
// library is then looked for relative to the working directory.
std::string program_directory() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string exe(path, static_cast<std::size_t>(n));
  const auto slash = exe.rfind('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// A missing symbol is reported here but still returned as a null pointer, so the caller can look
// up every export before checking them all together. Function comes from decltype of the header's
// declarations, so each pointer has the declared signature.
template <class Function>
Function bind(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) std::fprintf(stderr, "qleng-demo: missing export %s\n", name);
  return reinterpret_cast<Function>(symbol);
}

// An L-shaped hexagon, counter-clockwise: a 2 x 2 square without its upper right
// quarter (area 3, centre of mass (5/6, 5/6)).
constexpr double l_hexagon[] = {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2};

}  // namespace

int main() {
  const std::string path = program_directory() + "/libqleng.so";
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "qleng-demo: cannot load %s: %s\n", path.c_str(), dlerror());
    return 1;
  }
  auto init = bind<decltype(&init_engine)>(library, "init_engine");
  auto make_world = bind<decltype(&new_world)>(library, "new_world");
  auto release = bind<decltype(&free_world)>(library, "free_world");
  auto finish = bind<decltype(&free_engine)>(library, "free_engine");
  auto suggest = bind<decltype(&suggest_external_dt)>(library, "suggest_external_dt");
  auto area = bind<decltype(&area_cofm)>(library, "area_cofm");
  // Each missing export has already been named on standard error by bind.
  if (!init || !make_world || !release || !finish || !suggest || !area) return 1;

  std::printf("init_engine: %d\n", init());
  void* world = make_world();
  std::printf("new_world: %ju\n", static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(world)));

  const double size = 5, speed = 1, unused = 0;
  double frame_step = 0, tolerance = 0;
  // Every argument is passed by address; frame_step and tolerance start at 0 and are printed as
  // they stand after the call.
  const int32_t dt = suggest(&size, 1, &speed, &unused, &unused, &frame_step, &tolerance);
  std::printf("suggest_external_dt(size 5, count 1, speed 1): %d, frame step %g, tolerance %g\n",
              dt, frame_step, tolerance);

  // The hexagon is copied into a writable array before being handed to the export; 6 is its vertex
  // count, half of the 12 doubles.
  double xy[sizeof l_hexagon / sizeof(double)];
  for (std::size_t i = 0; i < sizeof xy / sizeof(double); ++i) xy[i] = l_hexagon[i];
  double a = 0, moment = 0, cofm[2] = {0, 0};
  const int32_t result = area(xy, 6, &a, &moment, cofm);
  if (result == 0) {
    std::printf("area_cofm(L hexagon): area %g, moment %g, centre of mass (%g, %g)\n", a, moment,
                cofm[0], cofm[1]);
  } else {
    std::printf("area_cofm(L hexagon): code %d\n", result);
  }

  // The world is released before the engine is freed. The library is closed last, because every
  // bound pointer points into it.
  release(world);
  std::printf("free_engine: %d\n", finish());
  dlclose(library);
  return 0;
}
