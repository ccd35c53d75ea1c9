# What `make package` builds from this build folder (tools/package): <build>/package.info,
# written once every input is accepted, one key=value line each (every value is one line: the
# checks refuse control characters in all of them):
#   refusal=          a line that `make package` prints, and stops with: one for each input
#                     that a package needs, in a build that makes none; nothing else then
#   msi=              <scope> <file name>, for each scope that TOVARN_PACKAGE_SCOPE asks for:
#                     machine <output name>-<version>.msi, user <output name>-<version>-user.msi
#   product_name=, company=, version=, output_name=, product_url=, help_url=
#                     the inputs as they are
#   product_version=  the version's three fields that Windows Installer compares
#   upgrade_code=     the upgrade code in braces and upper case
#   install_folder=   the install folder's name (the product name's unless it is given)
#   desktop_shortcut= ON or OFF
#   runtime=, lib=    the full paths of the package's two folders
#   runtime_program=  the program in the runtime's bin folder that the launcher starts
#   file_type=        .<extension>=<description>, the extension in lower case, for each type

set(TOVARN_PACKAGE_INFO "${CMAKE_BINARY_DIR}/package.info")

# What each input that a package needs is, for the line of a build that makes none.
set(TOVARN_PACKAGE_NEEDS
    TOVARN_PACKAGE_RUNTIME "the folder that becomes jre\\ in the package"
    TOVARN_PACKAGE_LIB "the folder that becomes lib\\ in the package"
    TOVARN_UPGRADE_CODE "the product's upgrade code: ${TOVARN_UPGRADE_CODE_HOW}")

function(tovarn_write_package_info)
    set(lines "# What the package of this build holds, written by its configure step (cmake/package_info.cmake).\n")
    if(TOVARN_UPGRADE_CODE STREQUAL "")
        set(needs ${TOVARN_PACKAGE_NEEDS})
        while(needs)
            list(POP_FRONT needs variable what)
            string(APPEND lines "refusal= ${variable} \"\": is needed for the package: ${what}\n")
        endwhile()
    else()
        if(TOVARN_PACKAGE_SCOPE MATCHES "^(machine|both)$")
            string(APPEND lines "msi=machine ${TOVARN_OUTPUT_NAME}-${TOVARN_VERSION}.msi\n")
        endif()
        if(TOVARN_PACKAGE_SCOPE MATCHES "^(user|both)$")
            string(APPEND lines "msi=user ${TOVARN_OUTPUT_NAME}-${TOVARN_VERSION}-user.msi\n")
        endif()
        if(TOVARN_DESKTOP_SHORTCUT)
            set(desktop ON)
        else()
            set(desktop OFF)
        endif()
        string(APPEND lines
            "product_name=${TOVARN_PRODUCT_NAME}\n"
            "company=${TOVARN_COMPANY_NAME}\n"
            "version=${TOVARN_VERSION}\n"
            "product_version=${TOVARN_PACKAGE_VERSION}\n"
            "output_name=${TOVARN_OUTPUT_NAME}\n"
            "upgrade_code=${TOVARN_UPGRADE_GUID}\n"
            "install_folder=${TOVARN_INSTALL_FOLDER_NAME}\n"
            "desktop_shortcut=${desktop}\n"
            "product_url=${TOVARN_PRODUCT_URL}\n"
            "help_url=${TOVARN_HELP_URL}\n"
            "runtime=${TOVARN_PACKAGE_RUNTIME_FOLDER}\n"
            "runtime_program=${TOVARN_PACKAGE_PROGRAM}\n"
            "lib=${TOVARN_PACKAGE_LIB_FOLDER}\n")
        foreach(type IN LISTS TOVARN_PACKAGE_FILE_TYPES)
            string(APPEND lines "file_type=${type}\n")
        endforeach()
    endif()
    file(WRITE "${TOVARN_PACKAGE_INFO}" "${lines}")
endfunction()
