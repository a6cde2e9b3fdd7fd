# Fails when a source includes a header of a folder its module does not use.
#
# The top-level folders are floors, each standing only on those below it:
#     foundation/ <- platform/ <- core/ <- control/ <- Moorlane/
# with QuilletUI/ over the platform beside the core and control, and helperkit/ over the core
# beside control. The module rules below hold
# each folder to that order; a module's folder sits on the floor of what it uses.
#
#   cmake -DROOT=<checkout> -DRULES=<file> -P CheckLayers.cmake
#
# RULES holds one line per module folder: "<folder>=<folder>,<folder>,..." with
# the folders it may include (its own first). An entry may also name a single header: the update
# plug-in (Wendrel/) uses no Moorlane module and may include only the headers of the few sources
# compiled into it. A file belongs to the longest
# folder that holds it. Tests under tests/<folder>/ may include what <folder>
# may, plus tests/ and bench/; a test file just above module folders
# (tests/control/X.h) may include what any of them may. Only platform/linux, platform/sim, tests and
# main may include the headers of platform/linux or platform/sim: everything
# else sees the platform's interfaces.
#
# Moorlane/main.cpp, the executable's own file, lies outside every module: it may include every
# module's folder and, like the tests, choose a platform implementation. Every other file under
# Moorlane/ belongs to the module of its area folder.
#
# It also fails when a test or benchmark source keeps file-local names directly in an anonymous
# namespace: those sources compile in batches (one translation unit of several files), where two
# files' helpers of one name would collide; each file's names go in a namespace of its own,
#     namespace {
#     namespace MOORLANE_UNITY_ID {
# which the batch build defines per file (elsewhere it is one more plain namespace).
#
# Last, every folder ARCHITECTURE.md names (as `folder/`) must exist.
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${RULES} lines)
set(folders)
foreach(line IN LISTS lines)
    string(FIND "${line}" "=" at)
    string(SUBSTRING "${line}" 0 ${at} folder)
    math(EXPR rest "${at} + 1")
    string(SUBSTRING "${line}" ${rest} -1 allowed)
    string(REPLACE "," ";" allowed "${allowed}")
    string(MAKE_C_IDENTIFIER "${folder}" key)
    set(allowed_${key} ${allowed})
    list(APPEND folders ${folder})
endforeach()

# The module folder that holds `path`: the longest folder that is a prefix of it. Looked up once
# per directory: the same few hundred directories come up for every include.
function(owner_of path out)
    get_filename_component(directory "${path}" DIRECTORY)
    set(cached "owner_${directory}")
    if(DEFINED ${cached})
        set(${out} "${${cached}}" PARENT_SCOPE)
        return()
    endif()
    set(best "")
    set(best_length 0)
    foreach(folder IN LISTS folders)
        string(FIND "${directory}/" "${folder}/" at)
        string(LENGTH "${folder}" length)
        if(at EQUAL 0 AND length GREATER best_length)
            set(best ${folder})
            set(best_length ${length})
        endif()
    endforeach()
    set(${cached} "${best}" PARENT_SCOPE)
    set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${ROOT}
    ${ROOT}/foundation/*.h ${ROOT}/foundation/*.cpp
    ${ROOT}/core/*.h ${ROOT}/core/*.cpp ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp
    ${ROOT}/control/*.h ${ROOT}/control/*.cpp ${ROOT}/QuilletUI/*.h ${ROOT}/QuilletUI/*.cpp
    ${ROOT}/Moorlane/*.h ${ROOT}/Moorlane/*.cpp ${ROOT}/weather/*.h ${ROOT}/weather/*.cpp
    ${ROOT}/Wendrel/*.h ${ROOT}/Wendrel/*.cpp ${ROOT}/Wendrel/*.cc ${ROOT}/updates/*.h ${ROOT}/updates/*.cpp
    ${ROOT}/helperkit/*.h ${ROOT}/helperkit/*.cpp
    ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp)

# The executable's own file.
set(main_file "Moorlane/main.cpp")

set(failures 0)
foreach(file IN LISTS files)
    set(is_test FALSE)
    if(file MATCHES "^tests/")
        set(is_test TRUE)
        string(SUBSTRING "${file}" 6 -1 subject)
    else()
        set(subject "${file}")
    endif()
    set(is_main FALSE)
    if(file STREQUAL main_file)
        set(is_main TRUE)
    endif()
    owner_of("${subject}" owner)
    if(is_main)
        # Above every module: it may include them all.
        set(owner "${file}")
        set(allowed ${folders})
    elseif(owner STREQUAL "" AND is_test)
        # A helper shared by the tests of several modules (tests/control/X.h) sits above
        # their folders and may include what any module beneath it may.
        get_filename_component(parent "${subject}" DIRECTORY)
        set(allowed)
        foreach(folder IN LISTS folders)
            string(FIND "${folder}" "${parent}/" beneath)
            if(beneath EQUAL 0)
                string(MAKE_C_IDENTIFIER "${folder}" key)
                list(APPEND allowed ${allowed_${key}})
            endif()
        endforeach()
        if(allowed)
            set(owner "${parent}")
        endif()
    elseif(NOT owner STREQUAL "")
        string(MAKE_C_IDENTIFIER "${owner}" key)
        set(allowed ${allowed_${key}})
    endif()
    if(owner STREQUAL "")
        message(SEND_ERROR "${file} lies in no module folder; declare its folder in CMakeLists.txt")
        math(EXPR failures "${failures} + 1")
        continue()
    endif()

    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" target "${line}")
        set(problem "")
        # The simulation builds on the real services where Linux has the
        # thing (its faulty files run the real file code).
        if(target MATCHES "^platform/(linux|sim)/" AND
           NOT (file MATCHES "^platform/(linux|sim)/" OR is_test OR is_main))
            set(problem "only tests and main choose a platform implementation")
        elseif(target MATCHES "^(tests|bench)/")
            if(NOT is_test)
                set(problem "only tests include tests/ or bench/")
            endif()
        else()
            owner_of("${target}" target_owner)
            list(FIND allowed "${target}" allowed_file)
            if(NOT allowed_file EQUAL -1)
                # A header allowed by name.
            elseif(target_owner STREQUAL "")
                set(problem "it lies in no module folder")
            else()
                list(FIND allowed "${target_owner}" found)
                if(found EQUAL -1)
                    list(JOIN allowed ", " readable)
                    set(problem "${owner} may include only ${readable}")
                endif()
            endif()
        endif()
        if(NOT problem STREQUAL "")
            message(SEND_ERROR "${file} includes ${target}: ${problem}")
            math(EXPR failures "${failures} + 1")
        endif()
    endforeach()
endforeach()

file(GLOB_RECURSE batched RELATIVE ${ROOT} ${ROOT}/tests/*.cpp ${ROOT}/bench/*.cpp)
foreach(file IN LISTS batched)
    file(READ ${ROOT}/${file} text)
    string(REGEX MATCHALL "\nnamespace {\n" opened "\n${text}")
    string(REGEX MATCHALL "\nnamespace {\nnamespace MOORLANE_UNITY_ID {\n" scoped "\n${text}")
    list(LENGTH opened opened_count)
    list(LENGTH scoped scoped_count)
    if(NOT opened_count EQUAL scoped_count)
        message(SEND_ERROR "${file}: open \"namespace MOORLANE_UNITY_ID {\" right after each "
                           "\"namespace {\" (test sources compile in batches)")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()

# The map of the project names its folders as `folder/`: each must still be there, so that the
# map cannot keep a floor or a seam that moved.
set(map ${ROOT}/ARCHITECTURE.md)
if(EXISTS ${map})
    file(READ ${map} text)
    string(REGEX MATCHALL "`[A-Za-z][A-Za-z0-9_.-]*(/[A-Za-z0-9_.-]+)*/`" named "${text}")
    list(REMOVE_DUPLICATES named)
    foreach(quoted IN LISTS named)
        string(REPLACE "`" "" folder "${quoted}")
        if(NOT IS_DIRECTORY ${ROOT}/${folder})
            message(SEND_ERROR "ARCHITECTURE.md names the folder ${folder}, which is not there")
            math(EXPR failures "${failures} + 1")
        endif()
    endforeach()
else()
    message(SEND_ERROR "ARCHITECTURE.md, the map of the project, is missing")
    math(EXPR failures "${failures} + 1")
endif()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} include(s) point up or across the module layers, "
                        "file-local names not scoped for batched builds, or folders of the "
                        "project's map that are gone")
endif()
