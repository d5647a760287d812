# Batched unity builds, for the targets whose sources share large headers (Qt,
# GoogleTest, the engine's own): each batch of sources compiles as one unit, so
# those headers are read once per batch instead of once per source. The
# target's system headers are precompiled too (cmake/pch.cmake).
#
#   kn_unity_build(<target> [BATCH <sources per batch>] [ALONE <source>...])
#
# Sources in one batch share a translation unit: their file-local names
# (anonymous namespaces, static functions, file-scope using-directives) must
# not clash. A source that cannot share is listed after ALONE and compiles on
# its own. A target opts in once it builds so; a clash shows as a compile error,
# typically after a source is added and the batches shift. Configuring with
# -DKN_UNITY=OFF compiles every source on its own, which shows whether each one
# includes what it uses.
option(KN_UNITY "Compile the targets that opt in as batches of sources" ON)

function(kn_unity_build target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BATCH" "ALONE")
  kn_precompile_headers(${target})
  if(NOT KN_UNITY)
    return()
  endif()
  if(NOT arg_BATCH)
    set(arg_BATCH 8)
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${arg_BATCH})
  # GCC takes the batched sources for headers and would warn of every test
  # fixture in an anonymous namespace; that holds for real headers only.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  if(arg_ALONE)
    set_source_files_properties(${arg_ALONE} TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
