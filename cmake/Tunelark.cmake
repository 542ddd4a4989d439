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

# One test program (GoogleTest) registered with CTest; its tests run one by one so that a
# crash or a hang names the test, each named after the program first (`ctest -R name` picks a
# program). LABELS are CTest labels; TIMEOUT is per test in seconds. ISOLATED runs every test (and
# the listing of the tests) with a fresh HOME on a session bus of its own, for programs that use
# GConf or the session bus: the suite otherwise shares one HOME and one bus.
# COST, for the slow programs, is about the seconds one of its tests takes on a quiet machine:
# ctest starts the costliest first, so that no long test is left to run alone at the end (until
# a build has timings of its own, which ctest then prefers). PROCESSORS is how many of ctest's
# job slots one test takes: scripts/test runs a test per core, and a whole program under the
# sanitizers (its own X server, service and bus beside it) keeps about two cores busy, so it takes
# two: a loaded machine then starves no program's timers.
function(tunelark_test name)
  cmake_parse_arguments(ARG "ISOLATED" "TIMEOUT;COST;PROCESSORS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tunelark_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  if(ARG_ISOLATED)
    # gtest_discover_tests runs the program, and each test, through the emulator.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/run_isolated)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  if(NOT ARG_PROCESSORS)
    set(ARG_PROCESSORS 1)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS ${name} COST ${ARG_COST} PROCESSORS ${ARG_PROCESSORS})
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
