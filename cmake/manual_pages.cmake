# quillthorn_manual_page(NAME.1.in COMPONENT): configures a manual page with
# the version and release date and installs it in section 1 of the manual,
# compressed with gzip -9n for the Debian packages as Debian's policy wants.
function(quillthorn_manual_page source component)
    get_filename_component(page ${source} NAME_WLE)
    configure_file(${source} ${CMAKE_CURRENT_BINARY_DIR}/${page} @ONLY)
    set(installed ${CMAKE_CURRENT_BINARY_DIR}/${page})
    if(QUILLTHORN_DEBIAN_PACKAGE)
        add_custom_command(
            OUTPUT ${installed}.gz
            COMMAND gzip -9n -c ${installed} > ${installed}.gz
            DEPENDS ${installed}
            VERBATIM)
        add_custom_target(quillthorn_manual_${page} ALL DEPENDS ${installed}.gz)
        string(APPEND installed .gz)
    endif()
    install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
