# Links with lld where it is installed (tools/deps.sh installs it): it links
# the many test and fuzz executables, each with the sanitizers' runtime and
# debug information, in a fraction of the default linker's time.
# -DKN_LLD=OFF keeps the compiler's default linker.
option(KN_LLD "Link with lld where it is installed" ON)
if(KN_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld KN_HAVE_LLD)
  if(KN_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
