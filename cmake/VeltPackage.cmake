# The Windows package a user downloads: a ZIP with the module, the console host velthost.exe
# to check the device on the lab machine, and a short text on where the DLL goes.
include_guard(GLOBAL)

if(NOT WIN32)
    return()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/README-Windows.txt DESTINATION . COMPONENT check_tool EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "Holbrin")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
# The module and the check tool in one archive, and nothing else (never the simulator).
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL module check_tool)
include(CPack)
