# GoogleTest executables as CTest tests.
#
#   kn_add_gtest(<target> [SHARDS <n>] [ENVIRONMENT <var=value>...])
#
# Registers <target> as <n> tests <target>.<i> (4 by default), each running
# every n-th test of the executable through GoogleTest's sharding variables, so
# the shards of all executables run side by side under ctest -j while the
# executable starts only n times, not once per test (which under the
# sanitizers cost more than the tests themselves). A failing shard's output
# names the failing tests; one test runs alone with
# bin/<target> --gtest_filter=<Suite.Name>. The executable compiles with
# GoogleTest's and the standard library's headers precompiled (cmake/pch.cmake)
# and with KN_GTEST_OPTIONS.
#
# In the sanitizer build the test sources themselves compile without
# optimisation: instrumenting GoogleTest's expanded assertions at -O1 took most
# of that build's time, while the code under test keeps -O1 and every source
# keeps the sanitizers.
set(KN_GTEST_OPTIONS $<$<BOOL:${KN_SANITIZE}>:-O0>)

function(kn_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SHARDS" "ENVIRONMENT")
  target_compile_options(${target} PRIVATE ${KN_GTEST_OPTIONS})
  kn_precompile_headers(${target})
  if(NOT arg_SHARDS)
    set(arg_SHARDS 4)
  endif()
  math(EXPR last "${arg_SHARDS} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${target}.${i} COMMAND ${target})
    set(environment GTEST_TOTAL_SHARDS=${arg_SHARDS} GTEST_SHARD_INDEX=${i} ${arg_ENVIRONMENT})
    set_tests_properties(${target}.${i} PROPERTIES ENVIRONMENT "${environment}")
  endforeach()
endfunction()

# kn_add_xvfb_test(<name> <screen> <command> [<arg>...]) runs the command on an
# X server of its own (xvfb-run, screen "<width>x<height>x<depth> [server
# options]"); skipped where xvfb-run is missing. One X server at a time:
# xvfb-run -a started twice at once can take the same display.
function(kn_add_xvfb_test name screen)
  add_test(NAME ${name}
    COMMAND sh -c "command -v xvfb-run >/dev/null 2>&1 || exit 77; exec xvfb-run -a -s '-screen 0 ${screen}' \"$@\""
            xvfb ${ARGN})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60 RESOURCE_LOCK xvfb)
endfunction()
