# The Windows packages, both with the two programs side by side in one
# folder, ready to run:
#   quillthorn-VERSION-win64.exe  an NSIS installer, per user, no
#                                 administrator rights needed
#                                 (packaging/windows/NSIS.template.in)
#   quillthorn-VERSION-win64.zip  the same folder to unpack anywhere
# Included by packaging.cmake on Windows.

set(CPACK_GENERATOR NSIS ZIP)
# Both packages hold every component, in one folder.
set(CPACK_MONOLITHIC_INSTALL ON)
unset(CPACK_COMPONENTS_ALL)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Quillthorn)
set(CPACK_NSIS_DISPLAY_NAME Quillthorn)
set(CPACK_NSIS_PACKAGE_NAME Quillthorn)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/window/icons/quillthorn.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/window/icons/quillthorn.ico)
set(CPACK_QUILLTHORN_PROGRAM quillthorn.exe)
# A 64-bit installer for a 64-bit program; Debian's nsis carries the stubs.
set(CPACK_QUILLTHORN_NSIS_TARGET amd64-unicode)
# Our installer script in place of CPack's.
list(PREPEND CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)

# The licences of what ships beside the programs, from the SDK the programs
# were built against, and how to relink Qt.
if(QUILLTHORN_WINDOWS_SDK)
    set(licenses ${QUILLTHORN_WINDOWS_SDK}/share/licenses)
    include(${QUILLTHORN_WINDOWS_SDK}/share/quillthorn-sdk.cmake)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/THIRD-PARTY.txt.in
                   ${PROJECT_BINARY_DIR}/deploy/THIRD-PARTY.txt @ONLY NEWLINE_STYLE CRLF)
    foreach(component filter desktop)
        install(FILES ${PROJECT_BINARY_DIR}/deploy/THIRD-PARTY.txt
                DESTINATION . COMPONENT ${component})
        install(DIRECTORY ${licenses}/ DESTINATION licenses COMPONENT ${component}
                FILES_MATCHING PATTERN "ICU-*" PATTERN "MinGW-*")
    endforeach()
    install(DIRECTORY ${licenses}/ DESTINATION licenses COMPONENT desktop FILES_MATCHING PATTERN "Qt-*")
endif()
