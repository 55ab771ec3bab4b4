# Builds that do not depend on where they happen: the folders of the source
# tree and of the build are kept out of the binaries (debugging information,
# __FILE__), so that two checkouts at different paths build the same bytes.
#
# Paths are written relative to the source tree, which becomes "."; a build
# folder outside it becomes "build". A debugger finds the sources when it is
# started from the top of the source tree (or told where they are, as gdb's
# "directory" command does). Dates are the other half: a package build sets
# SOURCE_DATE_EPOCH, which Qt's resource compiler uses in place of the files'
# modification times.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." QUILLTHORN_HAVE_FILE_PREFIX_MAP)
if(QUILLTHORN_HAVE_FILE_PREFIX_MAP)
    set(source_map "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
    set(binary_map "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE binary_dir_in_source_dir)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${PROJECT_SOURCE_DIR}" NORMALIZE source_dir_in_binary_dir)
    if(binary_dir_in_source_dir)
        set(prefix_maps ${source_map})
    elseif(source_dir_in_binary_dir)
        # The inner folder's map last: GCC takes the last map that matches,
        # Clang the longest.
        set(prefix_maps ${binary_map} ${source_map})
    else()
        set(prefix_maps ${source_map} ${binary_map})
    endif()
    # C++ only: a resource compiler takes none of these switches.
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${prefix_maps}>")
endif()
