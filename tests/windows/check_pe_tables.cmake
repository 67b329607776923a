# Reads the export and import tables of a Windows DLL (objdump -p) and checks what a host and
# Windows see of it: the exported names, the module name, and every DLL it needs.
#
# Run as: cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DBINARY=module.dll
#               -DDLL_NAME=module.dll -DEXPORTS=a;b;... [-DIMPORT_DLL=other.dll -DIMPORTS=f;g;...]
#               -DSYSTEM_DLLS=KERNEL32.dll;msvcrt.dll -P check_pe_tables.cmake
# EXPORTS and IMPORTS must match exactly (in any order); a DLL imported from other than
# IMPORT_DLL and SYSTEM_DLLS fails the check (DLL names compare without case, as Windows does).

cmake_minimum_required(VERSION 3.25)

foreach(required OBJDUMP BINARY DLL_NAME EXPORTS SYSTEM_DLLS)
    if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
        message(FATAL_ERROR "check_pe_tables: ${required} is not set")
    endif()
endforeach()

execute_process(COMMAND "${OBJDUMP}" -p "${BINARY}"
    OUTPUT_VARIABLE dump ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${BINARY} failed:\n${errors}")
endif()
string(REPLACE ";" "<SEMICOLON>" dump "${dump}")
string(REPLACE "[" "<LBRACKET>" dump "${dump}")
string(REPLACE "]" "<RBRACKET>" dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")

# objdump prints, among much else:
#   DLL Name: nicaiu.dll                      (one block per imported DLL)
#   vma:  Hint/Ord Member-Name Bound-To
#   6ece4     1  DAQmxClearTask               (one line per imported function)
#   Name        000000000006d078 module.dll   (the export directory's module name)
#   [Ordinal/Name Pointer] Table
#   [   0] CreateDevice                       (one line per exported name)
set(section "")
set(import_dll "")
set(module_name "")
set(exported "")
set(imported_dlls "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*DLL Name: (.+)$")
        set(section imports)
        set(import_dll "${CMAKE_MATCH_1}")
        string(TOLOWER "${import_dll}" import_key)
        list(APPEND imported_dlls "${import_dll}")
        set(imports_${import_key} "")
    elseif(line MATCHES "^<LBRACKET>Ordinal/Name Pointer<RBRACKET> Table")
        set(section exports)
    elseif(line MATCHES "^Name[ \t]+[0-9a-fA-F]+ (.+)$")
        set(module_name "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[ \t]*$")
        set(section "")
    elseif(section STREQUAL "imports" AND line MATCHES "^[ \t]+[0-9a-fA-F]+[ \t]+[0-9]+[ \t]+([^ \t]+)")
        list(APPEND imports_${import_key} "${CMAKE_MATCH_1}")
    elseif(section STREQUAL "exports" AND line MATCHES "^[ \t]*<LBRACKET>[ 0-9]+<RBRACKET> (.+)$")
        list(APPEND exported "${CMAKE_MATCH_1}")
    endif()
endforeach()

set(problems "")

# Compares two lists as sets of names and describes the difference.
function(compare_names what expected actual)
    set(missing ${expected})
    set(extra ${actual})
    if(actual)
        list(REMOVE_ITEM missing ${actual})
    endif()
    if(expected)
        list(REMOVE_ITEM extra ${expected})
    endif()
    list(LENGTH actual count)
    list(REMOVE_DUPLICATES actual)
    list(LENGTH actual unique)
    set(text "")
    if(missing)
        string(APPEND text "  ${what}: missing ${missing}\n")
    endif()
    if(extra)
        string(APPEND text "  ${what}: unexpected ${extra}\n")
    endif()
    if(NOT count EQUAL unique)
        string(APPEND text "  ${what}: a name appears twice\n")
    endif()
    set(problems "${problems}${text}" PARENT_SCOPE)
endfunction()

if(NOT module_name STREQUAL DLL_NAME)
    string(APPEND problems "  export directory names the module '${module_name}', expected '${DLL_NAME}'\n")
endif()
compare_names("exports" "${EXPORTS}" "${exported}")

string(TOLOWER "${SYSTEM_DLLS}" allowed)
if(IMPORT_DLL)
    string(TOLOWER "${IMPORT_DLL}" import_key)
    string(TOLOWER "${imported_dlls}" imported_keys)
    if(NOT import_key IN_LIST imported_keys)
        string(APPEND problems "  imports nothing from ${IMPORT_DLL}\n")
    endif()
    compare_names("imports from ${IMPORT_DLL}" "${IMPORTS}" "${imports_${import_key}}")
    list(APPEND allowed "${import_key}")
endif()
foreach(dll IN LISTS imported_dlls)
    string(TOLOWER "${dll}" key)
    if(NOT key IN_LIST allowed)
        string(APPEND problems "  needs ${dll}, which is not one of ${SYSTEM_DLLS} ${IMPORT_DLL}\n")
    endif()
endforeach()

string(REPLACE "<LBRACKET>" "[" problems "${problems}")
string(REPLACE "<RBRACKET>" "]" problems "${problems}")
string(REPLACE "<SEMICOLON>" ";" problems "${problems}")
if(problems)
    message(FATAL_ERROR "${BINARY}:\n${problems}")
endif()
list(LENGTH exported export_count)
message("${BINARY}: ${export_count} exports as listed, named ${module_name}; "
        "needs ${imported_dlls}")
