# Cross build for 64-bit IBM Z (s390x, big-endian) with Debian's cross
# compiler (g++-s390x-linux-gnu), its libraries in /usr/s390x-linux-gnu, and
# the target's own packages (ICU) unpacked into QUILLTHORN_CROSS_SYSROOT.
# Programs are run under qemu-user, for ctest and for GoogleTest's test
# discovery alike.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)

# Passed on to the test builds that CMake makes while it configures.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLTHORN_CROSS_SYSROOT)
if(NOT QUILLTHORN_CROSS_SYSROOT)
    message(FATAL_ERROR "Set QUILLTHORN_CROSS_SYSROOT to the folder the s390x packages are unpacked in (script/cross s390x does)")
endif()

set(cross_runtime /usr/s390x-linux-gnu)
set(cross_libraries ${QUILLTHORN_CROSS_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
set(CMAKE_FIND_ROOT_PATH ${QUILLTHORN_CROSS_SYSROOT} ${cross_runtime})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ICU's libraries need each other at link time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${cross_libraries}")
# Each program may take at most 4 GiB of address space: a fault that makes
# a test allocate without end fails that test, instead of filling a machine
# that others share.
set(CMAKE_CROSSCOMPILING_EMULATOR
    prlimit --as=4294967296 -- qemu-s390x -L ${cross_runtime} -E LD_LIBRARY_PATH=${cross_libraries})
