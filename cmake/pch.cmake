# Precompiled headers for the targets whose sources share large system
# headers: the standard library's everywhere, GoogleTest's in the test
# executables and Qt's in the platform layer, parsed once per build instead
# of once per unit.
#
#   kn_precompile_headers(<target>)
#
# Picks the header sets from what the target links (GTest::, Qt6::), so call
# it after target_link_libraries and after the target's
# POSITION_INDEPENDENT_CODE and visibility are set; kn_unity_build and
# kn_add_gtest call it, and a second call for one target does nothing. The
# header of the GoogleTest executables compiles with their options
# (KN_GTEST_OPTIONS, cmake/tests.cmake).
# Targets whose compile settings match (header sets, position-independent
# code, visibility) reuse one precompiled header, built by a holder target
# kn_pch_<settings> that links the same interface libraries, so each kind of
# header compiles once and not once per target. The precompiled headers are
# included ahead of every source: -DKN_PCH=OFF (the default with
# -DKN_UNITY=OFF) shows again whether each source includes what it uses.
option(KN_PCH "Precompile the system headers the targets' sources share" ${KN_UNITY})

set(KN_PCH_STD <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
  <limits> <map> <memory> <numbers> <optional> <set> <string> <string_view> <utility> <vector>)
set(KN_PCH_GTEST <gtest/gtest.h>)
set(KN_PCH_QT <QApplication> <QCoreApplication> <QFont> <QFontMetrics> <QGuiApplication> <QImage> <QMenu>
  <QMenuBar> <QPainter> <QPainterPath> <QPixmap> <QPointer> <QRegion> <QScreen> <QTimer> <QTransform> <QWidget>)

# The options of every unit that uses or builds a precompiled header. With
# ccache, a unit that uses one hits the cache only when ccache may ignore the
# header's macros and time stamps (the build presets set
# CCACHE_SLOPPINESS=pch_defines,time_macros) and, for GCC, when the
# preprocessed text names the header (-fpch-preprocess); clang must leave the
# header's build time out of it. GCC 12 inlines std::string's copies
# differently through a precompiled header and then reports them as out of
# bounds (its known false positives of -Warray-bounds and -Wstringop-overflow
# on std::string), so those two stay off there; the sanitizer build's bounds
# checks still run.
set(kn_gcc12 "$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>")
set(KN_PCH_OPTIONS
  $<$<CXX_COMPILER_ID:GNU>:-fpch-preprocess>
  "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>"
  $<${kn_gcc12}:-Wno-array-bounds> $<${kn_gcc12}:-Wno-stringop-overflow>)

function(kn_precompile_headers target)
  get_target_property(done ${target} KN_PCH_DONE)
  if(NOT KN_PCH OR done)
    return()
  endif()
  set_target_properties(${target} PROPERTIES KN_PCH_DONE ON)

  get_target_property(links ${target} LINK_LIBRARIES)
  set(sets STD)
  set(interfaces "")
  set(options "")
  foreach(link IN LISTS links)
    if(link MATCHES "^GTest::")
      list(APPEND sets GTEST)
      set(options ${KN_GTEST_OPTIONS})
      list(APPEND interfaces ${link})
    elseif(link MATCHES "^Qt6::")
      list(APPEND sets QT)
      list(APPEND interfaces ${link})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES sets)

  # The settings a precompiled header must be built with to be usable.
  get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(inlines ${target} VISIBILITY_INLINES_HIDDEN)
  set(key ${sets})
  set(settings "")
  if(pic)
    list(APPEND key pic)
    list(APPEND settings POSITION_INDEPENDENT_CODE ON)
  endif()
  if(visibility)
    list(APPEND key ${visibility})
    list(APPEND settings CXX_VISIBILITY_PRESET ${visibility})
  endif()
  if(inlines)
    list(APPEND key inlines)
    list(APPEND settings VISIBILITY_INLINES_HIDDEN ON)
  endif()
  list(JOIN key _ key)
  string(TOLOWER kn_pch_${key} holder)

  if(NOT TARGET ${holder})
    set(headers "")
    foreach(set IN LISTS sets)
      list(APPEND headers ${KN_PCH_${set}})
    endforeach()
    # An object library of one empty source, the unit the header compiles with.
    set(source ${CMAKE_BINARY_DIR}/pch/${holder}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "")
    add_library(${holder} OBJECT ${source})
    if(settings)
      set_target_properties(${holder} PROPERTIES ${settings})
    endif()
    target_link_libraries(${holder} PRIVATE ${interfaces})
    target_compile_options(${holder} PRIVATE ${KN_PCH_OPTIONS} ${options})
    target_precompile_headers(${holder} PRIVATE ${headers})
  endif()
  target_compile_options(${target} PRIVATE ${KN_PCH_OPTIONS})
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()
