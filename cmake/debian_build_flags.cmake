# Debian's build flags, with every hardening feature on: stack protector,
# _FORTIFY_SOURCE, format checks, and read-only relocations bound at start
# (PIE is the compiler's default). They come first, so that the build type's
# optimisation level still applies.
set(hardening_env ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND ${hardening_env} dpkg-buildflags --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE debian_${kind}
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(PREPEND CMAKE_CXX_FLAGS "${debian_CXXFLAGS} ${debian_CPPFLAGS} ")
string(PREPEND CMAKE_EXE_LINKER_FLAGS "${debian_LDFLAGS} ")
message(STATUS "Debian build flags: ${debian_CXXFLAGS} ${debian_CPPFLAGS}; linker: ${debian_LDFLAGS}")
