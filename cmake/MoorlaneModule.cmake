# One library per module, its sources found by folder so that adding a file
# needs no edit here. A module names the modules it USES; its folders may
# include only their own headers and those of the modules it uses, directly or
# through them, and the build checks it (CheckLayers.cmake).
set(MOORLANE_JSON_PCH <nlohmann/json.hpp> <string> <vector> <map> <optional> <variant>)

function(moorlane_module name)
    cmake_parse_arguments(M "JSON_PCH" "" "DIRS;USES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS M_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
        list(APPEND sources ${found})
    endforeach()
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT sources)
        # A module of headers only (or with empty folders) links as an empty library.
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        file(WRITE ${stub} "namespace moorlane {}\n")
        set(sources ${stub})
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_USES} ${M_PUBLIC_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    if(M_JSON_PCH)
        target_precompile_headers(${name} PRIVATE ${MOORLANE_JSON_PCH})
    endif()
    add_dependencies(${name} moorlane_layers)

    # The folders this module may include: its own and, through every module it
    # uses, theirs.
    set(allowed ${M_DIRS})
    foreach(used IN LISTS M_USES)
        get_property(known GLOBAL PROPERTY MOORLANE_ALLOWED_${used} SET)
        if(NOT known)
            message(FATAL_ERROR "${name} uses ${used}, which is not a module declared before it")
        endif()
        get_property(more GLOBAL PROPERTY MOORLANE_ALLOWED_${used})
        list(APPEND allowed ${more})
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    set_property(GLOBAL PROPERTY MOORLANE_ALLOWED_${name} ${allowed})
    foreach(dir IN LISTS M_DIRS)
        list(JOIN allowed "," joined)
        set_property(GLOBAL APPEND PROPERTY MOORLANE_LAYER_RULES "${dir}=${joined}")
    endforeach()
endfunction()

# A module that only gathers others, for callers that take all of them; using
# it allows what each of them allows.
function(moorlane_group name)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
    set(allowed)
    foreach(member IN LISTS ARGN)
        get_property(more GLOBAL PROPERTY MOORLANE_ALLOWED_${member})
        list(APPEND allowed ${more})
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    set_property(GLOBAL PROPERTY MOORLANE_ALLOWED_${name} ${allowed})
endfunction()

function(moorlane_tests name)
    cmake_parse_arguments(T "JSON_PCH" "" "DIRS;DEPS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS T_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    # Every test file includes GoogleTest; parsing it once saves seconds per file.
    set(pch <gtest/gtest.h>)
    if(T_JSON_PCH)
        list(APPEND pch ${MOORLANE_JSON_PCH})
    endif()
    target_precompile_headers(${name} PRIVATE ${pch})
    add_dependencies(${name} moorlane_layers)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# The include check over every module folder and its tests, run by the build
# whenever a source changes. Call once, after the last module.
function(moorlane_check_layers)
    get_property(rules GLOBAL PROPERTY MOORLANE_LAYER_RULES)
    set(rules_file ${CMAKE_BINARY_DIR}/moorlane_layers.txt)
    list(JOIN rules "\n" text)
    file(WRITE ${rules_file} "${text}\n")
    file(GLOB_RECURSE checked CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/core/*.h ${PROJECT_SOURCE_DIR}/core/*.cpp
        ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/platform/*.cpp
        ${PROJECT_SOURCE_DIR}/control/*.h ${PROJECT_SOURCE_DIR}/control/*.cpp
        ${PROJECT_SOURCE_DIR}/Moorlane/*.h ${PROJECT_SOURCE_DIR}/Moorlane/*.cpp
        ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp)
    set(stamp ${CMAKE_BINARY_DIR}/moorlane_layers.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DRULES=${rules_file}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${checked} ${rules_file} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
        COMMENT "Checking that every include points down the module layers"
        VERBATIM)
    add_custom_target(moorlane_layers ALL DEPENDS ${stamp})
endfunction()
