# The MSI package, for computers that are managed (Group Policy, Intune,
# Configuration Manager): CPack's External package script, run once the
# files are staged, stripped and signed (prepare_files.cmake). It writes a
# WiX source for wixl (msitools) and builds quillthorn-VERSION-win64.msi:
#   - per machine, into Program Files\Quillthorn, with a Start-menu
#     shortcut for every user and an entry among the installed programs;
#   - one upgrade code for every version, so that installing a later
#     version replaces the earlier one (and an earlier version refuses to
#     replace a later one);
#   - silent with msiexec /i PACKAGE /qn, removed with msiexec /x PACKAGE /qn.
# The product code is made from the version and every component's code from
# its file's place, so that they stay the same from one build to the next;
# the package code, which must differ between any two different packages,
# from everything the package holds. With SOURCE_DATE_EPOCH set, wixl runs
# under faketime at that date (it writes the time it runs at into the
# package's summary) and with the files dated then, so that two builds of
# the same files are the same.

set(upgrade_code 63A19CE7-4255-4806-9CF8-62567F441BE8)
set(stage "${CPACK_TEMPORARY_DIRECTORY}")
set(version "${CPACK_PACKAGE_VERSION}")
set(vendor "${CPACK_PACKAGE_VENDOR}")
set(name "${CPACK_NSIS_DISPLAY_NAME}")
set(program "${CPACK_QUILLTHORN_PROGRAM}")

# A GUID of ours, the same for the same NAME.
function(stable_guid variable name)
    string(UUID guid NAMESPACE ${upgrade_code} NAME "${name}" TYPE SHA1 UPPER)
    set(${variable} ${guid} PARENT_SCOPE)
endfunction()

function(xml_escape variable text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(REPLACE "\"" "&quot;" text "${text}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
list(SORT files)
set(contents "")
foreach(file IN LISTS files)
    file(SHA256 "${stage}/${file}" hash)
    string(APPEND contents "${file} ${hash}\n")
endforeach()

# The folder tree: each folder's files, one component each, then its
# folders. Appends to `wxs` and `component_refs`.
set(wxs "")
set(component_refs "")
set(number 0)
function(add_folder folder indent)
    foreach(file IN LISTS files)
        get_filename_component(parent "${file}" DIRECTORY)
        if(NOT parent STREQUAL folder)
            continue()
        endif()
        math(EXPR number "${number} + 1")
        get_filename_component(file_name "${file}" NAME)
        xml_escape(file_name "${file_name}")
        # wixl takes file names relative to the WiX source's folder.
        file(RELATIVE_PATH source "${CPACK_TOPLEVEL_DIRECTORY}" "${stage}/${file}")
        xml_escape(source "${source}")
        stable_guid(guid "component ${file}")
        string(APPEND wxs "${indent}<Component Id=\"component_${number}\" Guid=\"${guid}\" Win64=\"yes\">\n")
        if(file STREQUAL program)
            string(APPEND wxs "${indent}  <File Id=\"program\" Name=\"${file_name}\" Source=\"${source}\" KeyPath=\"yes\">\n"
                              "${indent}    <Shortcut Id=\"start_menu\" Directory=\"ProgramMenuFolder\" Name=\"${name}\""
                              " WorkingDirectory=\"INSTALLDIR\" Icon=\"program.ico\" Advertise=\"no\"/>\n"
                              "${indent}  </File>\n")
        else()
            string(APPEND wxs "${indent}  <File Id=\"file_${number}\" Name=\"${file_name}\" Source=\"${source}\""
                              " KeyPath=\"yes\"/>\n")
        endif()
        string(APPEND wxs "${indent}</Component>\n")
        string(APPEND component_refs "      <ComponentRef Id=\"component_${number}\"/>\n")
    endforeach()
    set(children "")
    foreach(file IN LISTS files)
        get_filename_component(parent "${file}" DIRECTORY)
        while(parent)
            get_filename_component(grandparent "${parent}" DIRECTORY)
            if(grandparent STREQUAL folder)
                list(APPEND children "${parent}")
            endif()
            set(parent "${grandparent}")
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES children)
    foreach(child IN LISTS children)
        math(EXPR number "${number} + 1")
        get_filename_component(child_name "${child}" NAME)
        xml_escape(child_name "${child_name}")
        string(APPEND wxs "${indent}<Directory Id=\"folder_${number}\" Name=\"${child_name}\">\n")
        add_folder("${child}" "${indent}  ")
        string(APPEND wxs "${indent}</Directory>\n")
    endforeach()
    set(wxs "${wxs}" PARENT_SCOPE)
    set(component_refs "${component_refs}" PARENT_SCOPE)
    set(number ${number} PARENT_SCOPE)
endfunction()
add_folder("" "          ")

stable_guid(product_code "product ${version}")
xml_escape(vendor_xml "${vendor}")
file(COPY_FILE "${CPACK_NSIS_MUI_ICON}" "${CPACK_TOPLEVEL_DIRECTORY}/program.ico")
set(wxs "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<!-- Written by packaging/windows/msi.cmake. -->
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Product Id=\"${product_code}\" UpgradeCode=\"${upgrade_code}\" Name=\"${name}\" Version=\"${version}\"
           Manufacturer=\"${vendor_xml}\" Language=\"1033\">
    <Package InstallerVersion=\"500\" Compressed=\"yes\" InstallScope=\"perMachine\"
             Description=\"${name} ${version}\" Manufacturer=\"${vendor_xml}\"/>
    <MajorUpgrade DowngradeErrorMessage=\"A later version of ${name} is installed already.\"/>
    <Media Id=\"1\" Cabinet=\"quillthorn.cab\" EmbedCab=\"yes\"/>
    <Icon Id=\"program.ico\" SourceFile=\"program.ico\"/>
    <Property Id=\"ARPPRODUCTICON\" Value=\"program.ico\"/>
    <Property Id=\"ARPNOMODIFY\" Value=\"1\"/>
    <Directory Id=\"TARGETDIR\" Name=\"SourceDir\">
      <Directory Id=\"ProgramFiles64Folder\">
        <Directory Id=\"INSTALLDIR\" Name=\"${CPACK_PACKAGE_INSTALL_DIRECTORY}\">
${wxs}        </Directory>
      </Directory>
      <Directory Id=\"ProgramMenuFolder\"/>
    </Directory>
    <Feature Id=\"Complete\" Level=\"1\">
${component_refs}    </Feature>
  </Product>
</Wix>
")
set(source "${CPACK_TOPLEVEL_DIRECTORY}/quillthorn.wxs")
file(WRITE "${source}" "${wxs}")

find_program(wixl wixl REQUIRED)
find_program(msibuild msibuild REQUIRED)
set(msi "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi")
file(REMOVE "${msi}")
set(at_build_date "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    find_program(faketime faketime REQUIRED)
    # string(TIMESTAMP) gives SOURCE_DATE_EPOCH's time where it is set.
    string(TIMESTAMP date "%Y-%m-%d %H:%M:%S" UTC)
    set(at_build_date "${CMAKE_COMMAND}" -E env TZ=UTC "${faketime}" -f "${date}")
    # The cabinet keeps each file's time.
    list(TRANSFORM files PREPEND "${stage}/" OUTPUT_VARIABLE staged)
    execute_process(COMMAND touch --no-create --date "@$ENV{SOURCE_DATE_EPOCH}" ${staged} COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${at_build_date} "${wixl}" --arch x64 --output "${msi}" "${source}"
                WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}" RESULT_VARIABLE failed
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
    message(FATAL_ERROR "wixl could not build ${msi}:\n${output}")
endif()
string(SHA256 package_hash "${wxs}${contents}")
stable_guid(package_code "package ${package_hash}")
execute_process(COMMAND ${at_build_date} "${msibuild}" "${msi}" -s "${name}" "${vendor}" "x64;1033" "{${package_code}}"
                COMMAND_ERROR_IS_FATAL ANY)

include(${CPACK_QUILLTHORN_SOURCE_DIR}/packaging/windows/sign.cmake)
quillthorn_sign("${msi}")
set(CPACK_EXTERNAL_BUILT_PACKAGES "${msi}")
