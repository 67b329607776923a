# Compiles probe translation units with clang for one C++ ABI, reads the table of virtual
# operations clang dumps for the probe class and compares it slot by slot with a list.
#
# Run as: cmake -DCLANGXX=clang++ -DTARGET=<triple or empty for native> -DEXPECTED=list.txt
#               -DSOURCES=a.cpp;b.cpp -DINCLUDE_DIRS=dir;... [-DFLAGS=...] [-DWORK_DIR=dir]
#               [-DPROBE_CLASS=AbiProbe] [-DSCALAR_DELETING=<slot>] -P check_vtable_layout.cmake
# Every source must define a class named PROBE_CLASS whose table is emitted. SCALAR_DELETING
# names a slot (as normalised below) that counts as Microsoft's scalar deleting destructor.

cmake_minimum_required(VERSION 3.25)

foreach(required EXPECTED SOURCES)
    if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
        message(FATAL_ERROR "check_vtable_layout: ${required} is not set")
    endif()
endforeach()
if(NOT CLANGXX OR NOT EXISTS "${CLANGXX}")
    # The output matches the test's skip pattern: without clang there is nothing to check.
    message("vtable layout check skipped: no clang++ (${CLANGXX})")
    return()
endif()
if(NOT DEFINED PROBE_CLASS)
    set(PROBE_CLASS AbiProbe)
endif()
if(NOT DEFINED WORK_DIR)
    set(WORK_DIR "${CMAKE_CURRENT_BINARY_DIR}")
endif()
if(TARGET)
    set(label "${TARGET}")
    set(target_flag "--target=${TARGET}")
else()
    set(label "native")
    set(target_flag "")
endif()
string(MAKE_C_IDENTIFIER "${label}" label_id)

# CMake lists split on ';' and treat brackets specially; the dumps contain '[...]', so
# both are swapped for placeholders while the text is handled as a list.
macro(protect_text var)
    string(REPLACE ";" "<SEMICOLON>" ${var} "${${var}}")
    string(REPLACE "[" "<LBRACKET>" ${var} "${${var}}")
    string(REPLACE "]" "<RBRACKET>" ${var} "${${var}}")
endmacro()
macro(restore_text var)
    string(REPLACE "<LBRACKET>" "[" ${var} "${${var}}")
    string(REPLACE "<RBRACKET>" "]" ${var} "${${var}}")
    string(REPLACE "<SEMICOLON>" ";" ${var} "${${var}}")
endmacro()

# Reduces one slot as clang prints it to what the comparison cares about: the return type,
# the name and the parameter types, without the class that declares or overrides it.
# Destructors are named ~Device whichever class overrides them.
function(normalise_slot entry out)
    string(FIND "${entry}" "(" paren)
    if(paren EQUAL -1)
        set(${out} "${entry}" PARENT_SCOPE)
        return()
    endif()
    string(SUBSTRING "${entry}" 0 ${paren} head)
    string(SUBSTRING "${entry}" ${paren} -1 tail)
    set(qualified "^(.*[ *&])?([A-Za-z_][A-Za-z0-9_]*(<[^()]*>)?::)+(~?[A-Za-z_][A-Za-z0-9_]*)$")
    if(head MATCHES "${qualified}")
        set(prefix "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_4}")
        if(name MATCHES "^~")
            set(name "~Device")
        endif()
        set(head "${prefix}${name}")
    endif()
    # Members of a class template carry its arguments: "f() [Interface = X, Derived = Y]".
    string(REGEX REPLACE " \\[[^]]* = [^]]*\\]" "" tail "${tail}")
    set(${out} "${head}${tail}" PARENT_SCOPE)
endfunction()

# The slots of every table clang dumped for the probe class, in order. A class with more
# than one table (a second base with virtual operations) yields a marker between them, so
# it can never match a list of one table.
function(probe_slots dump out)
    protect_text(dump)
    string(REPLACE "\n" ";" lines "${dump}")
    set(slots "")
    set(tables 0)
    set(inside FALSE)
    # Itanium: "Vtable for 'C' (N entries)."; Microsoft: "VFTable for 'B' in 'C' (N entries)."
    set(header "^V[Ff]?[Tt]able for .*'([^']+)' \\([0-9]+ entries\\)\\.$")
    foreach(line IN LISTS lines)
        if(line MATCHES "${header}")
            set(inside FALSE)
            if(CMAKE_MATCH_1 STREQUAL "${PROBE_CLASS}")
                set(inside TRUE)
                math(EXPR tables "${tables} + 1")
                if(tables GREATER 1)
                    list(APPEND slots "-- another table --")
                endif()
            endif()
        elseif(line STREQUAL "")
            set(inside FALSE)
        elseif(inside AND line MATCHES "^ *[0-9]+ \\| (.*)$")
            set(entry "${CMAKE_MATCH_1}")
            if(entry STREQUAL "offset_to_top (0)" OR entry STREQUAL "${PROBE_CLASS} RTTI")
                continue()
            endif()
            restore_text(entry)
            normalise_slot("${entry}" entry)
            if(SCALAR_DELETING AND entry STREQUAL "${SCALAR_DELETING}")
                set(entry "~Device() [scalar deleting]")
            endif()
            protect_text(entry)
            list(APPEND slots "${entry}")
        endif()
    endforeach()
    set(${out} "${slots}" PARENT_SCOPE)
endfunction()

file(STRINGS "${EXPECTED}" expected_lines)
set(expected "")
foreach(line IN LISTS expected_lines)
    if(NOT line MATCHES "^#" AND NOT line STREQUAL "")
        protect_text(line)
        list(APPEND expected "${line}")
    endif()
endforeach()

set(include_flags "")
foreach(dir IN LISTS INCLUDE_DIRS)
    list(APPEND include_flags "-I${dir}")
endforeach()

set(failures 0)
foreach(source IN LISTS SOURCES)
    get_filename_component(source_name "${source}" NAME_WE)
    set(object "${WORK_DIR}/${source_name}-${label_id}.o")
    execute_process(
        COMMAND "${CLANGXX}" ${target_flag} -std=c++17 -Wall -Wextra -Werror
                ${include_flags} ${FLAGS}
                -Xclang -fdump-vtable-layouts -c "${source}" -o "${object}"
        OUTPUT_VARIABLE dump
        ERROR_VARIABLE errors
        RESULT_VARIABLE result)
    file(REMOVE "${object}")
    if(NOT result EQUAL 0)
        message("FAIL ${source_name} (${label}): does not compile\n${errors}")
        math(EXPR failures "${failures} + 1")
        continue()
    endif()

    probe_slots("${dump}" actual)
    list(LENGTH actual actual_count)
    list(LENGTH expected expected_count)
    if(actual_count EQUAL 0)
        message("FAIL ${source_name} (${label}): clang dumped no table for ${PROBE_CLASS}")
        math(EXPR failures "${failures} + 1")
        continue()
    endif()

    # Every slot that differs, so that a swap, a gap or a changed signature shows where.
    set(report "")
    set(count ${actual_count})
    if(expected_count GREATER count)
        set(count ${expected_count})
    endif()
    math(EXPR last "${count} - 1")
    foreach(slot RANGE ${last})
        set(want "(none)")
        set(got "(none)")
        if(slot LESS expected_count)
            list(GET expected ${slot} want)
        endif()
        if(slot LESS actual_count)
            list(GET actual ${slot} got)
        endif()
        if(NOT want STREQUAL got)
            restore_text(want)
            restore_text(got)
            string(APPEND report "  slot ${slot}: expected '${want}'\n"
                                 "  slot ${slot}:      got '${got}'\n")
        endif()
    endforeach()
    if(report STREQUAL "")
        message("ok   ${source_name} (${label}): ${actual_count} slots as listed in ${EXPECTED}")
    else()
        message("FAIL ${source_name} (${label}): ${actual_count} slots, ${expected_count} listed in ${EXPECTED}\n${report}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} probe(s) do not match ${EXPECTED}")
endif()
