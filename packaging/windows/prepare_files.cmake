# Run by CPack for each Windows package, once the files are installed into
# its staging folder and before the package is made of them
# (CPACK_PRE_BUILD_SCRIPTS):
#   1. the debug data of every program and DLL is taken out into a file of
#      its own (NAME.debug, which the stripped file names in its
#      .gnu_debuglink section), and every program and DLL is stripped;
#      the debug files go into quillthorn-VERSION-win64-debug.zip beside
#      the packages, for reading crash reports;
#   2. every program and DLL is signed, when a certificate is given
#      (sign.cmake), and so are the installer's helpers (copied beside the
#      staging folder);
#   3. for the installer, the list of files it installs, as NSIS macros
#      (files.nsh, beside the staging folder), which its script walks to
#      install, roll back and uninstall file by file.
# The objcopy and strip of the MinGW-w64 toolchain do the first step; a
# build with another toolchain (Visual Studio keeps its debug data apart, in
# PDB files) skips it.

include(${CPACK_QUILLTHORN_SOURCE_DIR}/packaging/windows/sign.cmake)

set(stage "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE binaries LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*.[eE][xX][eE]"
     "${stage}/*.[dD][lL][lL]")
list(SORT binaries)

# 1. Debug data apart, binaries stripped.
if(CPACK_QUILLTHORN_OBJCOPY AND CPACK_QUILLTHORN_STRIP)
    set(debug "${CPACK_TOPLEVEL_DIRECTORY}/debug")
    file(REMOVE_RECURSE "${debug}")
    set(debug_files "")
    foreach(binary IN LISTS binaries)
        set(file "${stage}/${binary}")
        execute_process(COMMAND "${CPACK_QUILLTHORN_OBJDUMP}" -h "${file}" OUTPUT_VARIABLE sections
                        COMMAND_ERROR_IS_FATAL ANY)
        if(sections MATCHES " \\.debug_info ")
            set(debug_file "${debug}/${binary}.debug")
            get_filename_component(debug_folder "${debug_file}" DIRECTORY)
            file(MAKE_DIRECTORY "${debug_folder}")
            execute_process(COMMAND "${CPACK_QUILLTHORN_OBJCOPY}" --only-keep-debug "${file}" "${debug_file}"
                            COMMAND_ERROR_IS_FATAL ANY)
            execute_process(COMMAND "${CPACK_QUILLTHORN_STRIP}" --strip-all "${file}" COMMAND_ERROR_IS_FATAL ANY)
            execute_process(COMMAND "${CPACK_QUILLTHORN_OBJCOPY}" "--add-gnu-debuglink=${debug_file}" "${file}"
                            COMMAND_ERROR_IS_FATAL ANY)
            list(APPEND debug_files "${binary}.debug")
        else()
            execute_process(COMMAND "${CPACK_QUILLTHORN_STRIP}" --strip-all "${file}" COMMAND_ERROR_IS_FATAL ANY)
        endif()
    endforeach()
    # Dated SOURCE_DATE_EPOCH where it is set, as the packages are.
    file(MAKE_DIRECTORY "${CPACK_PACKAGE_DIRECTORY}")
    set(archive "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-debug.zip")
    file(REMOVE "${archive}")
    if(debug_files)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${archive}" --format=zip -- ${debug_files}
                        WORKING_DIRECTORY "${debug}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
endif()

# 2. Signatures; first the installer's helpers join the files to sign.
list(TRANSFORM binaries PREPEND "${stage}/" OUTPUT_VARIABLE signed)
foreach(helper IN LISTS CPACK_QUILLTHORN_INSTALLER_HELPERS)
    get_filename_component(name "${helper}" NAME)
    set(copy "${CPACK_TOPLEVEL_DIRECTORY}/${name}")
    file(COPY_FILE "${helper}" "${copy}")
    if(CPACK_QUILLTHORN_STRIP)
        execute_process(COMMAND "${CPACK_QUILLTHORN_STRIP}" --strip-all "${copy}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
    list(APPEND signed "${copy}")
endforeach()
quillthorn_sign(${signed})
quillthorn_signing_certificate(certificate)
if(NOT certificate)
    message(STATUS "Not signed: the ${CPACK_GENERATOR} package's programs and DLLs (no certificate is given "
                   "in QUILLTHORN_SIGN_PKCS12)")
endif()

# 3. The installer's list of files: every file with its number, counted from
# 1, and its folder; then the folders, deepest first.
if(CPACK_GENERATOR STREQUAL "NSIS")
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
    list(SORT files)
    set(macros "; The files the installer installs, written by prepare_files.cmake.\n")
    string(APPEND macros "!macro QUILLTHORN_FILES MACRO\n")
    set(number 0)
    set(folders "")
    foreach(file IN LISTS files)
        math(EXPR number "${number} + 1")
        get_filename_component(folder "${file}" DIRECTORY)
        string(REPLACE "/" "\\" windows_file "${file}")
        string(REPLACE "/" "\\" windows_folder "${folder}")
        string(APPEND macros "  !insertmacro \${MACRO} ${number} \"${windows_folder}\" \"${windows_file}\"\n")
        while(folder)
            list(APPEND folders "${folder}")
            get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()
    endforeach()
    string(APPEND macros "!macroend\n!define QUILLTHORN_FILE_COUNT ${number}\n!macro QUILLTHORN_FOLDERS MACRO\n")
    list(REMOVE_DUPLICATES folders)
    list(SORT folders ORDER DESCENDING)
    foreach(folder IN LISTS folders)
        string(REPLACE "/" "\\" windows_folder "${folder}")
        string(APPEND macros "  !insertmacro \${MACRO} \"${windows_folder}\"\n")
    endforeach()
    string(APPEND macros "!macroend\n")
    file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/files.nsh" "${macros}")
endif()
