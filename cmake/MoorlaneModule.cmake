# What keeps the build and the tests fast (CI runs a cold `scripts/test` on as few as 2 cores):
# - Headers stay light. A header includes only what its declarations need: forward declarations
#   where a type is only named (`nlohmann/json_fwd.hpp` where a header only names
#   `nlohmann::json`), no <gtest/gtest.h>, <regex> or <filesystem> unless its own inline code
#   uses them, and large inline bodies and tables go into a .cpp file. Most of a compile is
#   spent generating the inline code that headers pull in, once per translation unit; a class
#   that is copied in many sources (JSONValue, DockSettings) declares its copy, move and
#   destructor in the header and defaults them in its .cpp file.
# - The sanitizer builds compile with Clang (scripts/test), which generates their code in about
#   half the time GCC takes; the release build stays with GCC, so both compilers' warnings hold.
# - With GCC the nlohmann headers are precompiled once for every module (but those marked
#   NO_JSON_PCH, which reuse one of the common standard headers), and with GoogleTest once for
#   the test executables that use JSON: one precompiled header each, reused by every target (a
#   precompiled header is over 100 MB on disk). Clang takes none: it writes the build folder's
#   absolute path into a precompiled header, so no other clone's cache could serve a source that
#   uses one, and its heaviest batch compiles as fast without.
# - Test and benchmark sources compile in batches of about MOORLANE_UNITY_BATCH (100) files, one
#   translation unit per batch, so the inline code they share is generated once per batch: the
#   application's tests took 344 s of processor time in nine batches of up to 40 and 221 s in five
#   of 68 (2.4 GB each); later, with more tests, five of 68 took 406 s and three of 113 371 s
#   (3.5 GB each), side by side on two otherwise idle cores. A target's
#   sources are spread evenly over as many batches as the size fits best, so that no batch of a
#   handful of files pays the shared headers alone. The batch files
#   are written by moorlane_batch_sources and include each source by its path under the source
#   root (CMake's own unity files name them by absolute path, which no other clone's cache
#   could serve). Each batched file keeps its file-local names in
#   `namespace { namespace MOORLANE_UNITY_ID {`, which the batch defines per file; the layer
#   check refuses a file that does not. A test file includes what it uses itself: which files
#   share its batch changes whenever a file is added. A batch takes up to 3.5 GB under the
#   sanitizers, so the test batches compile in a job pool of one job per 3.5 GB of memory.
# - In the sanitizer build each module's own sources compile in batches of about
#   MOORLANE_UNITY_LIBRARY_BATCH (110) too: most of a sanitizer compile is generating the
#   instantiated inline code (std::function, containers, variants) that every source of a module
#   shares: the platform's sources took less than half the processor time in batches of 40 than
#   in batches of 12, which took a third of the time the sources take one by one. So names in a
#   source's anonymous namespace must differ from those of every other source of its module: put
#   a helper that two sources need in a header, once, rather than a copy in each. The modules
#   of a floor that name a POOL (core/ and those beside it, control/, and the application's
#   Moorlane/ with QuilletUI/ and updates/) compile in batches shared across them instead: the
#   application's 32 module batches took 528 s of processor time and its pool's five of 83 267 s,
#   as a small module's batch paid the headers of its floor alone for a handful of files (four
#   batches of 104 took a further 6 % less than five, at 2.1 GB each). A pooled
#   module is an interface over its pool's library; its layer rules stay its own, as the include
#   check reads the sources. Within a pool, names in anonymous namespaces (and aliases at
#   namespace scope) must differ across all its modules' sources. The
#   ThreadSanitizer build batches them too (on 2 cores its platform took over three minutes one
#   by one); the release build (scripts/run) compiles every source on its own, so a source or
#   header that misses an include still fails there.
# - The sanitizer build compiles the few sources a module names OPTIMISED at -O1, in a batch of
#   their own, still under both sanitizers and with every warning an error: the tests spend a
#   large share of their processor time in the unoptimised code of a handful of sources (the
#   view tree, its layout, the documents' coding and reading), where every inline standard call
#   and every copy is a real call at -O0. Optimising every source would take the tests' time
#   down by half but triple the compile; the sixteen named (picked from a profile of the whole
#   suite for the most test time per second of compile) take a sixth off the tests' user time
#   (a third off the document reading and encoding suites) for about 20 s more compile.
# - ctest runs a few whole suites per process (cmake/MoorlaneSuites.cmake), named by their suites
#   so that `ctest -R Suite` finds one: a process under the sanitizers takes longer to start than
#   most tests take to run. The test programs, and the program itself that the tests start
#   hundreds of times, are linked position-dependent, which halves that start, with lld, and with
#   line tables only (-g1) in the sanitizer builds. A group holding a suite known to be long
#   (MOORLANE_COSTLY_SUITES) is started first, and scripts/test compiles the ThreadSanitizer
#   build and the benchmarks (left out of the sanitizer build's default target) beside ctest at
#   the lowest priority, in the processor time ctest leaves idle, and runs the ThreadSanitizer
#   tests there as soon as they are built.
# - A generated file (a batch, an empty module's stub, the layer rules) is written only when its
#   text changes, so a configure of an unchanged tree builds nothing (scripts/run configures at
#   every call).
# - scripts/build-env points the compiler cache at paths relative to the clone, and nothing
#   compiled depends on the build folder's own path (tests find the built program beside
#   themselves), so a fresh clone in another folder is served from the cache.
#
# One library per module, its sources found by folder so that adding a file
# needs no edit here. A module names the modules it USES; its folders may
# include only their own headers and those of the modules it uses, directly or
# through them, and the build checks it (CheckLayers.cmake).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()
set(MOORLANE_JSON_PCH <nlohmann/json.hpp> <string> <vector> <map> <optional> <variant>)

# The targets that hold the shared precompiled headers, built from an empty source. Every
# target compiles with the same flags, which reusing a precompiled header requires (-Winvalid-pch
# with -Werror fails the build where it does not hold).
function(moorlane_pch_target name)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    file(CONFIGURE OUTPUT ${stub} CONTENT "namespace moorlane {}\n")
    add_library(${name} OBJECT ${stub})
    target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()
moorlane_pch_target(moorlane_json_pch nlohmann_json::nlohmann_json)
target_precompile_headers(moorlane_json_pch PRIVATE ${MOORLANE_JSON_PCH})
# The modules that never see JSON (the platform above all) still spend most of a small compile
# parsing the standard headers every source includes.
moorlane_pch_target(moorlane_std_pch)
target_precompile_headers(moorlane_std_pch PRIVATE <string> <string_view> <vector> <map> <memory>
    <optional> <functional> <algorithm> <mutex> <chrono>)

function(moorlane_module name)
    cmake_parse_arguments(M "NO_JSON_PCH;NO_PCH" "POOL"
        "DIRS;EXCLUDE;USES;PUBLIC_DEPS;PRIVATE_DEPS;OPTIMISED" ${ARGN})
    set(sources)
    foreach(dir IN LISTS M_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
        list(APPEND sources ${found})
    endforeach()
    # EXCLUDE names subfolders that are modules of their own.
    foreach(dir IN LISTS M_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${dir}/")
    endforeach()
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    # OPTIMISED names sources (by their path under the source root) whose code the tests spend
    # most of their time in: the sanitizer build compiles them at -O1, apart from the module's
    # other sources (see the top of this file).
    set(optimised)
    foreach(source IN LISTS M_OPTIMISED)
        set(path ${PROJECT_SOURCE_DIR}/${source})
        if(NOT path IN_LIST sources)
            message(FATAL_ERROR "${name}: OPTIMISED ${source} is not one of its sources")
        endif()
        if(MOORLANE_SANITIZE)
            list(REMOVE_ITEM sources ${path})
            list(APPEND optimised ${path})
        endif()
    endforeach()
    # POOL names the shared library whose batches compile this module's sources with those of the
    # other modules of that pool, in the batched build only (see the top of this file).
    if(M_POOL AND MOORLANE_UNITY_POOLS)
        if(M_PRIVATE_DEPS OR M_PUBLIC_DEPS OR M_NO_PCH)
            message(FATAL_ERROR "${name}: a pooled module links no library of its own")
        endif()
        moorlane_pool_add(${M_POOL} ${name} "${sources}" "${optimised}" "${M_USES}")
        moorlane_module_layers(${name} "${M_DIRS}" "${M_USES}")
        return()
    endif()
    if(NOT sources)
        # A module of headers only (or with empty folders) links as an empty library.
        # Written only when its text changes (file(CONFIGURE)): a rewrite at every configure
        # would recompile the stub and relink everything above it on each scripts/run.
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        file(CONFIGURE OUTPUT ${stub} CONTENT "namespace moorlane {}\n")
        set(sources ${stub})
    elseif(NOT M_NO_PCH)
        moorlane_batch_sources(sources ${name} ${MOORLANE_UNITY_LIBRARIES}
            ${MOORLANE_UNITY_LIBRARY_BATCH} ${sources})
    endif()
    if(optimised)
        # One batch of their own, however many, so that the inline code they share is generated
        # (and optimised) once.
        list(LENGTH optimised size)
        set(batched ${MOORLANE_UNITY_LIBRARIES})
        if(M_NO_PCH)
            set(batched OFF)
        endif()
        moorlane_batch_sources(optimised ${name}_optimised ${batched} ${size} ${optimised})
        set_source_files_properties(${optimised} PROPERTIES COMPILE_OPTIONS -O1)
        list(APPEND sources ${optimised})
    endif()
    add_library(${name} STATIC ${sources})
    if(MOORLANE_UNITY_LIBRARIES AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A batched source is an included file to the compiler, which would then warn about every
        # class that holds a type of the source's own anonymous namespace, as if in a header.
        target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_USES} ${M_PUBLIC_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    # Nearly every source reaches nlohmann/json.hpp through the coding layer; parsing it once per
    # module instead of once per source halves most compiles. Modules that never include it say
    # NO_JSON_PCH.
    # NO_PCH: a module compiled with other flags (-pthread from a library's pkg-config) than the
    # shared precompiled headers were.
    if(M_NO_PCH)
    elseif(NOT M_NO_JSON_PCH)
        target_precompile_headers(${name} REUSE_FROM moorlane_json_pch)
    else()
        target_precompile_headers(${name} REUSE_FROM moorlane_std_pch)
    endif()
    add_dependencies(${name} moorlane_layers)
    moorlane_module_layers(${name} "${M_DIRS}" "${M_USES}")
endfunction()

# Records the folders module NAME (of folders DIRS) may include: its own and, through every module
# it USES, theirs.
function(moorlane_module_layers name dirs uses)
    set(allowed ${dirs})
    foreach(used IN LISTS uses)
        get_property(known GLOBAL PROPERTY MOORLANE_ALLOWED_${used} SET)
        if(NOT known)
            message(FATAL_ERROR "${name} uses ${used}, which is not a module declared before it")
        endif()
        get_property(more GLOBAL PROPERTY MOORLANE_ALLOWED_${used})
        list(APPEND allowed ${more})
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    set_property(GLOBAL PROPERTY MOORLANE_ALLOWED_${name} ${allowed})
    foreach(dir IN LISTS dirs)
        list(JOIN allowed "," joined)
        set_property(GLOBAL APPEND PROPERTY MOORLANE_LAYER_RULES "${dir}=${joined}")
    endforeach()
endfunction()

# The pools of the batched build: a pooled module is an interface target over its pool's one
# library, which compiles the sources of all its modules in shared batches once
# moorlane_finish_pools() has seen every module. The layers stay per module (the include check
# reads the sources, not the targets).
function(moorlane_pool_add pool name sources optimised uses)
    set(library moorlane_pool_${pool})
    if(NOT TARGET ${library})
        add_library(${library} STATIC)
        target_include_directories(${library} PUBLIC ${PROJECT_SOURCE_DIR})
        add_dependencies(${library} moorlane_layers)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${library} PRIVATE -Wno-subobject-linkage)
        endif()
        set_property(GLOBAL APPEND PROPERTY MOORLANE_POOLS ${pool})
    endif()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${library})
    set_property(GLOBAL APPEND PROPERTY MOORLANE_POOL_MODULES ${name})
    set_property(GLOBAL APPEND PROPERTY MOORLANE_POOL_SOURCES_${pool} ${sources})
    set_property(GLOBAL APPEND PROPERTY MOORLANE_POOL_OPTIMISED_${pool} ${optimised})
    set_property(GLOBAL APPEND PROPERTY MOORLANE_POOL_USES_${pool} ${uses})
endfunction()

# The library that compiles module NAME's sources: its own, or its pool's.
function(moorlane_module_library out name)
    get_target_property(type ${name} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(linked ${name} INTERFACE_LINK_LIBRARIES)
        set(${out} ${linked} PARENT_SCOPE)
    else()
        set(${out} ${name} PARENT_SCOPE)
    endif()
endfunction()

# Gives each pool its batches and the modules below it that its own modules use. Call once, after
# the last module.
function(moorlane_finish_pools)
    get_property(pools GLOBAL PROPERTY MOORLANE_POOLS)
    get_property(pooled GLOBAL PROPERTY MOORLANE_POOL_MODULES)
    foreach(pool IN LISTS pools)
        set(library moorlane_pool_${pool})
        get_property(sources GLOBAL PROPERTY MOORLANE_POOL_SOURCES_${pool})
        get_property(optimised GLOBAL PROPERTY MOORLANE_POOL_OPTIMISED_${pool})
        get_property(uses GLOBAL PROPERTY MOORLANE_POOL_USES_${pool})
        if(NOT sources AND NOT optimised)
            set(sources ${CMAKE_CURRENT_BINARY_DIR}/${library}_empty.cpp)
            file(CONFIGURE OUTPUT ${sources} CONTENT "namespace moorlane {}\n")
        elseif(sources)
            moorlane_batch_sources(sources ${library} ON ${MOORLANE_UNITY_LIBRARY_BATCH} ${sources})
        endif()
        if(optimised)
            list(LENGTH optimised size)
            moorlane_batch_sources(optimised ${library}_optimised ON ${size} ${optimised})
            set_source_files_properties(${optimised} PROPERTIES COMPILE_OPTIONS -O1)
        endif()
        target_sources(${library} PRIVATE ${sources} ${optimised})
        # What its modules use outside the pools; a module of another pool comes with its library.
        set(below)
        foreach(used IN LISTS uses)
            if(used IN_LIST pooled)
                moorlane_module_library(used_library ${used})
                if(NOT used_library STREQUAL library)
                    list(APPEND below ${used_library})
                endif()
            else()
                list(APPEND below ${used})
            endif()
        endforeach()
        list(REMOVE_DUPLICATES below)
        target_link_libraries(${library} PUBLIC ${below})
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
    moorlane_batch_sources(sources ${name} ${MOORLANE_UNITY_TESTS} ${MOORLANE_UNITY_BATCH} ${sources})
    add_executable(${name} ${sources})
    set_property(TARGET ${name} PROPERTY JOB_POOL_COMPILE moorlane_test_batches)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    # A position-dependent test program starts in half the time under AddressSanitizer: the
    # loader has no millions of relocations to apply to its sanitizer data, and ctest starts it
    # once per group of suites.
    if(MOORLANE_SANITIZE)
        target_link_options(${name} PRIVATE -no-pie)
    endif()
    # Every test file includes GoogleTest; parsing it once saves seconds per file.
    if(T_JSON_PCH)
        if(NOT TARGET moorlane_test_pch)
            moorlane_pch_target(moorlane_test_pch nlohmann_json::nlohmann_json GTest::gtest)
            target_precompile_headers(moorlane_test_pch PRIVATE <gtest/gtest.h> ${MOORLANE_JSON_PCH})
        endif()
        target_precompile_headers(${name} REUSE_FROM moorlane_test_pch)
    else()
        target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
    endif()
    add_dependencies(${name} moorlane_layers)
    moorlane_register_suites(${name})
endfunction()

# What test program NAME runs or reads (programs, modules, copied files), built before it links
# but not before its sources compile: a target-level dependency (add_dependencies) would hold its
# batches, the longest compiles of the build, until everything it runs is linked. A program or a
# module is named by its target; what a custom target makes, by its files (its outputs, or its
# BYPRODUCTS), which only Ninja, the generator this build uses, finds across targets.
function(moorlane_test_needs name)
    foreach(item IN LISTS ARGN)
        if(TARGET ${item})
            get_target_property(type ${item} TYPE)
            if(type STREQUAL "UTILITY")
                message(FATAL_ERROR "${name} needs ${item}: name the files it makes instead")
            endif()
            set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${item}>)
        else()
            set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${item})
        endif()
    endforeach()
endfunction()

# Sets OUT to what compiles the SOURCES of target NAME: the sources themselves when BATCHED is
# off, else batch files of SIZE sources each that include them by their path under the source root
# (see the top of this file). A batch file is rewritten only when its text changes.
function(moorlane_batch_sources out name batched size)
    set(sources ${ARGN})
    if(NOT batched OR NOT sources)
        set(${out} ${sources} PARENT_SCOPE)
        return()
    endif()
    list(SORT sources)
    list(LENGTH sources total)
    math(EXPR last "${total} - 1")
    # As many batches as SIZE fits best, the sources spread evenly over them: no small last batch
    # that pays the shared headers for a handful of files, and no batch much longer than the rest
    # on the way to the link.
    math(EXPR count "(${total} + ${size} / 2) / ${size}")
    if(count LESS 1)
        set(count 1)
    endif()
    set(batches)
    set(previous -1)
    foreach(i RANGE ${last})
        list(GET sources ${i} source)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
        math(EXPR batch "${i} * ${count} / ${total}")
        if(NOT batch EQUAL previous)
            set(previous ${batch})
            set(slot 0)
            list(APPEND batches ${batch})
            set(text_${batch} "// Written by moorlane_batch_sources: one translation unit for these sources.\n")
        endif()
        string(APPEND text_${batch}
            "#define MOORLANE_UNITY_ID moorlane_unity_${slot}\n"
            "#include \"${relative}\"\n"
            "#undef MOORLANE_UNITY_ID\n")
        math(EXPR slot "${slot} + 1")
    endforeach()
    set(files)
    foreach(batch IN LISTS batches)
        set(file ${CMAKE_CURRENT_BINARY_DIR}/batches/${name}_${batch}.cpp)
        file(CONFIGURE OUTPUT ${file} CONTENT "${text_${batch}}" @ONLY)
        list(APPEND files ${file})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# One ctest entry per test suite of the executable (`ctest -R SuiteName`), listed when ctest
# starts from the executable's own --gtest_list_tests and cached until it is rebuilt.
function(moorlane_register_suites name)
    set(listing ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
        "set(MOORLANE_SUITE_EXECUTABLE [==[$<TARGET_FILE:${name}>]==])\n\
set(MOORLANE_SUITE_LISTING [==[${listing}]==])\n\
include([==[${PROJECT_SOURCE_DIR}/cmake/MoorlaneSuites.cmake]==])\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# The include check over every module folder and its tests, run by the build
# whenever a source changes. Call once, after the last module.
function(moorlane_check_layers)
    get_property(rules GLOBAL PROPERTY MOORLANE_LAYER_RULES)
    set(rules_file ${CMAKE_BINARY_DIR}/moorlane_layers.txt)
    list(JOIN rules "\n" text)
    # Rewritten only when the rules change, so that a configure alone runs no check again.
    file(CONFIGURE OUTPUT ${rules_file} CONTENT "${text}\n" @ONLY)
    file(GLOB_RECURSE checked CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/foundation/*.h ${PROJECT_SOURCE_DIR}/foundation/*.cpp
        ${PROJECT_SOURCE_DIR}/core/*.h ${PROJECT_SOURCE_DIR}/core/*.cpp
        ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/platform/*.cpp
        ${PROJECT_SOURCE_DIR}/control/*.h ${PROJECT_SOURCE_DIR}/control/*.cpp
        ${PROJECT_SOURCE_DIR}/QuilletUI/*.h ${PROJECT_SOURCE_DIR}/QuilletUI/*.cpp
        ${PROJECT_SOURCE_DIR}/Moorlane/*.h ${PROJECT_SOURCE_DIR}/Moorlane/*.cpp
        ${PROJECT_SOURCE_DIR}/weather/*.h ${PROJECT_SOURCE_DIR}/weather/*.cpp
        ${PROJECT_SOURCE_DIR}/Wendrel/*.h ${PROJECT_SOURCE_DIR}/Wendrel/*.cpp
        ${PROJECT_SOURCE_DIR}/Wendrel/*.cc
        ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp
        ${PROJECT_SOURCE_DIR}/bench/*.cpp)
    set(stamp ${CMAKE_BINARY_DIR}/moorlane_layers.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DRULES=${rules_file}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${checked} ${rules_file} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
                ${PROJECT_SOURCE_DIR}/ARCHITECTURE.md
        COMMENT "Checking that every include points down the module layers"
        VERBATIM)
    add_custom_target(moorlane_layers ALL DEPENDS ${stamp})
endfunction()

# Builds a file's bytes into a module as `std::string_view NAMESPACE::FUNCTION()`
# (cmake/EmbedFile.cmake): the pages' scripts and style sheets live in files of their own beside
# their viewers.
#
#     moorlane_embed(moorlane_platform platform/ui/DesktopViewer.js moorlane::ui::pagefiles
#                    desktopScript)
function(moorlane_embed target file namespace function)
    set(input ${PROJECT_SOURCE_DIR}/${file})
    set(output ${CMAKE_BINARY_DIR}/embedded/${function}.cpp)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DNAMESPACE=${namespace}
            -DFUNCTION=${function} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
        DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
        COMMENT "Embedding ${file}")
    target_sources(${target} PRIVATE ${output})
endfunction()
