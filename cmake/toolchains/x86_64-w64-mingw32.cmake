# Cross build for 64-bit Windows with Debian's MinGW-w64 compiler, POSIX
# thread model (g++-mingw-w64-x86-64-posix). Used for the Windows SDK built
# from Debian's sources (script/windows-sdk) and for the programs built
# against it (the windows-cross preset, script/windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 10.0)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The SDK (Qt, ICU, GoogleTest built for Windows) is searched as well as the
# compiler's own folder; programs are this machine's (Qt's moc and rcc come
# from the host Qt through QT_HOST_PATH).
set(QUILLTHORN_WINDOWS_SDK "$ENV{QUILLTHORN_WINDOWS_SDK}" CACHE PATH "The Windows SDK built by script/windows-sdk")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(QUILLTHORN_WINDOWS_SDK)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${QUILLTHORN_WINDOWS_SDK}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
