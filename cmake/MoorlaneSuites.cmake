# Run by ctest when it starts (through TEST_INCLUDE_FILES): registers the GoogleTest suites of
# MOORLANE_SUITE_EXECUTABLE as ctest entries, each a few whole suites run by one process
# (`EXECUTABLE --gtest_filter=A.*:B.*`) and named by its suites joined with "+", so that
# `ctest -R Suite` still finds a suite. The listing is written to MOORLANE_SUITE_LISTING and made
# again only when the executable is newer.
#
# Several suites per process rather than one per test: under the sanitizers each process spends
# longer starting than most tests take (a tenth of a second of processor time for the
# application's tests, mostly the loader and page faults; in groups of up to 16 tests that was a
# twentieth of the suite's processor time). A group is closed once it holds MOORLANE_GROUP_TESTS
# tests or MOORLANE_GROUP_SUITES suites, so a large suite runs alone and small ones share a
# process. A failure is still reported
# by its test's name, with its output, in the output that `ctest --output-on-failure` shows.
#
# A suite whose tests start the built program or other real processes (its name begins with
# "Radozov" or holds "Process" or "Stdio") runs alone: each of its tests takes seconds of real
# time, and alone it can run beside the others instead of lengthening one group past the
# timeout on a busy machine.
#
# A group holding a suite known to take long (MOORLANE_COSTLY_SUITES: the fuzzers, the suites
# that start real processes, the longest test of all, the settings window's longest) is given a
# cost, so ctest starts it
# first: a fresh build folder has no timings of earlier runs, and such a group started last
# would keep one core busy after the others have run out of work.
set(MOORLANE_GROUP_TESTS 40)
set(MOORLANE_GROUP_SUITES 10)
set(MOORLANE_ALONE_SUITES "^Radozov|Process|Stdio|^BareExecutable$")
set(MOORLANE_COSTLY_SUITES
    "Fuzz|^Radozov|Process|Stdio|GuideExamples|EditMode|TransferTest|^SettingsPanelWindowTest$|^GeneralPageTest$|^SettingsSidebarTest$")
# Suites that start the application itself, some of them twice in one home to see the second
# start refused, so they never run beside one another. The browser tests (look.pages.N) start it
# too, each in a home of its own, which the test build's instances keep apart.
set(MOORLANE_APPLICATION_SUITES "^ApplicationProcess$|^BareExecutable$")
# Appends the group in `names` and `filter` to `registered`, with its cost when it holds a
# costly suite.
macro(moorlane_register_group)
    string(APPEND registered "add_test([==[${names}]==] [==[${MOORLANE_SUITE_EXECUTABLE}]==] "
        "[==[--gtest_filter=${filter}]==] --gtest_brief=1)\n")
    string(REPLACE "+" ";" group_suites "${names}")
    foreach(group_suite IN LISTS group_suites)
        if(group_suite MATCHES "${MOORLANE_APPLICATION_SUITES}")
            string(APPEND registered
                "set_tests_properties([==[${names}]==] PROPERTIES RESOURCE_LOCK moorlane-application)\n")
        endif()
    endforeach()
    foreach(group_suite IN LISTS group_suites)
        if(group_suite MATCHES "${MOORLANE_COSTLY_SUITES}")
            string(APPEND registered "set_tests_properties([==[${names}]==] PROPERTIES COST 100)\n")
            break()
        endif()
    endforeach()
endmacro()

if(NOT EXISTS "${MOORLANE_SUITE_EXECUTABLE}")
    get_filename_component(missing "${MOORLANE_SUITE_EXECUTABLE}" NAME)
    add_test("${missing}_NOT_BUILT" "${MOORLANE_SUITE_EXECUTABLE}")
    return()
endif()

if(NOT EXISTS "${MOORLANE_SUITE_LISTING}"
   OR "${MOORLANE_SUITE_EXECUTABLE}" IS_NEWER_THAN "${MOORLANE_SUITE_LISTING}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${MOORLANE_SUITE_LISTING}")
    execute_process(COMMAND "${MOORLANE_SUITE_EXECUTABLE}" --gtest_list_tests
        OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
    if(NOT status EQUAL 0)
        # Registered as a test that runs the listing again, so that the run fails with its output.
        get_filename_component(failed "${MOORLANE_SUITE_EXECUTABLE}" NAME)
        add_test("${failed}_LISTING_FAILED" "${MOORLANE_SUITE_EXECUTABLE}" --gtest_list_tests)
        return()
    endif()
    # Suite lines start in the first column and end with "." (a typed suite adds a comment);
    # test lines are indented under them.
    string(REPLACE "\n" ";" lines "${listed}")
    set(registered "")
    set(names "")
    set(filter "")
    set(tests 0)
    set(count 0)
    set(suite "")
    set(previous_alone FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
            set(suite "${CMAKE_MATCH_1}")
            set(alone FALSE)
            if(suite MATCHES "${MOORLANE_ALONE_SUITES}")
                set(alone TRUE)
            endif()
            if(tests GREATER_EQUAL MOORLANE_GROUP_TESTS OR count EQUAL MOORLANE_GROUP_SUITES
               OR (count GREATER 0 AND (alone OR previous_alone)))
                moorlane_register_group()
                set(names "")
                set(filter "")
                set(tests 0)
                set(count 0)
            endif()
            set(previous_alone ${alone})
            math(EXPR count "${count} + 1")
            if(NOT names STREQUAL "")
                string(APPEND names "+")
                string(APPEND filter ":")
            endif()
            string(APPEND names "${suite}")
            string(APPEND filter "${suite}.*")
        elseif(line MATCHES "^  [A-Za-z0-9_/]" AND NOT suite STREQUAL "")
            math(EXPR tests "${tests} + 1")
        endif()
    endforeach()
    if(NOT names STREQUAL "")
        moorlane_register_group()
    endif()
    file(WRITE "${MOORLANE_SUITE_LISTING}" "${registered}")
endif()
include("${MOORLANE_SUITE_LISTING}")
