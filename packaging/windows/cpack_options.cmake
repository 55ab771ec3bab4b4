# Read by cpack for each Windows package (CPACK_PROJECT_CONFIG_FILE), when
# it makes the package rather than when the build is configured: the
# certificate to sign with is the one the environment gives then
# (sign.cmake).

include(${CPACK_QUILLTHORN_SOURCE_DIR}/packaging/windows/sign.cmake)

quillthorn_signing_certificate(certificate)
set(CPACK_QUILLTHORN_NSIS_SIGNING "")
if(certificate AND CPACK_GENERATOR STREQUAL "NSIS")
    # makensis signs the uninstaller before it stores it in the installer,
    # then the installer once it is written; %1 is the file.
    set(sign "'\"${CMAKE_COMMAND}\" -D \"QUILLTHORN_SIGN_FILE=%1\" -P \"${CPACK_QUILLTHORN_SOURCE_DIR}/packaging/windows/sign.cmake\"' = 0")
    set(CPACK_QUILLTHORN_NSIS_SIGNING "  !uninstfinalize ${sign}\n  !finalize ${sign}\n")
endif()
