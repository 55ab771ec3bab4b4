# Documentation for each install component, and the packages CPack makes of
# them. Two components:
#   filter   quillthorn-translate, its manual page and documentation (no Qt)
#   desktop  the desktop program, its manual page, desktop entry, icons,
#            AppStream metadata and documentation
# `cmake --install BUILD --component filter` installs the filter alone.

# Each component keeps its documents in a folder named after its own package,
# beside CMAKE_INSTALL_DOCDIR (share/doc/quillthorn, the desktop program's),
# so that a packager who moves one moves both.
set(quillthorn_docdir_desktop ${CMAKE_INSTALL_DOCDIR})
cmake_path(GET quillthorn_docdir_desktop PARENT_PATH quillthorn_docdir_filter)
cmake_path(APPEND quillthorn_docdir_filter quillthorn-translate)
if(WIN32)
    # Beside the programs, in their one folder.
    set(quillthorn_docdir_filter .)
    set(quillthorn_docdir_desktop .)
endif()

# The README for those who use the programs (docs/user-readme.md; the
# top-level README is for those who build them), the licence and the
# history. On Windows the README is a .txt file, which opens where it is
# double-clicked.
set(quillthorn_readme README.md)
if(WIN32)
    set(quillthorn_readme README.txt)
endif()
foreach(component filter desktop)
    if(component STREQUAL desktop AND NOT QUILLTHORN_BUILD_WINDOW)
        continue()
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/docs/user-readme.md DESTINATION ${quillthorn_docdir_${component}}
            RENAME ${quillthorn_readme} COMPONENT ${component})
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
            DESTINATION ${quillthorn_docdir_${component}} COMPONENT ${component})
endforeach()

# Packages. The Debian packages are made by Debian's own tools from
# packaging/debian (script/release), as other systems make theirs; CPack
# makes the Windows packages alone: `cpack --config BUILD/CPackConfig.cmake`.
if(NOT WIN32)
    return()
endif()

set(CPACK_PACKAGE_NAME quillthorn)
set(CPACK_PACKAGE_VENDOR "Velmorrow Productions, Oskavel LLC")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quillthorn)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

set(CPACK_COMPONENTS_ALL filter)
if(QUILLTHORN_BUILD_WINDOW)
    list(APPEND CPACK_COMPONENTS_ALL desktop)
endif()
set(CPACK_COMPONENT_FILTER_DISPLAY_NAME "quillthorn-translate, the command-line filter")
set(CPACK_COMPONENT_DESKTOP_DISPLAY_NAME "Quillthorn, the desktop program")

# The installer and the zip.
include(${PROJECT_SOURCE_DIR}/cmake/windows_packaging.cmake)

include(CPack)
