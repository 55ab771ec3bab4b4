# quillthorn_manual_page(NAME.1.in COMPONENT): configures a manual page with
# the version and release date and installs it in section 1 of the manual.
# Packagers compress it as their system wants (Debian's dh_installman and
# dh_compress do).
function(quillthorn_manual_page source component)
    get_filename_component(page ${source} NAME_WLE)
    configure_file(${source} ${CMAKE_CURRENT_BINARY_DIR}/${page} @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
