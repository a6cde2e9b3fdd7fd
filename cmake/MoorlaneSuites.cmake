# Run by ctest when it starts (through TEST_INCLUDE_FILES): registers one test per GoogleTest
# suite of MOORLANE_SUITE_EXECUTABLE, which runs as `EXECUTABLE --gtest_filter=Suite.*`. The
# listing is written to MOORLANE_SUITE_LISTING and made again only when the executable is newer.
#
# One process per suite rather than per test: under the sanitizers each process spends far longer
# starting than most tests take. A failure is still reported by its test's name, with its output,
# in the suite's output that `ctest --output-on-failure` shows.
if(NOT EXISTS "${MOORLANE_SUITE_EXECUTABLE}")
    get_filename_component(missing "${MOORLANE_SUITE_EXECUTABLE}" NAME)
    add_test("${missing}_NOT_BUILT" "${MOORLANE_SUITE_EXECUTABLE}")
    return()
endif()

if(NOT EXISTS "${MOORLANE_SUITE_LISTING}"
   OR "${MOORLANE_SUITE_EXECUTABLE}" IS_NEWER_THAN "${MOORLANE_SUITE_LISTING}")
    execute_process(COMMAND "${MOORLANE_SUITE_EXECUTABLE}" --gtest_list_tests
        OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
    if(NOT status EQUAL 0)
        # Registered as a test that runs the listing again, so that the run fails with its output.
        get_filename_component(failed "${MOORLANE_SUITE_EXECUTABLE}" NAME)
        add_test("${failed}_LISTING_FAILED" "${MOORLANE_SUITE_EXECUTABLE}" --gtest_list_tests)
        return()
    endif()
    # Suite lines start in the first column and end with "." (a typed suite adds a comment).
    string(REPLACE "\n" ";" lines "${listed}")
    set(suites "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
            list(APPEND suites "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES suites)
    set(registered "")
    foreach(suite IN LISTS suites)
        string(APPEND registered "add_test([==[${suite}]==] [==[${MOORLANE_SUITE_EXECUTABLE}]==] "
            "[==[--gtest_filter=${suite}.*]==] --gtest_brief=1)\n")
    endforeach()
    file(WRITE "${MOORLANE_SUITE_LISTING}" "${registered}")
endif()
include("${MOORLANE_SUITE_LISTING}")
