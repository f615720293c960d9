# A compiler cache and a fast linker, where the machine has them (scripts/install-deps.sh
# installs both). Neither changes what is built, only how long it takes.
#
# The cache rewrites the absolute paths below the source folder into relative ones and leaves the
# working folder out of its key, so that a second clone of the same commit, in any folder, is
# served from what the first one compiled. The tests' own objects therefore carry no absolute
# path either (tests/common/TestPaths.h).
find_program(QUORVEL_CCACHE ccache)
if(QUORVEL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true ${QUORVEL_CCACHE})
endif()

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=mold QUORVEL_HAVE_MOLD)
if(QUORVEL_HAVE_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Each library compiled as a few batches of its sources, so that the Qt headers are read and their
# inline code compiled once a batch instead of once a file: scripts/test.sh builds this way. A file
# whose own helpers share a name with another file's (they live in unnamed namespaces) is left
# out of the batches with SKIP_UNITY_BUILD_INCLUSION beside its library.
option(QUORVEL_UNITY_BUILD "Compile each library's sources in batches" OFF)
if(QUORVEL_UNITY_BUILD)
  # A batch includes the sources as if they were headers, and g++ then warns of every type in an
  # unnamed namespace that a coroutine's frame holds, as it would in a header.
  target_compile_options(quorvel_warnings INTERFACE -Wno-subobject-linkage)
endif()
