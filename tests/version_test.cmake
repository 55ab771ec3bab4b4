# Checks that every file that names the version names the one project()
# declares, and the same release day.
# Usage: cmake -DVERSION=X.Y.Z -DRELEASE_DATE=YYYY-MM-DD -DSOURCE_DIR=DIR -P version_test.cmake

set(failures "")
macro(expect what found)
    if(NOT "${found}" STREQUAL "${VERSION}")
        string(APPEND failures "  ${what} says '${found}', not '${VERSION}'\n")
    endif()
endmacro()

file(READ ${SOURCE_DIR}/vcpkg.json vcpkg)
string(JSON vcpkg_version ERROR_VARIABLE json_error GET "${vcpkg}" version)
expect("vcpkg.json" "${vcpkg_version}")

# The newest release comes first in both histories.
file(READ ${SOURCE_DIR}/window/quillthorn.metainfo.xml metainfo)
string(REGEX MATCH "<release version=\"([^\"]*)\" date=\"([^\"]*)\"" release "${metainfo}")
expect("the newest release in window/quillthorn.metainfo.xml" "${CMAKE_MATCH_1}")
if(NOT "${CMAKE_MATCH_2}" STREQUAL "${RELEASE_DATE}")
    string(APPEND failures "  window/quillthorn.metainfo.xml dates it '${CMAKE_MATCH_2}', not '${RELEASE_DATE}'\n")
endif()

# The newest version the changelog for users describes, and its day.
file(READ ${SOURCE_DIR}/CHANGELOG.md user_changelog)
string(REGEX MATCH "\n## \\[([0-9][^]]*)\\] - ([0-9-]+)" entry "${user_changelog}")
expect("the newest version in CHANGELOG.md" "${CMAKE_MATCH_1}")
if(NOT "${CMAKE_MATCH_2}" STREQUAL "${RELEASE_DATE}")
    string(APPEND failures "  CHANGELOG.md dates it '${CMAKE_MATCH_2}', not '${RELEASE_DATE}'\n")
endif()

# The Debian version is the upstream version and a Debian revision after the
# last hyphen, as in 1.0.0-1.
file(STRINGS ${SOURCE_DIR}/packaging/debian/changelog changelog_top LIMIT_COUNT 1)
if(changelog_top MATCHES "^quillthorn \\(([^)]*)-[^-)]+\\)")
    expect("the newest entry in packaging/debian/changelog" "${CMAKE_MATCH_1}")
else()
    string(APPEND failures "  the newest entry in packaging/debian/changelog has no Debian revision (as in ${VERSION}-1)\n")
endif()

if(failures)
    message(FATAL_ERROR "The version is ${VERSION} (project() in CMakeLists.txt), but:\n${failures}")
endif()
message(STATUS "vcpkg.json, the desktop metadata, CHANGELOG.md and the Debian changelog all name ${VERSION} (${RELEASE_DATE})")
