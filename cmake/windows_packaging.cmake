# The Windows packages, each with the two programs side by side in one
# folder, ready to run:
#   quillthorn-VERSION-win64.exe  an NSIS installer, per user, no
#                                 administrator rights needed
#                                 (packaging/windows/NSIS.template.in)
#   quillthorn-VERSION-win64.msi  per machine, for managed computers
#                                 (packaging/windows/msi.cmake, with wixl)
#   quillthorn-VERSION-win64.zip  the same folder to unpack anywhere
# and beside them quillthorn-VERSION-win64-debug.zip, the debug data that
# the packages' stripped files leave out. Every program and DLL is signed
# when a certificate is given (packaging/windows/sign.cmake).
# Included by packaging.cmake on Windows.

set(CPACK_GENERATOR NSIS ZIP)
# The MSI, where wixl is there to build it (not on Windows itself).
find_program(QUILLTHORN_WIXL wixl)
if(QUILLTHORN_WIXL)
    list(APPEND CPACK_GENERATOR External)
    set(CPACK_EXTERNAL_ENABLE_STAGING ON)
    set(CPACK_EXTERNAL_REQUESTED_VERSIONS 1.0)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/windows/msi.cmake)
endif()
# Every package holds every component, in one folder.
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
set(CPACK_QUILLTHORN_SOURCE_DIR ${PROJECT_SOURCE_DIR})
# Each package's files are stripped, their debug data kept apart, and signed
# once they are staged; the certificate is the one named when cpack runs.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/windows/prepare_files.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/windows/cpack_options.cmake)
if(MINGW)
    set(CPACK_QUILLTHORN_OBJCOPY ${CMAKE_OBJCOPY})
    set(CPACK_QUILLTHORN_OBJDUMP ${CMAKE_OBJDUMP})
    set(CPACK_QUILLTHORN_STRIP ${CMAKE_STRIP})
endif()

# The installer's helpers, which run where none of the program's DLLs is
# (statically linked): path-entry.exe adds the program folder to the user's
# PATH and takes it out again; uninstall-launcher.exe, installed as
# Uninstall.exe, runs the uninstaller from a copy and waits for it.
set(CPACK_QUILLTHORN_INSTALLER_HELPERS "")
foreach(helper path-entry uninstall-launcher)
    string(REPLACE "-" "_" source ${helper})
    add_executable(quillthorn-${helper} WIN32 ${PROJECT_SOURCE_DIR}/packaging/windows/${source}.cpp)
    set_target_properties(quillthorn-${helper} PROPERTIES OUTPUT_NAME ${helper}
                          RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/packaging
                          MSVC_RUNTIME_LIBRARY MultiThreaded)
    quillthorn_windows_resources(quillthorn-${helper} ${PROJECT_SOURCE_DIR}/packaging/windows/${source}.rc)
    target_link_libraries(quillthorn-${helper} PRIVATE shell32)
    if(MINGW)
        target_link_options(quillthorn-${helper} PRIVATE -static)
    endif()
    quillthorn_warnings(quillthorn-${helper})
    list(APPEND CPACK_QUILLTHORN_INSTALLER_HELPERS ${PROJECT_BINARY_DIR}/packaging/${helper}.exe)
endforeach()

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
