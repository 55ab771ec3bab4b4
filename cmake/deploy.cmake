# What a Windows program needs beside it at install time: the DLLs it loads
# and, for the desktop program, Qt's plugins. Two ways on Windows, one per
# toolchain (and Qt's deploy script on macOS):
#
# - Visual Studio (the windows preset): Qt's own deploy script, which runs
#   windeployqt; vcpkg copies the other DLLs (X_VCPKG_APPLOCAL_DEPS_INSTALL).
# - MinGW-w64 cross-built from Linux (the windows-cross preset), where no
#   windeployqt runs: the plugins are installed from Qt's imported targets,
#   and every DLL that the programs and plugins import, and that lies in the
#   SDK (QUILLTHORN_WINDOWS_SDK/bin) or with the compiler, is installed
#   beside them, found by reading their import tables with objdump. What is
#   found nowhere there is part of Windows and stays out (the deployment test
#   checks that against Wine's system folder).
#
# quillthorn_windows_deploy(TARGET COMPONENT [QT_PLUGINS DIR=TARGET...])
# Example: quillthorn_windows_deploy(quillthorn desktop
#              QT_PLUGINS platforms=Qt6::QWindowsIntegrationPlugin)

function(quillthorn_windows_deploy target component)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "QT_PLUGINS")
    if(MSVC)
        if(arg_QT_PLUGINS)
            quillthorn_qt_deploy_script(${target} ${component})
        endif()
        return()
    endif()

    set(bin ${CMAKE_INSTALL_BINDIR})
    set(modules "")
    foreach(plugin IN LISTS arg_QT_PLUGINS)
        string(REPLACE "=" ";" plugin ${plugin})
        list(GET plugin 0 folder)
        list(GET plugin 1 plugin_target)
        install(FILES $<TARGET_FILE:${plugin_target}> DESTINATION ${bin}/${folder} COMPONENT ${component})
        list(APPEND modules "\${CMAKE_INSTALL_PREFIX}/${bin}/${folder}/$<TARGET_FILE_NAME:${plugin_target}>")
    endforeach()
    if(modules)
        # Plugins only from the folders beside the program, never from a Qt
        # that happens to be installed elsewhere on the machine.
        file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/deploy/qt.conf CONTENT "[Paths]\nPrefix = .\nPlugins = .\n")
        install(FILES ${PROJECT_BINARY_DIR}/deploy/qt.conf DESTINATION ${bin} COMPONENT ${component})
    endif()

    # The SDK's DLLs, then the compiler's runtime (libstdc++, libgcc_s and
    # winpthreads), which the SDK also carries.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                    OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(runtime_dir "${libgcc}" DIRECTORY)
    set(directories ${QUILLTHORN_WINDOWS_SDK}/bin ${runtime_dir})
    foreach(root IN LISTS CMAKE_FIND_ROOT_PATH)
        list(APPEND directories ${root}/bin ${root}/lib)
    endforeach()

    install(CODE "
        # Windows matches DLL names whatever their case, and the names read
        # from import tables come lower-cased: the DLLs are looked up through
        # a folder of links with lower-case names, the first folder's first.
        set(links \"${PROJECT_BINARY_DIR}/deploy/dll-links\")
        file(REMOVE_RECURSE \"\${links}\")
        file(MAKE_DIRECTORY \"\${links}\")
        foreach(folder IN ITEMS ${directories})
            file(GLOB dlls \"\${folder}/*.dll\")
            foreach(dll IN LISTS dlls)
                get_filename_component(name \"\${dll}\" NAME)
                string(TOLOWER \"\${name}\" name)
                if(NOT EXISTS \"\${links}/\${name}\")
                    file(CREATE_LINK \"\${dll}\" \"\${links}/\${name}\" SYMBOLIC)
                endif()
            endforeach()
        endforeach()
        set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
        set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
        set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${CMAKE_OBJDUMP}\")
        file(GET_RUNTIME_DEPENDENCIES
             EXECUTABLES \"\${CMAKE_INSTALL_PREFIX}/${bin}/$<TARGET_FILE_NAME:${target}>\"
             MODULES ${modules}
             DIRECTORIES \"\${links}\"
             RESOLVED_DEPENDENCIES_VAR resolved
             UNRESOLVED_DEPENDENCIES_VAR part_of_windows
             CONFLICTING_DEPENDENCIES_PREFIX found_twice)
        # Windows also looks for a DLL in the folder of the module that
        # imports it, so a DLL that the other program installed already is
        # found both there and through the links. What is installed already
        # stays; every other DLL is copied in under its own name.
        foreach(name IN LISTS found_twice_FILENAMES)
            list(APPEND resolved \${found_twice_\${name}})
        endforeach()
        foreach(dll IN LISTS resolved)
            cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX \"\${dll}\" NORMALIZE installed)
            if(NOT installed)
                file(REAL_PATH \"\${dll}\" dll)
                file(INSTALL \"\${dll}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${bin}\")
            endif()
        endforeach()
        " COMPONENT ${component})
endfunction()

# Qt's deploy script, written by the API of the Qt version found: OUTPUT_SCRIPT
# from Qt 6.5 on, FILENAME_VARIABLE in Qt 6.3 and 6.4.
function(quillthorn_qt_deploy_script target component)
    if(Qt6_VERSION VERSION_GREATER_EQUAL 6.5)
        qt_generate_deploy_app_script(TARGET ${target} OUTPUT_SCRIPT deploy_script NO_UNSUPPORTED_PLATFORM_ERROR)
    else()
        qt_generate_deploy_app_script(TARGET ${target} FILENAME_VARIABLE deploy_script NO_UNSUPPORTED_PLATFORM_ERROR)
    endif()
    install(SCRIPT ${deploy_script} COMPONENT ${component})
endfunction()
