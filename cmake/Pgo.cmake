# Optimisation by profile (GCC): the same sources built first with
# counters into pgo-train/, the training run there (PgoTraining.cmake)
# counting which branches and calls a user's work takes, then every target
# of this build compiled with those counts. Names of the count files are
# the objects' paths under each build folder, so the two trees match.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "VARNEL_PGO needs GCC, and the compiler is ${CMAKE_CXX_COMPILER_ID} "
    "(${CMAKE_CXX_COMPILER}): configure with -DCMAKE_CXX_COMPILER=g++, or without -DVARNEL_PGO=ON.")
endif()
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  message(FATAL_ERROR "VARNEL_PGO is for optimised builds; CMAKE_BUILD_TYPE is Debug.")
endif()
if(NOT VARNEL_BENCH)
  message(FATAL_ERROR "VARNEL_PGO trains with the benchmarks: configure with -DVARNEL_BENCH=ON.")
endif()
message(STATUS "Optimisation by profile: the build trains an instrumented copy in pgo-train/ first")

set(VARNEL_PGO_TREE ${CMAKE_BINARY_DIR}/pgo-train)
set(VARNEL_PGO_DATA ${CMAKE_BINARY_DIR}/pgo-profile)
set(VARNEL_PGO_STAMP ${VARNEL_PGO_DATA}.stamp)

# Atomic counters where the machine has them: no count is lost to a
# second thread.
set(varnel_pgo_generate
  "-fprofile-generate=${VARNEL_PGO_DATA} -fprofile-prefix-path=${VARNEL_PGO_TREE} -fprofile-update=prefer-atomic")
# Code the training does not reach keeps its usual optimisation instead of
# being optimised for size, and the objects without counts (tests) say
# nothing about it. A source changed while the build ran (after the
# training read it) compiles without counts for what changed rather than
# failing; the next build trains again.
set(varnel_pgo_use -fprofile-use=${VARNEL_PGO_DATA} -fprofile-prefix-path=${CMAKE_BINARY_DIR}
  -fprofile-partial-training -Wno-missing-profile -Wno-coverage-mismatch)
add_compile_options(${varnel_pgo_use})
add_link_options(${varnel_pgo_use})

# What the training tree builds from: any change there trains again.
set(varnel_pgo_sources ${CMAKE_SOURCE_DIR}/CMakeLists.txt ${CMAKE_CURRENT_LIST_DIR}/PgoTraining.cmake)
foreach(dir platform view controls res mainwnd app bench)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS LIST_DIRECTORIES false ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(APPEND varnel_pgo_sources ${found})
endforeach()

# The counts of an earlier run would be added to, not replaced.
add_custom_command(OUTPUT ${VARNEL_PGO_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VARNEL_PGO_DATA}
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${VARNEL_PGO_TREE} -G ${CMAKE_GENERATOR}
    -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DVARNEL_PGO=OFF -DVARNEL_TESTS=OFF -DVARNEL_BENCH=ON -DVARNEL_WERROR=OFF
    -DVARNEL_ASSERTIONS=${VARNEL_ASSERTIONS}
    "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS} ${varnel_pgo_generate}"
    "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS} -fprofile-generate"
    "-DCMAKE_SHARED_LINKER_FLAGS=${CMAKE_SHARED_LINKER_FLAGS} -fprofile-generate"
  COMMAND ${CMAKE_COMMAND} --build ${VARNEL_PGO_TREE} --target mainwnd_bench
  COMMAND ${CMAKE_COMMAND} -DTREE=${VARNEL_PGO_TREE} -P ${CMAKE_CURRENT_LIST_DIR}/PgoTraining.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${VARNEL_PGO_STAMP}
  DEPENDS ${varnel_pgo_sources}
  COMMENT "Training an instrumented build for the optimisation by profile"
  USES_TERMINAL VERBATIM)
add_custom_target(varnel_pgo_profile DEPENDS ${VARNEL_PGO_STAMP})

# Every compiled target of the tree waits for the profile, and its objects
# are compiled again when the profile changes.
function(varnel_pgo_use_profile dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    add_dependencies(${target} varnel_pgo_profile)
    get_target_property(sources ${target} SOURCES)
    set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${VARNEL_PGO_STAMP})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    varnel_pgo_use_profile(${subdir})
  endforeach()
endfunction()
