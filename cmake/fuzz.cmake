# libFuzzer targets for any folder.
#
#   kn_add_fuzz_targets(<library>...)
#
# Called from a tests/<folder>/CMakeLists.txt, it makes each fuzz/<name>.cpp
# beside that file into a libFuzzer executable <name> linked against the given
# libraries (passed to target_link_libraries as they stand, so
# $<LINK_LIBRARY:WHOLE_ARCHIVE,...> works), and registers a CTest test <name>
# labelled "fuzz": a short run with a fixed seed over a scratch corpus and
# fuzz/<name>/, the kept inputs (seeds and the crashes once found), so that a
# run is repeatable. The run first replays every kept input, however long that
# takes, then tries new inputs for at most KN_FUZZ_SECONDS (10) seconds.
# Outside the fuzz build (KN_FUZZ) it does nothing.
#
# The fuzz build configures every folder but builds only the target kn_fuzz,
# which depends on every fuzz executable: it compiles exactly the libraries the
# fuzz targets link and what those need, and a folder joins by calling this
# function. Its tests run under the label "fuzz" only, so the folders' other
# tests, which it does not build, stay out.
if(KN_FUZZ)
  add_custom_target(kn_fuzz)
endif()
set(KN_FUZZ_SECONDS 10 CACHE STRING "The longest a fuzz target's test tries new inputs, in seconds")

function(kn_add_fuzz_targets)
  if(NOT KN_FUZZ)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(src IN LISTS sources)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARGN})
    add_dependencies(kn_fuzz ${name})
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    file(MAKE_DIRECTORY ${work})
    set(dirs ${work})
    set(kept ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name})
    if(EXISTS ${kept})
      list(APPEND dirs ${kept})
    endif()
    add_test(NAME ${name}
      COMMAND ${name} -seed=1 -runs=200000 -max_total_time=${KN_FUZZ_SECONDS} -timeout=5 -rss_limit_mb=2048 ${dirs})
    set_tests_properties(${name} PROPERTIES LABELS fuzz)
  endforeach()
endfunction()
