# Run after a test program is built (tunelark_test): lists its tests and writes CTEST_FILE, which
# registers one CTest test per GoogleTest suite, `<program>.<Suite>`; with CASES_PER_PROCESS n, a
# suite of more cases is split into parts of n, `<program>.<Suite>.part<k>`, and with 1 each case
# is a test of its own, `<program>.<Suite>.<Test>`.
#
# Every test runs through RUNNER (tests/support/run_suite), which fails a program that ended before
# its cases were done.
#
# Variables: PROGRAM (the test name's prefix), EXECUTABLE, RUNNER, EXECUTOR (run_isolated or empty),
# WORKING_DIR, CTEST_FILE, TIMEOUT (seconds per test case), OUTSIDE_TIMEOUT (seconds for each
# stretch of time outside cases), CASES_PER_PROCESS (0: no limit), WAITING (suites that mostly
# wait, separated by commas: one job slot, the others four; cmake/Tunelark.cmake), and
# the plain properties LABELS and COST (per case). The tests of a process per case are labelled
# process_per_case too.

execute_process(
  COMMAND ${EXECUTOR} "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# The listing names a suite on a line of its own ("Suite." or "Suite/0.  # TypeParam = ..."),
# then its tests indented by two spaces ("  Test" or "  Test/0  # GetParam() = ...").
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(tests_of_${suite})
  elseif(line MATCHES "^  ([^ ]+)" AND DEFINED suite)
    list(APPEND tests_of_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

# A process per case is for cases that need a process of their own (a library's state that lives
# as long as the process) or that are long: scripts/test-repeat runs each twice as two processes,
# not twice in one.
set(labels "${LABELS}")
if(CASES_PER_PROCESS EQUAL 1)
  list(APPEND labels process_per_case)
endif()

string(REPLACE "," ";" waiting "${WAITING}")

set(script "")
macro(register name filter cases)
  math(EXPR cost "${COST} * ${cases}")
  # A suite's cases run one after another: CTest bounds the whole, and each case keeps its own
  # bound inside the program (tests/support/case_timeout.cc), which names the case that overran;
  # so does each stretch of time outside cases (start-up, a set-up, the exit), which the program
  # names first.
  math(EXPR timeout "${TIMEOUT} * ${cases} + ${OUTSIDE_TIMEOUT} + 30")
  list(FIND waiting "${suite}" waits)
  if(waits GREATER -1)
    set(slots 1)
  else()
    set(slots 4)
  endif()
  string(APPEND script
    "add_test([==[${name}]==] [==[${RUNNER}]==] ${EXECUTOR} [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
    " TIMEOUT ${timeout} LABELS [==[${labels}]==] COST ${cost} PROCESSORS ${slots}"
    " ENVIRONMENT [==[TUNELARK_CASE_TIMEOUT=${TIMEOUT};TUNELARK_OUTSIDE_TIMEOUT=${OUTSIDE_TIMEOUT}]==])\n")
endmacro()

foreach(suite IN LISTS suites)
  if(suite MATCHES "^DISABLED_")
    continue()
  endif()
  set(cases)
  foreach(test IN LISTS tests_of_${suite})
    if(NOT test MATCHES "^DISABLED_")
      list(APPEND cases "${test}")
    endif()
  endforeach()
  list(LENGTH cases count)
  if(count EQUAL 0)
    continue()
  endif()
  if(CASES_PER_PROCESS EQUAL 1)
    foreach(test IN LISTS cases)
      register("${PROGRAM}.${suite}.${test}" "${suite}.${test}" 1)
    endforeach()
  elseif(CASES_PER_PROCESS GREATER 0 AND count GREATER CASES_PER_PROCESS)
    set(part 0)
    while(cases)
      math(EXPR part "${part} + 1")
      set(filter "")
      set(taken 0)
      while(cases AND taken LESS CASES_PER_PROCESS)
        list(POP_FRONT cases test)
        list(APPEND filter "${suite}.${test}")
        math(EXPR taken "${taken} + 1")
      endwhile()
      list(JOIN filter ":" filter)
      register("${PROGRAM}.${suite}.part${part}" "${filter}" ${taken})
    endwhile()
  else()
    register("${PROGRAM}.${suite}" "${suite}.*" ${count})
  endif()
endforeach()

file(WRITE "${CTEST_FILE}" "${script}")
