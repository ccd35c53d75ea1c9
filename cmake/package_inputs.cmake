# The inputs of the Windows Installer package that `make package` builds from a build's
# launcher (tools/package), and their checks. Included by release_inputs.cmake once the
# launcher's own inputs have passed theirs: the package also reads the product name, the
# company, the version, the product's address, the launcher's form and its forwarding.
#
# None of these reaches the launcher: its image is the same with or without them. What the
# package step needs is written to <build>/package.info, one key=value line each (every
# value is one line: control characters are refused in all of them):
#   refusal=      a line that `make package` prints and stops with (one for each input that a
#                 package needs and this build lacks); when there is one, nothing else
#   msi=          the package's file name, <output name>-<version>.msi, for each scope
#   ...           the values below, as the package step reads them

tovarn_input(TOVARN_PACKAGE_RUNTIME PATH ""
    "The folder that becomes jre in the package: it holds bin/javaw.exe (bin/java.exe for the console launcher)")
tovarn_input(TOVARN_PACKAGE_LIB PATH "" "The folder that becomes lib in the package: the application's archives")
tovarn_input(TOVARN_UPGRADE_CODE STRING ""
    "The product's upgrade code, a GUID kept for the product's whole life (required for make package)")
tovarn_input(TOVARN_PACKAGE_SCOPE STRING machine
    "Who the package installs for: machine (Program Files), user (the user's own programs folder) or both (two packages)")
tovarn_input(TOVARN_INSTALL_FOLDER STRING "" "The install folder's name (empty: the product name)")
tovarn_input(TOVARN_DESKTOP_SHORTCUT BOOL OFF "Make a desktop shortcut as well as the Start-menu one")
tovarn_input(TOVARN_FILE_TYPES STRING ""
    "File types the package registers to open with the launcher: a CMake list of .<extension>=<description>")
tovarn_input(TOVARN_HELP_URL STRING "" "https:// address of the product's help, for the uninstall entry (empty: none)")

# The -D arguments of these inputs are read again from the command line, as those of the
# launcher's inputs were before these were declared.
tovarn_check_command_line()

# --- One check for each rule ------------------------------------------------------------

# A folder of the build machine that the package takes whole. A relative path is read as
# TOVARN_ICON's is. Sets <out> to the folder's full path.
function(tovarn_check_package_folder out variable)
    set(given "${${variable}}")
    tovarn_check_ends(${variable} "${given}")
    tovarn_utf16_units(units ${variable} "${given}")
    if(given MATCHES ";")
        tovarn_refuse(${variable} "${given}" "holds a ;, which CMake reads as a list separator")
    endif()
    get_filename_component(folder "${given}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
    if(NOT IS_DIRECTORY "${folder}")
        tovarn_refuse(${variable} "${given}" "is not a folder")
    endif()
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# The runtime folder holds the program that the launcher starts, where the launcher looks
# for it.
function(tovarn_check_package_runtime folder)
    if(TOVARN_CONSOLE)
        set(program java.exe)
    else()
        set(program javaw.exe)
    endif()
    if(NOT EXISTS "${folder}/bin/${program}" OR IS_DIRECTORY "${folder}/bin/${program}")
        tovarn_refuse(TOVARN_PACKAGE_RUNTIME "${TOVARN_PACKAGE_RUNTIME}"
            "holds no bin/${program}, which the launcher starts")
    endif()
endfunction()

# A GUID as Windows Installer writes one: 8-4-4-4-12 hexadecimal digits, braces optional.
# Sets <out> to its registry form, in braces and upper case.
function(tovarn_check_upgrade_code out)
    set(code "${TOVARN_UPGRADE_CODE}")
    tovarn_check_ends(TOVARN_UPGRADE_CODE "${code}")
    set(hex "[0-9A-Fa-f]")
    string(REPEAT "${hex}" 4 four)
    string(REPEAT "${hex}" 8 eight)
    string(REPEAT "${hex}" 12 twelve)
    set(guid "${eight}-${four}-${four}-${four}-${twelve}")
    if(NOT code MATCHES "^(${guid}|{${guid}})$")
        tovarn_refuse(TOVARN_UPGRADE_CODE "${code}"
            "is not a GUID (such as 3F2504E0-4F89-11D3-9A0C-0305E82C3301); ${TOVARN_UPGRADE_CODE_HOW}")
    endif()
    string(REGEX REPLACE "^{|}$" "" code "${code}")
    string(TOUPPER "${code}" code)
    if(code STREQUAL "00000000-0000-0000-0000-000000000000")
        tovarn_refuse(TOVARN_UPGRADE_CODE "${TOVARN_UPGRADE_CODE}"
            "is the null GUID, which names no product; ${TOVARN_UPGRADE_CODE_HOW}")
    endif()
    set(${out} "{${code}}" PARENT_SCOPE)
endfunction()
set(TOVARN_UPGRADE_CODE_HOW
    "make one once (uuidgen, or python3 -c \"print(__import__('uuid').uuid4())\") and keep it for the product's whole life")

function(tovarn_check_package_scope)
    tovarn_check_ends(TOVARN_PACKAGE_SCOPE "${TOVARN_PACKAGE_SCOPE}")
    if(NOT TOVARN_PACKAGE_SCOPE MATCHES "^(machine|user|both)$")
        tovarn_refuse(TOVARN_PACKAGE_SCOPE "${TOVARN_PACKAGE_SCOPE}"
            "is none of machine (Program Files), user (the user's AppData\\Local\\Programs) and both")
    endif()
endfunction()

# Why <name> cannot name a file or folder on Windows, in <out>; empty when it can.
function(tovarn_file_name_fault out name)
    set(fault "")
    string(REGEX REPLACE "\\..*$" "" device "${name}")
    string(REGEX REPLACE " +$" "" device "${device}")
    string(TOUPPER "${device}" device)
    if(name MATCHES "([\\/:*?\"<>|])")
        set(fault "holds ${CMAKE_MATCH_1}, which Windows does not allow in a file name")
    elseif(name MATCHES "[. ]$")
        set(fault "ends with a dot or a space, which Windows drops from a file name")
    elseif(device MATCHES "^(CON|PRN|AUX|NUL)$" OR device MATCHES "^(COM|LPT)([0-9]|¹|²|³)$")
        set(fault "is the device name ${device}, which Windows reserves")
    endif()
    set(${out} "${fault}" PARENT_SCOPE)
endfunction()

# The install folder's name, given or the product name's. Sets <out> to it.
function(tovarn_check_install_folder out)
    set(folder "${TOVARN_INSTALL_FOLDER}")
    tovarn_check_ends(TOVARN_INSTALL_FOLDER "${folder}")
    set(whose "")
    if(folder STREQUAL "")
        set(folder "${TOVARN_PRODUCT_NAME}")
        set(whose "the product name ")
    endif()
    tovarn_utf16_units(units TOVARN_INSTALL_FOLDER "${folder}")
    list(LENGTH units length)
    tovarn_file_name_fault(fault "${folder}")
    foreach(control IN LISTS TOVARN_BIDIRECTIONAL_CONTROLS)
        string(REGEX REPLACE "^.*," "" control "${control}")
        if(control IN_LIST units)
            set(fault "holds the bidirectional control U+${control}, which changes the order in which the name displays")
        endif()
    endforeach()
    if(fault STREQUAL "" AND length GREATER 255)
        set(fault "is longer than the 255 UTF-16 units of a folder name")
    endif()
    if(NOT fault STREQUAL "")
        if(whose STREQUAL "")
            tovarn_refuse(TOVARN_INSTALL_FOLDER "${folder}" "${fault}")
        endif()
        tovarn_shown(shown "${folder}")
        tovarn_refuse(TOVARN_INSTALL_FOLDER ""
            "is empty, and the product name \"${shown}\" ${fault}: set a folder name")
    endif()
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

function(tovarn_check_desktop_shortcut)
    tovarn_is_boolean(boolean "${TOVARN_DESKTOP_SHORTCUT}")
    if(NOT boolean)
        tovarn_refuse(TOVARN_DESKTOP_SHORTCUT "${TOVARN_DESKTOP_SHORTCUT}"
            "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
    endif()
endfunction()

# The types that Windows itself runs or opens as programs: registering one of them to open
# with the launcher would take it from every other program.
set(TOVARN_PROGRAM_TYPES .com .exe .bat .cmd .vbs .vbe .js .jse .wsf .wsh .msc .lnk .msi .msp
    .scr .pif .cpl .dll .sys .reg .url .hta .ps1)

# Each element .<extension>=<description>. Sets <out> to the list, extensions in lower case.
function(tovarn_check_file_types out)
    set(types "")
    set(extensions "")
    foreach(type IN LISTS TOVARN_FILE_TYPES)
        tovarn_check_ends(TOVARN_FILE_TYPES "${type}")
        tovarn_utf16_units(units TOVARN_FILE_TYPES "${type}")
        if(NOT type MATCHES "^([^=]*)=(.*)$")
            tovarn_refuse(TOVARN_FILE_TYPES "${type}" "is not .<extension>=<description>")
        endif()
        set(extension "${CMAKE_MATCH_1}")
        set(description "${CMAKE_MATCH_2}")
        string(TOLOWER "${extension}" lower)
        if(NOT extension MATCHES "^\\.[A-Za-z0-9_-]+$")
            tovarn_refuse(TOVARN_FILE_TYPES "${type}"
                "has no extension of one dot and ASCII letters, digits, _ or - before its =")
        elseif(lower IN_LIST TOVARN_PROGRAM_TYPES)
            tovarn_refuse(TOVARN_FILE_TYPES "${type}"
                "would open every ${lower} file with the launcher, a type that Windows runs as a program")
        elseif(lower IN_LIST extensions)
            tovarn_refuse(TOVARN_FILE_TYPES "${type}" "registers ${lower} a second time")
        elseif(description MATCHES "^(${TOVARN_WHITE_SPACE})*$")
            tovarn_refuse(TOVARN_FILE_TYPES "${type}" "has no description after its =")
        elseif(description MATCHES "^(${TOVARN_WHITE_SPACE})|(${TOVARN_WHITE_SPACE})$")
            tovarn_refuse(TOVARN_FILE_TYPES "${type}" "has white space at an end of its description")
        endif()
        list(APPEND extensions "${lower}")
        list(APPEND types "${lower}=${description}")
    endforeach()
    if(NOT types STREQUAL "" AND NOT TOVARN_FORWARD_ARGUMENTS)
        tovarn_refuse(TOVARN_FILE_TYPES "${TOVARN_FILE_TYPES}"
            "needs TOVARN_FORWARD_ARGUMENTS=ON: without it the launcher does not pass the document on")
    endif()
    set(${out} "${types}" PARENT_SCOPE)
endfunction()

# An https:// address that needs no quoting anywhere: the rules of TOVARN_PRODUCT_URL.
function(tovarn_check_https_url variable)
    set(url "${${variable}}")
    tovarn_check_ends(${variable} "${url}")
    tovarn_utf16_units(units ${variable} "${url}")
    if(NOT url MATCHES "^https://")
        tovarn_refuse(${variable} "${url}" "does not start with https://")
    elseif(url MATCHES " ")
        tovarn_refuse(${variable} "${url}" "holds a space")
    elseif(url MATCHES "[\"']")
        tovarn_refuse(${variable} "${url}" "holds a quotation mark")
    elseif(NOT url MATCHES "^[ -~]*$")
        tovarn_refuse(${variable} "${url}" "holds a character outside ASCII; write it percent-encoded")
    elseif(url MATCHES "([<>\\\\^`{|}])")
        tovarn_refuse(${variable} "${url}" "holds ${CMAKE_MATCH_1}, which a URL holds only percent-encoded")
    elseif(url MATCHES "%([^0-9A-Fa-f]|.[^0-9A-Fa-f]|.?$)")
        tovarn_refuse(${variable} "${url}" "holds a % that two hexadecimal digits do not follow")
    elseif(NOT url MATCHES "^https://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?([/?#].*)?$")
        tovarn_refuse(${variable} "${url}"
            "does not name a host after https:// (letters, digits, dots and hyphens)")
    endif()
endfunction()

# Windows Installer orders versions by their first three fields, the first two up to 255
# and the third up to 65535, and ignores a fourth. Sets <out> to the three fields.
function(tovarn_check_package_version out)
    list(GET TOVARN_FIXED_VERSION 0 major)
    list(GET TOVARN_FIXED_VERSION 1 minor)
    list(GET TOVARN_FIXED_VERSION 2 build)
    list(GET TOVARN_FIXED_VERSION 3 fourth)
    if(major GREATER 255 OR minor GREATER 255)
        tovarn_refuse(TOVARN_VERSION "${TOVARN_VERSION}"
            "has a first or second field over 255, which a Windows Installer package cannot order")
    elseif(NOT fourth EQUAL 0)
        tovarn_refuse(TOVARN_VERSION "${TOVARN_VERSION}"
            "has a fourth field other than 0, which Windows Installer ignores: two releases that differ only there would never upgrade one another")
    endif()
    set(${out} "${major}.${minor}.${build}" PARENT_SCOPE)
endfunction()

# A package needs all three of these; a build that sets none makes no package.
set(TOVARN_PACKAGE_NEEDS "is needed for the package")
set(TOVARN_PACKAGE_REQUIRED
    TOVARN_PACKAGE_RUNTIME "the folder that becomes jre\\ in the package"
    TOVARN_PACKAGE_LIB "the folder that becomes lib\\ in the package"
    TOVARN_UPGRADE_CODE "the product's upgrade code: ${TOVARN_UPGRADE_CODE_HOW}")

# --- The checks -------------------------------------------------------------------------

set(TOVARN_PACKAGE_INFO "${CMAKE_BINARY_DIR}/package.info")
set(tovarn_package_missing "")
set(tovarn_package_given FALSE)
set(required ${TOVARN_PACKAGE_REQUIRED})
while(required)
    list(POP_FRONT required variable what)
    if("${${variable}}" STREQUAL "")
        list(APPEND tovarn_package_missing ${variable})
        set(what_${variable} "${what}")
    else()
        set(tovarn_package_given TRUE)
    endif()
endwhile()

if(NOT TOVARN_PACKAGE_RUNTIME STREQUAL "")
    tovarn_check_package_folder(tovarn_package_runtime TOVARN_PACKAGE_RUNTIME)
    tovarn_check_package_runtime("${tovarn_package_runtime}")
endif()
if(NOT TOVARN_PACKAGE_LIB STREQUAL "")
    tovarn_check_package_folder(tovarn_package_lib TOVARN_PACKAGE_LIB)
endif()
if(NOT TOVARN_UPGRADE_CODE STREQUAL "")
    tovarn_check_upgrade_code(tovarn_upgrade_code)
endif()
tovarn_check_package_scope()
if(NOT TOVARN_INSTALL_FOLDER STREQUAL "")
    tovarn_check_install_folder(tovarn_install_folder)
endif()
tovarn_check_desktop_shortcut()
tovarn_check_file_types(tovarn_file_types)
if(NOT TOVARN_HELP_URL STREQUAL "")
    tovarn_check_https_url(TOVARN_HELP_URL)
endif()

if(tovarn_package_given)
    # A build that makes a package: what the package needs of the other inputs too.
    foreach(variable IN LISTS tovarn_package_missing)
        tovarn_refuse(${variable} "" "${TOVARN_PACKAGE_NEEDS}: ${what_${variable}}")
    endforeach()
    tovarn_check_package_version(tovarn_product_version)
    tovarn_check_install_folder(tovarn_install_folder)
    set(tovarn_package_lines "")
    if(TOVARN_PACKAGE_SCOPE MATCHES "^(machine|both)$")
        string(APPEND tovarn_package_lines "msi=machine ${TOVARN_OUTPUT_NAME}-${TOVARN_VERSION}.msi\n")
    endif()
    if(TOVARN_PACKAGE_SCOPE MATCHES "^(user|both)$")
        string(APPEND tovarn_package_lines "msi=user ${TOVARN_OUTPUT_NAME}-${TOVARN_VERSION}-user.msi\n")
    endif()
    if(TOVARN_CONSOLE)
        set(tovarn_runtime_program java.exe)
    else()
        set(tovarn_runtime_program javaw.exe)
    endif()
    if(TOVARN_DESKTOP_SHORTCUT)
        set(tovarn_desktop ON)
    else()
        set(tovarn_desktop OFF)
    endif()
    string(APPEND tovarn_package_lines
        "product_name=${TOVARN_PRODUCT_NAME}\n"
        "company=${TOVARN_COMPANY_NAME}\n"
        "version=${TOVARN_VERSION}\n"
        "product_version=${tovarn_product_version}\n"
        "output_name=${TOVARN_OUTPUT_NAME}\n"
        "upgrade_code=${tovarn_upgrade_code}\n"
        "install_folder=${tovarn_install_folder}\n"
        "desktop_shortcut=${tovarn_desktop}\n"
        "product_url=${TOVARN_PRODUCT_URL}\n"
        "help_url=${TOVARN_HELP_URL}\n"
        "runtime=${tovarn_package_runtime}\n"
        "runtime_program=${tovarn_runtime_program}\n"
        "lib=${tovarn_package_lib}\n")
    foreach(type IN LISTS tovarn_file_types)
        string(APPEND tovarn_package_lines "file_type=${type}\n")
    endforeach()
else()
    # `make package` stops with these lines, as a configure step would.
    set(tovarn_package_lines "")
    foreach(variable IN LISTS tovarn_package_missing)
        string(APPEND tovarn_package_lines
            "refusal= ${variable} \"\": ${TOVARN_PACKAGE_NEEDS}: ${what_${variable}}\n")
    endforeach()
endif()
set(tovarn_package_lines
    "# What the package of this build holds, written by its configure step (cmake/package_inputs.cmake).\n${tovarn_package_lines}")
set(tovarn_written "")
if(EXISTS "${TOVARN_PACKAGE_INFO}")
    file(READ "${TOVARN_PACKAGE_INFO}" tovarn_written)
endif()
# A script that only reads the declarations (cmake -P) has no build folder to write to.
if(NOT tovarn_written STREQUAL tovarn_package_lines AND NOT CMAKE_SCRIPT_MODE_FILE)
    file(WRITE "${TOVARN_PACKAGE_INFO}" "${tovarn_package_lines}")
endif()
