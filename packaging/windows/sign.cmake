# Authenticode signatures for the Windows files, made with osslsigncode when
# a code-signing certificate is given in the environment:
#   QUILLTHORN_SIGN_PKCS12         the certificate, the certificates that
#                                  lead to a trusted root, and the private
#                                  key, as a PKCS#12 (.p12, .pfx) file
#   QUILLTHORN_SIGN_PASSWORD_FILE  a file whose first line is that file's
#                                  password; unset for a file without one
#   QUILLTHORN_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamping service, so that
#                                  the signatures stay valid once the
#                                  certificate has expired; unset for none
# The password is read from its file by osslsigncode itself, so that it
# appears on no command line. Without a timestamp, a signature carries
# SOURCE_DATE_EPOCH (when set) as its signing time, so that the same files
# signed with the same certificate come out the same.
#
# Two ways to use it:
#   include(sign.cmake)   quillthorn_signing_certificate(VARIABLE) and
#                         quillthorn_sign(FILE...)
#   cmake -D QUILLTHORN_SIGN_FILE=FILE -P sign.cmake
#                         signs one file: the installer script's !finalize
#                         and !uninstfinalize run this

# Sets VARIABLE to the certificate's file, or to "" where none is given;
# fails where one is named but cannot be used.
function(quillthorn_signing_certificate variable)
    set(certificate "$ENV{QUILLTHORN_SIGN_PKCS12}")
    if(certificate AND NOT EXISTS "${certificate}")
        message(FATAL_ERROR "QUILLTHORN_SIGN_PKCS12 names '${certificate}', which does not exist")
    endif()
    if(certificate AND DEFINED ENV{QUILLTHORN_SIGN_PASSWORD_FILE}
       AND NOT EXISTS "$ENV{QUILLTHORN_SIGN_PASSWORD_FILE}")
        message(FATAL_ERROR "QUILLTHORN_SIGN_PASSWORD_FILE names '$ENV{QUILLTHORN_SIGN_PASSWORD_FILE}', "
                            "which does not exist")
    endif()
    set(${variable} "${certificate}" PARENT_SCOPE)
endfunction()

# Signs each file in place; does nothing where no certificate is given.
function(quillthorn_sign)
    quillthorn_signing_certificate(certificate)
    if(NOT certificate)
        return()
    endif()
    find_program(osslsigncode osslsigncode REQUIRED)
    set(options -pkcs12 "${certificate}" -h sha256 -n Quillthorn)
    if(DEFINED ENV{QUILLTHORN_SIGN_PASSWORD_FILE})
        list(APPEND options -readpass "$ENV{QUILLTHORN_SIGN_PASSWORD_FILE}")
    endif()
    if(DEFINED ENV{QUILLTHORN_SIGN_TIMESTAMP_URL})
        list(APPEND options -ts "$ENV{QUILLTHORN_SIGN_TIMESTAMP_URL}")
    elseif(DEFINED ENV{SOURCE_DATE_EPOCH})
        list(APPEND options -time "$ENV{SOURCE_DATE_EPOCH}")
    endif()
    foreach(file IN LISTS ARGN)
        # osslsigncode writes a new file, and refuses to overwrite one.
        set(signed "${file}.signed")
        file(REMOVE "${signed}")
        execute_process(COMMAND "${osslsigncode}" sign ${options} -in "${file}" -out "${signed}"
                        RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(failed)
            file(REMOVE "${signed}")
            message(FATAL_ERROR "osslsigncode could not sign ${file}:\n${output}")
        endif()
        file(RENAME "${signed}" "${file}")
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED QUILLTHORN_SIGN_FILE)
    quillthorn_sign("${QUILLTHORN_SIGN_FILE}")
endif()
