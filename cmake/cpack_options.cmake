# Read by cpack for each generator as it runs.
if(CPACK_GENERATOR STREQUAL "DEB")
    # Each Debian package's synopsis is the first line of its own
    # description; the project's one summary would be put before both.
    unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
