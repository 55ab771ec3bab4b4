# The Windows resources of each program: its version resource and
# application manifest, and the desktop program's icon. Included on Windows
# only.
enable_language(RC)
# quillthorn_windows_resources(TARGET RC_FILE [DEPENDS FILE...]): compiles
# the program's resource script, which includes
# packaging/windows/program.rc, and gives the program the application
# manifest, packaging/windows/quillthorn.manifest.
function(quillthorn_windows_resources target rc_file)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
    set(windows_dir ${PROJECT_SOURCE_DIR}/packaging/windows)
    get_filename_component(rc_path ${rc_file} ABSOLUTE)
    get_filename_component(rc_dir ${rc_path} DIRECTORY)
    target_sources(${target} PRIVATE ${rc_path})
    set_property(SOURCE ${rc_path} TARGET_DIRECTORY ${target} APPEND PROPERTY
                 INCLUDE_DIRECTORIES ${rc_dir} ${windows_dir} ${PROJECT_BINARY_DIR}/generated)
    set(depends ${windows_dir}/program.rc ${windows_dir}/quillthorn.manifest
                ${PROJECT_BINARY_DIR}/generated/quillthorn_version.h ${arg_DEPENDS})
    set_property(SOURCE ${rc_path} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${depends})
    if(MSVC)
        # Visual Studio's linker merges the manifests among the sources
        # into the one it writes.
        target_sources(${target} PRIVATE ${windows_dir}/quillthorn.manifest)
    else()
        set_property(SOURCE ${rc_path} TARGET_DIRECTORY ${target} APPEND PROPERTY
                     COMPILE_DEFINITIONS QUILLTHORN_EMBED_MANIFEST)
    endif()
endfunction()
