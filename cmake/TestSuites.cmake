# Run by CTest before it lists the tests: one entry per test suite of a test binary, named
# PREFIX<Suite> and running --gtest_filter=<Suite>.*, so that a process starts once per suite.
# The list is made again only when the binary is newer than it.
#
# In: VN_BINARY VN_PREFIX VN_LABELS VN_TIMEOUT VN_LOCK (a resource lock, may be empty) VN_DIR (working folder) VN_RESULTS (gtest's XML
# reports, one per entry, which scripts/test.sh reads for skipped tests) VN_SUITES (the list).
if(NOT EXISTS "${VN_BINARY}")
  add_test("${VN_PREFIX}NOT_BUILT" "${VN_BINARY}")
  return()
endif()
if(NOT EXISTS "${VN_SUITES}" OR "${VN_BINARY}" IS_NEWER_THAN "${VN_SUITES}")
  execute_process(COMMAND "${VN_BINARY}" --gtest_list_tests WORKING_DIRECTORY "${VN_DIR}"
    OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    # An entry that runs the listing again and fails with it, rather than tests that vanish.
    add_test("${VN_PREFIX}NOT_LISTED" "${VN_BINARY}" --gtest_list_tests)
    message(WARNING "${VN_BINARY} --gtest_list_tests failed (${status}):\n${errors}")
    return()
  endif()
  # Suites are the lines that do not start with a space ("Suite." or "Prefix/Suite/0.  # comment").
  string(REGEX MATCHALL "\n[A-Za-z_][A-Za-z0-9_/]*\\." suites "\n${listed}")
  list(REMOVE_DUPLICATES suites)
  set(script "")
  foreach(line IN LISTS suites)
    string(REGEX REPLACE "^\n(.*)\\.$" "\\1" suite "${line}")
    string(REPLACE "/" "_" report "${VN_PREFIX}${suite}")
    # Labels and lock are read when the list is included: they change without a new binary.
    string(APPEND script
      "add_test([=[${VN_PREFIX}${suite}]=] [=[${VN_BINARY}]=] [=[--gtest_filter=${suite}.*]=]"
      " [=[--gtest_output=xml:${VN_RESULTS}/${report}.xml]=])\n"
      "set_tests_properties([=[${VN_PREFIX}${suite}]=] PROPERTIES LABELS \"\${VN_LABELS}\""
      " TIMEOUT ${VN_TIMEOUT} WORKING_DIRECTORY [=[${VN_DIR}]=] RESOURCE_LOCK \"\${VN_LOCK}\")\n")
    if(suite MATCHES "^DISABLED_")
      string(APPEND script "set_tests_properties([=[${VN_PREFIX}${suite}]=] PROPERTIES DISABLED TRUE)\n")
    endif()
  endforeach()
  file(WRITE "${VN_SUITES}" "${script}")
endif()
include("${VN_SUITES}")
