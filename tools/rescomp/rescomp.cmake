# kn_add_resource_library(<target> <output name> <source>...): a shared library
# named lib<output name>.so that carries the resources compiled from the given
# .res sources (none gives a library with no resources).
function(kn_add_resource_library target output_name)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.c)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND rescomp -o ${generated} --depfile ${generated}.d ${ARGN}
    DEPENDS rescomp ${ARGN}
    DEPFILE ${generated}.d
    COMMENT "Compiling the resources of lib${output_name}.so"
    VERBATIM)
  add_library(${target} SHARED ${generated})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name} C_VISIBILITY_PRESET hidden)
endfunction()
