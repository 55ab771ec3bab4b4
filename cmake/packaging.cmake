# Documentation for each install component, and the packages CPack makes of
# them. Two components:
#   filter   quillthorn-translate, its manual page and documentation (no Qt)
#   desktop  the desktop program, its manual page, desktop entry, icons,
#            AppStream metadata and documentation
# `cmake --install BUILD --component filter` installs the filter alone.

set(QUILLTHORN_PACKAGE_CONTACT "Velmorrow Productions <quillthorn@velmorrow.example>" CACHE STRING
    "Maintainer of the packages, as Name <address>")

# Each component keeps its documents under its own package's name, as Debian
# wants; the desktop program's are CMAKE_INSTALL_DOCDIR (share/doc/quillthorn).
set(quillthorn_docdir_filter ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillthorn-translate)
set(quillthorn_docdir_desktop ${CMAKE_INSTALL_DOCDIR})
if(WIN32)
    # Beside the programs, in their one folder.
    set(quillthorn_docdir_filter .)
    set(quillthorn_docdir_desktop .)
endif()

if(QUILLTHORN_DEBIAN_PACKAGE)
    # Debian: the licence goes in the copyright file, and every package
    # carries the changelog compressed with gzip -9n.
    set(changelog_gz ${PROJECT_BINARY_DIR}/debian/changelog.gz)
    add_custom_command(
        OUTPUT ${changelog_gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian
        COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${changelog_gz}
        DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
        VERBATIM)
    add_custom_target(quillthorn_debian_changelog ALL DEPENDS ${changelog_gz})
    set(quillthorn_docs ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${changelog_gz})

    # Stripped as Debian strips: no compiler identification or bare .note
    # section left in the programs (CPack's stripping keeps them).
    set(remove_sections --remove-section=.comment --remove-section=.note)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" ${remove_sections}
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillthorn-translate\"
                      COMMAND_ERROR_IS_FATAL ANY)"
            COMPONENT filter)
    if(QUILLTHORN_BUILD_WINDOW)
        install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" ${remove_sections}
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillthorn\"
                          COMMAND_ERROR_IS_FATAL ANY)"
                COMPONENT desktop)
    endif()
else()
    set(quillthorn_docs ${PROJECT_SOURCE_DIR}/LICENSE)
endif()
list(APPEND quillthorn_docs ${PROJECT_SOURCE_DIR}/README.md)

install(FILES ${quillthorn_docs} DESTINATION ${quillthorn_docdir_filter} COMPONENT filter)
if(QUILLTHORN_BUILD_WINDOW)
    install(FILES ${quillthorn_docs} DESTINATION ${quillthorn_docdir_desktop} COMPONENT desktop)
endif()

# Packages: `cpack --config BUILD/CPackConfig.cmake`, or script/package for
# the Debian packages with every check.
set(CPACK_PACKAGE_NAME quillthorn)
set(CPACK_PACKAGE_VENDOR "Velmorrow Productions, Oskavel LLC")
set(CPACK_PACKAGE_CONTACT "${QUILLTHORN_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quillthorn)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_COMPONENTS_ALL filter)
if(QUILLTHORN_BUILD_WINDOW)
    list(APPEND CPACK_COMPONENTS_ALL desktop)
endif()
set(CPACK_COMPONENT_FILTER_DISPLAY_NAME "quillthorn-translate, the command-line filter")
set(CPACK_COMPONENT_DESKTOP_DISPLAY_NAME "Quillthorn, the desktop program")

if(WIN32)
    include(${PROJECT_SOURCE_DIR}/cmake/windows_packaging.cmake)
elseif(UNIX AND NOT APPLE)
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SECTION text)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

    set(CPACK_DEBIAN_FILTER_PACKAGE_NAME quillthorn-translate)
    set(CPACK_DEBIAN_FILTER_DESCRIPTION
        "rewrite modern English in the style of Early Modern English (filter)
quillthorn-translate rewrites modern English text in the style of Early
Modern English: \"How are you?\" becomes \"How art thou?\". It reads
files or standard input and prints the rendering, as one text or line by
line, streaming input of any size.

The rewrite is done offline by a fixed table of 299 words and phrases
applied by a fixed four-pass rewrite. This package holds the command-line
filter alone, without any graphical toolkit; the package quillthorn holds
the desktop program.")

    set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME quillthorn)
    # The window needs a Qt platform plugin, which no library links to.
    set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "qt6-qpa-plugins")
    # Its text is set in Arial, which Liberation Sans stands in for;
    # qt6-wayland lets it run on Wayland without XWayland.
    set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "fonts-liberation2 | fonts-liberation, qt6-wayland")
    set(CPACK_DEBIAN_DESKTOP_PACKAGE_SUGGESTS "quillthorn-translate")
    set(CPACK_DEBIAN_DESKTOP_DESCRIPTION
        "rewrite modern English in the style of Early Modern English
Quillthorn rewrites modern English text in the style of Early Modern
English: \"How are you?\" becomes \"How art thou?\". Type or paste text
into its window, press Translate, and copy the rendering to the clipboard.

The rewrite is done offline by a fixed table of 299 words and phrases
applied by a fixed four-pass rewrite; it works inside words too, so
\"young\" becomes \"thoung\". Nothing is saved.")
endif()

include(CPack)
