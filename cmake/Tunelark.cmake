# Build conventions shared by every folder.

set(TUNELARK_WARNINGS -Wall -Wextra)
if(TUNELARK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # UndefinedBehaviorSanitizer's check records hold pointers: a test program has hundreds of
  # thousands of them, which a position-independent executable relocates, writing megabytes of
  # pages, at every start. Every test is a process of its own; fixed addresses spare that.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# Adds the named subfolders that have a CMakeLists.txt of their own.
function(tunelark_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt, in name order.
function(tunelark_add_all_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(dir IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Our own warnings on a target; the project's root is its include root.
function(tunelark_target_defaults target)
  target_compile_options(${target} PRIVATE ${TUNELARK_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Every translation unit that sees stdsoap2.h must be built with the runtime's own flags
# (WITH_OPENSSL, WITH_GZIP, WITH_DOM, WITH_IPV6): they change the layout of struct soap.
function(tunelark_use_gsoap target)
  target_link_libraries(${target} PUBLIC PkgConfig::GSOAP)
endfunction()

# A static library of our own code.
function(tunelark_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  tunelark_target_defaults(${name})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# The bound of each stretch of time outside a test program's cases, in seconds: some eight times
# the longest start-up or exit of a sanitized GTK test program measured at load 43 to 45 on 8
# cores (up to 4.4 s to its first case, 7.5 s from its last: docs/building.md), far below
# CTest's bound of a whole suite.
set(TUNELARK_OUTSIDE_TIMEOUT 60)

# One test program (GoogleTest) registered with CTest, a CTest test per GoogleTest suite, named
# after the program first (`ctest -R name` picks a program): a process per suite spares most of
# the sanitized start-up that a process per test paid (libraries, a registry, an X server), and a
# crash or an overrun still names its test in the output. TIMEOUT is per test case in seconds:
# each case is bounded inside the program (tests/support/case_timeout.cc), and so is each stretch
# of time outside cases (TUNELARK_OUTSIDE_TIMEOUT above). LABELS are CTest labels. ISOLATED runs
# every suite (and the listing of the tests) with a fresh HOME on a session bus of its own, for
# programs that use GConf or the session bus: the suite otherwise shares one HOME and one bus.
# CASES_PER_PROCESS n splits a suite into processes of n cases at most, and 1 makes each case a
# CTest test and a process of its own, `<program>.<Suite>.<Test>`: for programs whose cases are
# long runs (a whole program, a played track), which then run side by side, and for cases that
# need a process of their own (libdbus reads a bus's address once per process).
# COST is about the seconds one of its cases takes on a quiet machine (1 unless given), and a
# suite's is its cases': ctest starts the costliest first, so that no long test is left to run
# alone at the end (until a build has timings of its own, which ctest then prefers). A test takes
# four of ctest's job slots (four to a core, scripts/ctest-retry): a whole program under the
# sanitizers, its X server, service and bus beside it, keeps less than one core busy. A suite
# named in WAITING mostly waits on the clock or a peer (a fifth of a core or less: tracks played
# whole, servers that hold): it takes one slot, so that it runs beside the busy ones.
# CTEST_DIR registers the suites in a CTest tree of their own in that folder instead, which the
# project's ctest does not run: for a program whose cases are meant to fail (tests/support_selftest).
function(tunelark_test name)
  cmake_parse_arguments(ARG "ISOLATED" "TIMEOUT;COST;CASES_PER_PROCESS;CTEST_DIR" "SOURCES;LIBS;WAITING" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tunelark_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tunelark_case_timeout GTest::gmock GTest::gtest_main)
  set(executor "")
  if(ARG_ISOLATED)
    set(executor ${PROJECT_SOURCE_DIR}/tests/support/run_isolated)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 1)
  endif()
  if(NOT ARG_CASES_PER_PROCESS)
    set(ARG_CASES_PER_PROCESS 0)
  endif()
  # A list passes through the command line with commas.
  string(REPLACE ";" "," waiting "${ARG_WAITING}")
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
  if(ARG_CTEST_DIR)
    file(MAKE_DIRECTORY ${ARG_CTEST_DIR})
    set(tests_file ${ARG_CTEST_DIR}/CTestTestfile.cmake)
  endif()
  # The listing runs after each link: a change of how tests are registered links again.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/TunelarkListSuites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    BYPRODUCTS ${tests_file}
    COMMAND ${CMAKE_COMMAND}
      -D PROGRAM=${name} -D EXECUTABLE=$<TARGET_FILE:${name}> -D EXECUTOR=${executor}
      -D RUNNER=${PROJECT_SOURCE_DIR}/tests/support/run_suite
      -D WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR} -D CTEST_FILE=${tests_file}
      -D TIMEOUT=${ARG_TIMEOUT} -D OUTSIDE_TIMEOUT=${TUNELARK_OUTSIDE_TIMEOUT} -D CASES_PER_PROCESS=${ARG_CASES_PER_PROCESS} -D LABELS=${name} -D COST=${ARG_COST} -D WAITING=${waiting}
      -P ${PROJECT_SOURCE_DIR}/cmake/TunelarkListSuites.cmake
    VERBATIM)
  if(ARG_CTEST_DIR)
    return()
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${tests_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# A benchmark program (Google Benchmark); never registered as a test.
function(tunelark_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tunelark_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# In a sanitized build, links tools/sanitizer/known_third_party_blocks.cc into every program of `dir`
# and its subfolders. Called once, after every folder is added.
function(tunelark_link_known_blocks dir)
  if(NOT TARGET tunelark_known_third_party_blocks)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE tunelark_known_third_party_blocks)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    tunelark_link_known_blocks(${subdir})
  endforeach()
endfunction()
