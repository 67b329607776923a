# The CHANGELOG's newest version is the product's version that CMake holds: its first
# "## " heading must start with VERSION, e.g. "## 7.0 (unreleased)".
#
# Run as: cmake -DCHANGELOG=CHANGELOG.md -DVERSION=7.0 -P changelog_version.cmake

cmake_minimum_required(VERSION 3.25)

file(STRINGS "${CHANGELOG}" headings REGEX "^## ")
if(NOT headings)
    message(FATAL_ERROR "${CHANGELOG} has no version heading (\"## ${VERSION} ...\")")
endif()
list(GET headings 0 newest)
string(REGEX MATCH "^## ([^ ]+)" _ "${newest}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "${CHANGELOG}'s newest version is '${CMAKE_MATCH_1}' (\"${newest}\"), "
                        "but CMakeLists.txt holds ${VERSION}: head the changes with \"## ${VERSION}\"")
endif()
