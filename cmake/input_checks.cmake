# The checks of the release inputs, one function each, <check>(<variable> <value>), named in
# the inputs' declarations (cmake/release_inputs.cmake). Each refuses a fault with
# tovarn_refuse, and leaves what the generated files need in its caller's scope.

include(${CMAKE_CURRENT_LIST_DIR}/input_rules.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/box_texts.cmake)

# --- Values of any input ----------------------------------------------------------------

# One of CMake's boolean words, so that if() reads it as meant.
function(tovarn_check_boolean variable value)
    tovarn_is_boolean(boolean "${value}")
    if(NOT boolean)
        tovarn_refuse(${variable} "${value}" "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
    endif()
endfunction()

# One line of Unicode text, which a version string or a message box holds; its UTF-16 units
# are <variable>_UNITS.
function(tovarn_check_text variable value)
    tovarn_check_ends(${variable} "${value}")
    tovarn_utf16_units(units ${variable} "${value}")
    set(${variable}_UNITS "${units}" PARENT_SCOPE)
endfunction()

# A message box's text: one line of text (tovarn_check_text) short enough to keep the box on
# the screen; <variable>_RIGHT_TO_LEFT is whether it reads from right to left
# (cmake/box_texts.cmake).
function(tovarn_check_box_text variable value)
    tovarn_check_text(${variable} "${value}")
    tovarn_check_box_text_length(${variable} "${value}")
    tovarn_reads_right_to_left(right_to_left ${variable} "${value}")
    set(${variable}_UNITS "${${variable}_UNITS}" PARENT_SCOPE)
    set(${variable}_RIGHT_TO_LEFT ${right_to_left} PARENT_SCOPE)
endfunction()

# A text that cannot be left empty.
function(tovarn_check_required_text variable value)
    if(value STREQUAL "")
        tovarn_refuse(${variable} "" "is empty")
    endif()
    tovarn_check_text(${variable} "${value}")
    set(${variable}_UNITS "${${variable}_UNITS}" PARENT_SCOPE)
endfunction()

# --- The launcher's form and its ending -------------------------------------------------

# The windowed launcher, or the console one: the image's subsystem, TOVARN_SUBSYSTEM, which
# the link step takes.
function(tovarn_check_form variable value)
    tovarn_check_boolean(${variable} "${value}")
    if(value)
        set(TOVARN_SUBSYSTEM console PARENT_SCOPE)
    else()
        set(TOVARN_SUBSYSTEM windows PARENT_SCOPE)
    endif()
endfunction()

# What the launcher's status is once the runtime has ended.
function(tovarn_check_exit_status variable value)
    tovarn_check_ends(${variable} "${value}")
    if(NOT value MATCHES "^(zero|runtime)$")
        tovarn_refuse(${variable} "${value}"
            "is neither zero (the launcher ends with 0) nor runtime (with the runtime's exit code)")
    endif()
endfunction()

# The restart code: a 32-bit exit code other than 0, in decimal or 0x hexadecimal. Its
# value, in decimal, is TOVARN_RESTART_CODE_VALUE (empty: no restart).
function(tovarn_check_restart_code variable value)
    set(TOVARN_RESTART_CODE_VALUE "" PARENT_SCOPE)
    if(value STREQUAL "")
        return()
    endif()
    tovarn_check_ends(${variable} "${value}")
    set(too_wide "is wider than an exit code's 32 bits (at most 4294967295, 0xFFFFFFFF)")
    if(value MATCHES "^0[xX]([0-9A-Fa-f]+)$")
        string(REGEX REPLACE "^0+" "" digits "${CMAKE_MATCH_1}")
        string(LENGTH "${digits}" length)
        if(length GREATER 8)
            tovarn_refuse(${variable} "${value}" "${too_wide}")
        endif()
        if(digits STREQUAL "")
            set(digits 0)
        endif()
        math(EXPR code "0x${digits}")
    elseif(value MATCHES "^(0|[1-9][0-9]*)$")
        string(LENGTH "${value}" length)
        if(length GREATER 10 OR value GREATER 4294967295)
            tovarn_refuse(${variable} "${value}" "${too_wide}")
        endif()
        set(code "${value}")
    else()
        tovarn_refuse(${variable} "${value}"
            "is not an exit code: a decimal number without leading zeros, or 0x and hexadecimal digits")
    endif()
    if(code EQUAL 0)
        tovarn_refuse(${variable} "${value}"
            "is 0, the status of a run that ended well, which cannot ask for a restart")
    endif()
    set(TOVARN_RESTART_CODE_VALUE "${code}" PARENT_SCOPE)
endfunction()

# --- The version block ------------------------------------------------------------------

# Version: the fixed part of the version block holds four 16-bit numbers,
# TOVARN_FIXED_VERSION.
function(tovarn_check_version variable value)
    if(NOT value MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
        tovarn_refuse(${variable} "${value}" "is not 1 to 4 dot-separated decimal numbers")
    endif()
    string(REPLACE "." ";" parts "${value}")
    set(fixed "")
    foreach(part IN LISTS parts)
        # Without leading zeros: the resource compiler reads 010 as octal, and a long run of
        # digits would overflow math().
        string(REGEX REPLACE "^0+([0-9])" "\\1" part "${part}")
        string(LENGTH "${part}" digits)
        if(digits GREATER 5 OR part GREATER 65535)
            tovarn_refuse(${variable} "${value}" "has a part over 65535")
        endif()
        list(APPEND fixed ${part})
    endforeach()
    list(LENGTH fixed count)
    while(count LESS 4)
        list(APPEND fixed 0)
        math(EXPR count "${count} + 1")
    endwhile()
    set(TOVARN_FIXED_VERSION "${fixed}" PARENT_SCOPE)
endfunction()

# An address that Windows shows and opens as a link: the product's, which the signature and
# the package's uninstall entry carry, and the help address of that entry. An https://
# address whose characters need no quoting anywhere: ASCII (the signature stores it as
# such), no white space, no quotation mark, nothing that a URL must percent-encode.
function(tovarn_check_url variable value)
    if(value STREQUAL "")
        return()
    endif()
    tovarn_check_ends(${variable} "${value}")
    tovarn_utf16_units(units ${variable} "${value}")
    if(NOT value MATCHES "^https://")
        tovarn_refuse(${variable} "${value}" "does not start with https://")
    elseif(value MATCHES " ")
        tovarn_refuse(${variable} "${value}" "holds a space")
    elseif(value MATCHES "[\"']")
        tovarn_refuse(${variable} "${value}" "holds a quotation mark")
    elseif(NOT value MATCHES "^[ -~]*$")
        tovarn_refuse(${variable} "${value}" "holds a character outside ASCII; write it percent-encoded")
    elseif(value MATCHES "([<>\\\\^`{|}])")
        tovarn_refuse(${variable} "${value}" "holds ${CMAKE_MATCH_1}, which a URL holds only percent-encoded")
    elseif(value MATCHES "%([^0-9A-Fa-f]|.[^0-9A-Fa-f]|.?$)")
        tovarn_refuse(${variable} "${value}" "holds a % that two hexadecimal digits do not follow")
    elseif(NOT value MATCHES "^https://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?([/?#].*)?$")
        tovarn_refuse(${variable} "${value}"
            "does not name a host after https:// (letters, digits, dots and hyphens)")
    endif()
endfunction()

# The version block's strings (TOVARN_VERSION_STRINGS): the four of every image,
# CompanyName and LegalCopyright when they are set, and the file's own names in a build that
# renames it. Each is its key, the variable that holds its UTF-16 units, and the input that
# the text comes from.
#
# The block's size (TOVARN_VERSION_BLOCK_BYTES), as windres lays it out. Every node is
# wLength, wValueLength and wType (6 bytes), its key in UTF-16 with a NUL, padding to 32
# bits, then its value, then its children, each child after padding to 32 bits; a node's
# wLength leaves out the padding after its own end.
#   VS_VERSIONINFO       6 + 32 ("VS_VERSION_INFO") + 2 + 52 (VS_FIXEDFILEINFO) = 92
#   StringFileInfo       6 + 30 = 36, then the string table
#   string table         6 + 18 ("000004b0") = 24, then the strings
#   String               6 + 2 * (key + 1), padded, + 2 * (text + 1)
#   VarFileInfo          6 + 24 + 2 = 32, and Translation: 6 + 24 + 2 + 4 = 36; 68 in all
# Every wLength is 16 bits; the block holds all the others, so it is the one to keep within
# 65535 bytes. The input blamed for a block too long is, of those whose value this
# configure changes, the one whose texts take most: it is the change that is refused, and
# the others keep their values. Only when none changed (the first configure, or checks made
# since) is it the one whose texts take most of all.
function(tovarn_check_version_block)
    set(strings
        FileDescription TOVARN_FILE_DESCRIPTION_UNITS TOVARN_FILE_DESCRIPTION
        ProductVersion TOVARN_VERSION_TEXT_UNITS TOVARN_VERSION_TEXT
        ProductName TOVARN_PRODUCT_NAME_UNITS TOVARN_PRODUCT_NAME
        FileVersion TOVARN_VERSION_TEXT_UNITS TOVARN_VERSION_TEXT)
    if(TOVARN_FILE_DESCRIPTION STREQUAL "")
        list(TRANSFORM strings REPLACE "^TOVARN_FILE_DESCRIPTION$" TOVARN_PRODUCT_NAME)
        set(TOVARN_FILE_DESCRIPTION_UNITS "${TOVARN_PRODUCT_NAME_UNITS}")
        set(TOVARN_FILE_DESCRIPTION_UNITS "${TOVARN_FILE_DESCRIPTION_UNITS}" PARENT_SCOPE)
    endif()
    if(TOVARN_VERSION_TEXT STREQUAL "")
        list(TRANSFORM strings REPLACE "^TOVARN_VERSION_TEXT$" TOVARN_VERSION)
        tovarn_utf16_units(TOVARN_VERSION_TEXT_UNITS TOVARN_VERSION "${TOVARN_VERSION}")
        set(TOVARN_VERSION_TEXT_UNITS "${TOVARN_VERSION_TEXT_UNITS}" PARENT_SCOPE)
    endif()
    if(NOT TOVARN_COMPANY_NAME STREQUAL "")
        list(APPEND strings CompanyName TOVARN_COMPANY_NAME_UNITS TOVARN_COMPANY_NAME)
    endif()
    if(NOT TOVARN_COPYRIGHT STREQUAL "")
        list(APPEND strings LegalCopyright TOVARN_COPYRIGHT_UNITS TOVARN_COPYRIGHT)
    endif()
    if(NOT TOVARN_OUTPUT_NAME STREQUAL TOVARN_DEFAULT_TOVARN_OUTPUT_NAME)
        set(TOVARN_ORIGINAL_FILENAME_UNITS ${TOVARN_OUTPUT_NAME_UNITS} 002E 0065 0078 0065)  # .exe
        set(TOVARN_ORIGINAL_FILENAME_UNITS "${TOVARN_ORIGINAL_FILENAME_UNITS}" PARENT_SCOPE)
        list(APPEND strings
            OriginalFilename TOVARN_ORIGINAL_FILENAME_UNITS TOVARN_OUTPUT_NAME
            InternalName TOVARN_OUTPUT_NAME_UNITS TOVARN_OUTPUT_NAME)
    endif()
    set(TOVARN_VERSION_STRINGS "${strings}" PARENT_SCOPE)

    set(table 24)
    set(block_limit 65535)
    set(sources "")
    while(strings)
        list(POP_FRONT strings key units_variable source)
        string(LENGTH "${key}" key_length)
        list(LENGTH ${units_variable} text_length)
        math(EXPR table "((${table} + 3) & ~3) + ((6 + 2 * (${key_length} + 1) + 3) & ~3) + 2 * (${text_length} + 1)")
        if(NOT source IN_LIST sources)
            list(APPEND sources ${source})
            set(units_of_${source} 0)
        endif()
        math(EXPR units_of_${source} "${units_of_${source}} + ${text_length}")
    endwhile()
    math(EXPR bytes "92 + ((36 + ${table} + 3) & ~3) + 68")
    set(TOVARN_VERSION_BLOCK_BYTES ${bytes} PARENT_SCOPE)
    if(bytes GREATER block_limit)
        set(blamed "")
        set(blamed_changed FALSE)
        foreach(source IN LISTS sources)
            tovarn_input_changed(changed ${source})
            if(NOT blamed OR (changed AND NOT blamed_changed)
                    OR (changed STREQUAL blamed_changed AND units_of_${source} GREATER units_of_${blamed}))
                set(blamed ${source})
                set(blamed_changed ${changed})
            endif()
        endforeach()
        tovarn_refuse(${blamed} "${${blamed}}"
            "makes the version block ${bytes} bytes, more than the ${block_limit} that its 16-bit length holds")
    endif()
endfunction()

# --- The icon ---------------------------------------------------------------------------

# A PNG stored as it is, or an .ico whose images are taken as they are: TOVARN_ICON_FILE,
# the file's full path, TOVARN_ICON_BYTES its size, TOVARN_ICON_FORMAT (png or ico) and,
# for a PNG, TOVARN_ICON_WIDTH. Which one it is comes from the file's first bytes, not from
# its name. A relative path is taken from the project folder (a -D on the command line has
# already made it absolute from the current one). Whether Windows can load the icon shows
# only when the shell first draws it, so the file is decoded here in full, every image of
# it, by tools/check-icon: it prints "png <width> <height>" or "ico <images>" for a good
# icon, and what is wrong with a bad one.
function(tovarn_check_icon variable value)
    tovarn_check_ends(${variable} "${value}")
    tovarn_check_literal_path(${variable} "${value}")
    if(NOT IS_ABSOLUTE "${value}")
        get_filename_component(file "${value}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
    else()
        set(file "${value}")
    endif()
    if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
        tovarn_refuse(${variable} "${value}" "is not a file")
    endif()
    file(SIZE "${file}" bytes)
    find_program(TOVARN_PYTHON3 python3)
    if(NOT TOVARN_PYTHON3)
        message(FATAL_ERROR " python3 is not found; the configure step needs it to check TOVARN_ICON"
            " (tools/ensure-deps installs it)")
    endif()
    set(check_icon ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/check-icon)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${check_icon})
    execute_process(COMMAND ${TOVARN_PYTHON3} -I -S ${check_icon} "${file}"
        RESULT_VARIABLE status OUTPUT_VARIABLE verdict ERROR_VARIABLE error
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
    if(status EQUAL 1)
        tovarn_refuse(${variable} "${value}" "${verdict}")
    elseif(NOT status EQUAL 0 OR NOT verdict MATCHES "^(png) ([0-9]+) [0-9]+$|^(ico) [0-9]+$")
        message(FATAL_ERROR " tools/check-icon did not check TOVARN_ICON (exit status ${status}): ${error}")
    endif()
    set(TOVARN_ICON_FILE "${file}" PARENT_SCOPE)
    set(TOVARN_ICON_BYTES ${bytes} PARENT_SCOPE)
    set(TOVARN_ICON_FORMAT ${CMAKE_MATCH_1}${CMAKE_MATCH_3} PARENT_SCOPE)
    set(TOVARN_ICON_WIDTH "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# --- The main class ---------------------------------------------------------------------

# A binary class name, dot-separated identifiers. An identifier starts with a letter, _ or $
# and goes on with those and digits, letters being any of Unicode's (with the marks that some
# scripts write letters with); cmake/identifier_table.cmake, generated by
# tools/make-identifier-table, gives them beyond ASCII.
include(${CMAKE_CURRENT_LIST_DIR}/identifier_table.cmake)

# Whether a code point beyond ASCII is in the START or PART set of the table.
function(tovarn_identifier_has out set code)
    math(EXPR bucket "${code} >> ${TOVARN_IDENTIFIER_BUCKET_BITS}")
    set(inside FALSE)
    set(entries "${TOVARN_IDENTIFIER_${set}_${bucket}}")
    if(entries)
        list(POP_FRONT entries first)
        if(first)
            set(inside TRUE)
        endif()
        foreach(flip IN LISTS entries)
            if(flip GREATER code)
                break()
            endif()
            if(inside)
                set(inside FALSE)
            else()
                set(inside TRUE)
            endif()
        endforeach()
    endif()
    set(${out} ${inside} PARENT_SCOPE)
endfunction()

function(tovarn_check_class_name variable value)
    set(not_a_class_name "is not a binary class name: dot-separated identifiers of letters, digits, _ and $")
    if(value STREQUAL "")
        tovarn_refuse(${variable} "" "is empty")
    elseif(value MATCHES " ")
        tovarn_refuse(${variable} "${value}" "holds a space")
    elseif(value MATCHES "/")
        tovarn_refuse(${variable} "${value}"
            "holds a slash; a binary class name separates its packages with dots")
    elseif(value MATCHES "(^|\\.)(\\.|$)")
        tovarn_refuse(${variable} "${value}" "has an empty segment")
    elseif(value MATCHES "(^|\\.)[0-9]")
        tovarn_refuse(${variable} "${value}" "has a segment that starts with a digit")
    elseif(value MATCHES "\\.(class|java)$")
        tovarn_refuse(${variable} "${value}"
            "ends with .${CMAKE_MATCH_1}: give the class's binary name (org.example.Main), not its file's name")
    elseif(value MATCHES "^[A-Za-z_$][A-Za-z0-9_$]*(\\.[A-Za-z_$][A-Za-z0-9_$]*)*$")
        return()
    endif()
    # Beyond ASCII: code point by code point.
    tovarn_code_points(points ${variable} "${value}")
    set(segment_start TRUE)
    foreach(code IN LISTS points)
        if(code EQUAL 46)  # .
            set(segment_start TRUE)
            continue()
        endif()
        if(code LESS 128)
            string(ASCII ${code} character)
            if(segment_start)
                set(allowed "[A-Za-z_$]")
            else()
                set(allowed "[A-Za-z0-9_$]")
            endif()
            if(NOT character MATCHES "^${allowed}$")
                tovarn_refuse(${variable} "${value}" "${not_a_class_name}")
            endif()
        else()
            tovarn_identifier_has(allowed START ${code})
            if(NOT allowed AND NOT segment_start)
                tovarn_identifier_has(allowed PART ${code})
            endif()
            if(NOT allowed)
                tovarn_refuse(${variable} "${value}" "${not_a_class_name}")
            endif()
        endif()
        set(segment_start FALSE)
    endforeach()
endfunction()

# --- Runtime options --------------------------------------------------------------------

# Each element is one argument for the runtime, and none may be one of the options that the
# launcher refuses (TOVARN_REFUSED_OPTIONS), nor become one once its tokens are expanded. The
# options below take their value as the next argument: that element is the only one that
# does not start with -.
set(TOVARN_OPTIONS_WITH_VALUE --add-opens --add-exports --add-reads --add-modules
    --patch-module --limit-modules --enable-native-access --module-path -p --upgrade-module-path)

function(tovarn_check_runtime_options variable value)
    set(taking_value "")
    foreach(option IN LISTS value)
        tovarn_utf16_units(units ${variable} "${option}")
        if(option MATCHES ";")
            # An element holds a ; only where the list's text escaped it: \; (whose \ CMake
            # drops), or a [ that no ] closed before it.
            if(option MATCHES "\\[[^]]*;")
                tovarn_refuse(${variable} "${option}"
                    "holds a ; after a [ that is still open there, and CMake splits a list only outside [ ]; close the [ before the ; or put the option last")
            endif()
            # Shown as typed: the \ that CMake dropped back before the ;.
            string(REPLACE ";" "\\;" shown "${option}")
            tovarn_refuse(${variable} "${shown}"
                "holds a ; because of the \\ before it, which makes CMake keep two options as one; end no option but the last with \\ (write C:\\Dir, not C:\\Dir\\)")
        endif()
        tovarn_check_ends(${variable} "${option}")
        if(taking_value)
            if(option STREQUAL "")
                tovarn_refuse(${variable} "${taking_value}"
                    "needs its value in the next element, which is empty")
            elseif(option MATCHES "^-")
                tovarn_refuse(${variable} "${taking_value}"
                    "needs its value in the next element, which is the option ${option}")
            elseif(option MATCHES "^@")
                tovarn_refuse(${variable} "${option}"
                    "would be read as an argument file, not as the value of ${taking_value}")
            endif()
            set(taking_value "")
            continue()
        endif()
        tovarn_refused_option(why "${option}")
        if(NOT option MATCHES "^-")
            tovarn_refuse(${variable} "${option}" "does not start with -")
        elseif(NOT why STREQUAL "")
            tovarn_refuse(${variable} "${option}" "${why}")
        elseif(option STREQUAL "-")
            tovarn_refuse(${variable} "${option}" "is a lone -, not an option")
        elseif(option IN_LIST TOVARN_OPTIONS_WITH_VALUE)
            set(taking_value "${option}")
        endif()
    endforeach()
    if(taking_value)
        tovarn_refuse(${variable} "${taking_value}" "needs its value in the next element, and is the last")
    endif()
    # A token may not stand where its value could turn the option into one that is refused:
    # the text before the first token must already tell the option apart from each of those.
    foreach(option IN LISTS value)
        tovarn_check_template(start has_token app_later ${variable} "${option}")
        if(has_token)
            tovarn_option_could_become(refused "${start}")
            if(NOT refused STREQUAL "")
                tovarn_refuse(${variable} "${option}"
                    "could become ${refused}, which the launcher refuses, once its token is expanded")
            endif()
        endif()
    endforeach()
endfunction()

# --- The launcher's file ----------------------------------------------------------------

# A file name that Windows can create and find again as <name>.exe (tovarn_name_fault), which
# the build can write too; its UTF-16 units are TOVARN_OUTPUT_NAME_UNITS.
function(tovarn_check_file_name variable value)
    if(value STREQUAL "")
        tovarn_refuse(${variable} "" "is empty")
    endif()
    tovarn_utf16_units(units ${variable} "${value}")
    list(LENGTH units length)
    if(value MATCHES "[$]")
        # Windows allows it, but CMake's Ninja generator writes the name into one line of
        # build.ninja without escaping it, and ninja refuses the file from the second
        # configure on (so CONIN$ and CONOUT$, device names, are refused for this).
        tovarn_refuse(${variable} "${value}"
            "holds $, which the build writes unescaped into its build.ninja, so that ninja would refuse the folder from its next configure on")
    endif()
    tovarn_name_fault(fault "${value}" "${units}")
    if(NOT fault STREQUAL "")
        tovarn_refuse(${variable} "${value}" "${fault}")
    elseif(value MATCHES "(\\.[Ee][Xx][Ee])$")
        tovarn_refuse(${variable} "${value}"
            "ends with ${CMAKE_MATCH_1}: leave the extension out, the build adds .exe")
    elseif(length GREATER 251)
        tovarn_refuse(${variable} "${value}"
            "is longer than 251 UTF-16 units: with .exe it would not fit a file name")
    endif()
    tovarn_check_ends(${variable} "${value}")
    set(${variable}_UNITS "${units}" PARENT_SCOPE)
endfunction()

# --- Places at run time -----------------------------------------------------------------

# Options files: a list of path templates, none of them empty, none able to name only the
# launcher's folder, which is never a file.
function(tovarn_check_options_files variable value)
    foreach(file IN LISTS value)
        if(file STREQUAL "")
            tovarn_refuse(${variable} "" "is empty")
        endif()
        tovarn_check_path_template(${variable} "${file}")
        if(file MATCHES "^{app}[\\/]*$")
            tovarn_refuse(${variable} "${file}"
                "names the launcher's folder, never a file: give the options file's name after it, as in {app}\\app.options")
        endif()
    endforeach()
endfunction()

# The folder the runtime starts in: a path template, or empty.
function(tovarn_check_working_folder variable value)
    if(NOT value STREQUAL "")
        tovarn_check_path_template(${variable} "${value}")
    endif()
endfunction()

# A log in the launcher's folder is kept only where its users may write: not in an install
# under Program Files, where it would go to the null device. A warning, not a refusal: an
# application installed in a folder of the user's own may keep it there.
function(tovarn_warn_log_in_launcher_folder variable value)
    if(value MATCHES "^{app}(.*)$")
        tovarn_shown(rest "${CMAKE_MATCH_1}")
        tovarn_warn(${variable} "${value}"
            "is under {app}, the launcher's folder, which the users of an install under Program Files cannot write, so the log would go nowhere there; a per-user folder can be written, such as {env:LOCALAPPDATA}\\<application>${rest}")
    endif()
endfunction()

# The runtime's log: a path template that names a file. Its last component is checked as far
# as the template spells it out; a device that a variable brings in is refused at run time,
# where the runtime's output then goes to the null device.
function(tovarn_check_log_file variable value)
    if(value STREQUAL "")
        return()
    endif()
    tovarn_check_path_template(${variable} "${value}")
    if(value MATCHES "[\\/]$")
        tovarn_refuse(${variable} "${value}"
            "ends with a separator and names a folder: give the log file's name after it")
    elseif(value MATCHES "{app}$")
        tovarn_refuse(${variable} "${value}"
            "ends with {app}, the launcher's folder: give the log file's name after it, as in {app}\\runtime.log")
    elseif(value MATCHES "[. ]$")
        tovarn_refuse(${variable} "${value}" "ends with a dot or a space, which Windows drops from a file name")
    endif()
    # Characters that Windows allows in no file or folder name, as far as the template spells
    # the names out (a literal brace aside, and the verbatim mark \\?\ at its start): the log
    # could never be made.
    string(ASCII 1 brace)
    string(REPLACE "{{" "${brace}" spelled "${value}")
    string(REPLACE "}}" "${brace}" spelled "${spelled}")
    string(REGEX REPLACE "{[^}]*}" "" spelled "${spelled}")
    string(REGEX REPLACE "^[\\/][\\/][?][\\/]" "" spelled "${spelled}")
    string(REGEX MATCH "[<>\"|?*]" forbidden "${spelled}")
    if(NOT forbidden STREQUAL "")
        tovarn_refuse(${variable} "${value}" "holds ${forbidden}, which Windows allows in no file or folder name")
    endif()
    # A \\.\ path names a device, whatever follows it.
    if(value MATCHES "^[\\/][\\/][.][\\/]")
        tovarn_refuse(${variable} "${value}" "is a device path (\\\\.\\), which names a device, not a file")
    endif()
    # Each component as Windows reads it for a device name, as far as the template spells it
    # out before a token. (A ; stands in for a list separator while the components are taken
    # apart.)
    string(ASCII 1 semicolon)
    string(REPLACE ";" "${semicolon}" components "${value}")
    string(REGEX REPLACE "[\\/]" ";" components "${components}")
    foreach(component IN LISTS components)
        string(REPLACE "${semicolon}" ";" component "${component}")
        string(REGEX MATCH "^([^{}]|{{|}})+" literal "${component}")
        if(NOT literal STREQUAL component AND NOT literal MATCHES "\\.")
            continue()  # the name's end comes from a token
        endif()
        string(REPLACE "{{" "{" literal "${literal}")
        string(REPLACE "}}" "}" literal "${literal}")
        tovarn_device_name(device "${literal}")
        if(NOT device STREQUAL "")
            tovarn_refuse(${variable} "${value}"
                "goes through ${component}, which Windows takes for the device ${device}, not a file")
        endif()
    endforeach()
endfunction()

# The log's limit: a whole number of a unit, binary (KiB, MiB, GiB, TiB) or decimal (kB, MB,
# GB), from 1 byte to 1 TiB, as the number of bytes that the settings source is given,
# TOVARN_RUNTIME_LOG_LIMIT_BYTES.
function(tovarn_check_size variable value)
    tovarn_check_ends(${variable} "${value}")
    if(NOT value MATCHES "^([0-9]+) ?(B|KiB|MiB|GiB|TiB|kB|MB|GB)$")
        tovarn_refuse(${variable} "${value}"
            "is not a size: a whole number and B, KiB, MiB, GiB, TiB, kB, MB or GB, such as 10 MiB")
    endif()
    set(unit_B 1)
    set(unit_KiB 1024)
    set(unit_MiB 1048576)
    set(unit_GiB 1073741824)
    set(unit_TiB 1099511627776)
    set(unit_kB 1000)
    set(unit_MB 1000000)
    set(unit_GB 1000000000)
    set(unit ${unit_${CMAKE_MATCH_2}})
    string(REGEX REPLACE "^0+([0-9])" "\\1" number "${CMAKE_MATCH_1}")
    string(LENGTH "${number}" digits)
    # 14 digits or more are over the limit in any unit, and the most of a unit under it keeps
    # math() within its 64 bits.
    math(EXPR most "${unit_TiB} / ${unit}")
    if(digits GREATER 13 OR number GREATER most)
        tovarn_refuse(${variable} "${value}" "is more than 1 TiB")
    endif()
    math(EXPR bytes "${number} * ${unit}")
    if(bytes EQUAL 0)
        tovarn_refuse(${variable} "${value}" "is 0: the log would be set aside at every start")
    endif()
    set(${variable}_BYTES ${bytes} PARENT_SCOPE)
endfunction()

# --- The package ------------------------------------------------------------------------
# The inputs of the Windows Installer package that `make package` builds; what the package
# step needs of them is left for <build>/package.info (cmake/package_info.cmake).

# A folder of the build machine that the package takes whole, or empty. A relative path is
# taken from the project folder, as TOVARN_ICON's is; the full path is <variable>_FOLDER.
function(tovarn_check_package_folder variable value)
    set(${variable}_FOLDER "" PARENT_SCOPE)
    if(value STREQUAL "")
        return()
    endif()
    tovarn_check_ends(${variable} "${value}")
    tovarn_utf16_units(units ${variable} "${value}")
    if(value MATCHES ";")
        tovarn_refuse(${variable} "${value}" "holds a ;, which CMake reads as a list separator")
    endif()
    get_filename_component(folder "${value}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
    if(NOT IS_DIRECTORY "${folder}")
        tovarn_refuse(${variable} "${value}" "is not a folder")
    endif()
    set(${variable}_FOLDER "${folder}" PARENT_SCOPE)
endfunction()

# The runtime's folder holds the program that the launcher starts, where the launcher looks
# for it: TOVARN_PACKAGE_PROGRAM, javaw.exe, or java.exe for the console launcher.
function(tovarn_check_package_runtime variable value)
    tovarn_check_package_folder(${variable} "${value}")
    set(folder "${${variable}_FOLDER}")
    set(${variable}_FOLDER "${folder}" PARENT_SCOPE)
    if(TOVARN_CONSOLE)
        set(program java.exe)
    else()
        set(program javaw.exe)
    endif()
    set(TOVARN_PACKAGE_PROGRAM ${program} PARENT_SCOPE)
    if(NOT folder STREQUAL "" AND (NOT EXISTS "${folder}/bin/${program}" OR IS_DIRECTORY "${folder}/bin/${program}"))
        tovarn_refuse_between(${variable} TOVARN_CONSOLE "holds no bin/${program}, which the launcher starts")
    endif()
endfunction()

set(TOVARN_UPGRADE_CODE_HOW
    "make one once (uuidgen, or python3 -c \"print(__import__('uuid').uuid4())\") and keep it for the product's whole life")

# A GUID as Windows Installer writes one, 8-4-4-4-12 hexadecimal digits, braces optional, or
# empty; TOVARN_UPGRADE_GUID is its registry form, in braces and upper case.
function(tovarn_check_upgrade_code variable value)
    set(TOVARN_UPGRADE_GUID "" PARENT_SCOPE)
    if(value STREQUAL "")
        return()
    endif()
    tovarn_check_ends(${variable} "${value}")
    set(hex "[0-9A-Fa-f]")
    string(REPEAT "${hex}" 4 four)
    string(REPEAT "${hex}" 8 eight)
    string(REPEAT "${hex}" 12 twelve)
    set(guid "${eight}-${four}-${four}-${four}-${twelve}")
    if(NOT value MATCHES "^(${guid}|{${guid}})$")
        tovarn_refuse(${variable} "${value}"
            "is not a GUID (such as 3F2504E0-4F89-11D3-9A0C-0305E82C3301); ${TOVARN_UPGRADE_CODE_HOW}")
    endif()
    string(REGEX REPLACE "^{|}$" "" code "${value}")
    string(TOUPPER "${code}" code)
    if(code STREQUAL "00000000-0000-0000-0000-000000000000")
        tovarn_refuse(${variable} "${value}" "is the null GUID, which names no product; ${TOVARN_UPGRADE_CODE_HOW}")
    endif()
    set(TOVARN_UPGRADE_GUID "{${code}}" PARENT_SCOPE)
endfunction()

function(tovarn_check_package_scope variable value)
    tovarn_check_ends(${variable} "${value}")
    if(NOT value MATCHES "^(machine|user|both)$")
        tovarn_refuse(${variable} "${value}"
            "is none of machine (Program Files), user (the user's AppData\\Local\\Programs) and both")
    endif()
endfunction()

# Why Windows cannot take <name> as the install folder's name, or empty.
function(tovarn_folder_name_fault out name units)
    tovarn_name_fault(fault "${name}" "${units}")
    list(LENGTH units length)
    if(fault STREQUAL "" AND length GREATER 255)
        set(fault "is longer than the 255 UTF-16 units of a folder name")
    endif()
    set(${out} "${fault}" PARENT_SCOPE)
endfunction()

# The install folder's name, or empty for the product name's (which tovarn_check_package
# checks in a build that makes a package).
function(tovarn_check_install_folder variable value)
    if(value STREQUAL "")
        return()
    endif()
    tovarn_utf16_units(units ${variable} "${value}")
    tovarn_folder_name_fault(fault "${value}" "${units}")
    if(NOT fault STREQUAL "")
        tovarn_refuse(${variable} "${value}" "${fault}")
    endif()
    tovarn_check_ends(${variable} "${value}")
endfunction()

# The types that Windows itself runs or opens as programs: registering one of them to open
# with the launcher would take it from every other program.
set(TOVARN_PROGRAM_TYPES .com .exe .bat .cmd .vbs .vbe .js .jse .wsf .wsh .msc .lnk .msi .msp
    .scr .pif .cpl .dll .sys .reg .url .hta .ps1)

# A list of .<extension>=<description>; TOVARN_PACKAGE_FILE_TYPES is the list with each
# extension in lower case.
function(tovarn_check_file_types variable value)
    set(types "")
    set(extensions "")
    foreach(type IN LISTS value)
        tovarn_check_ends(${variable} "${type}")
        tovarn_utf16_units(units ${variable} "${type}")
        if(NOT type MATCHES "^([^=]*)=(.*)$")
            tovarn_refuse(${variable} "${type}" "is not .<extension>=<description>")
        endif()
        set(extension "${CMAKE_MATCH_1}")
        set(description "${CMAKE_MATCH_2}")
        string(TOLOWER "${extension}" lower)
        if(NOT extension MATCHES "^\\.[A-Za-z0-9_-]+$")
            tovarn_refuse(${variable} "${type}"
                "has no extension of one dot and ASCII letters, digits, _ or - before its =")
        elseif(lower IN_LIST TOVARN_PROGRAM_TYPES)
            tovarn_refuse(${variable} "${type}"
                "would open every ${lower} file with the launcher, a type that Windows runs as a program")
        elseif(lower IN_LIST extensions)
            tovarn_refuse(${variable} "${type}" "registers ${lower} a second time")
        elseif(description MATCHES "^(${TOVARN_WHITE_SPACE})*$")
            tovarn_refuse(${variable} "${type}" "has no description after its =")
        elseif(description MATCHES "^(${TOVARN_WHITE_SPACE})|(${TOVARN_WHITE_SPACE})$")
            tovarn_refuse(${variable} "${type}" "has white space at an end of its description")
        endif()
        list(APPEND extensions "${lower}")
        list(APPEND types "${lower}=${description}")
    endforeach()
    set(TOVARN_PACKAGE_FILE_TYPES "${types}" PARENT_SCOPE)
endfunction()

# A build that makes a package: one that sets TOVARN_UPGRADE_CODE, and with it, as their
# declarations ask, the package's two folders. Its version must be one that Windows Installer
# can order: it compares the first three fields, the first two up to 255, and ignores a
# fourth. TOVARN_PACKAGE_VERSION is those three fields. The install folder's name, when it is
# the product name's, must be one that Windows can hold: TOVARN_INSTALL_FOLDER_NAME.
function(tovarn_check_package)
    set(TOVARN_PACKAGE_VERSION "" PARENT_SCOPE)
    set(TOVARN_INSTALL_FOLDER_NAME "" PARENT_SCOPE)
    if(TOVARN_UPGRADE_CODE STREQUAL "")
        return()
    endif()
    # The input that makes this build one with a package, when this configure sets it.
    set(making TOVARN_UPGRADE_CODE)
    foreach(input TOVARN_PACKAGE_RUNTIME TOVARN_PACKAGE_LIB TOVARN_UPGRADE_CODE)
        tovarn_input_changed(changed ${input})
        if(changed)
            set(making ${input})
            break()
        endif()
    endforeach()
    list(GET TOVARN_FIXED_VERSION 0 major)
    list(GET TOVARN_FIXED_VERSION 1 minor)
    list(GET TOVARN_FIXED_VERSION 2 build)
    list(GET TOVARN_FIXED_VERSION 3 fourth)
    if(major GREATER 255 OR minor GREATER 255)
        tovarn_refuse_between(TOVARN_VERSION ${making}
            "has a first or second field over 255, which a Windows Installer package cannot order")
    elseif(NOT fourth EQUAL 0)
        tovarn_refuse_between(TOVARN_VERSION ${making}
            "has a fourth field other than 0, which Windows Installer ignores: two releases that differ only there would never upgrade one another")
    endif()
    set(TOVARN_PACKAGE_VERSION "${major}.${minor}.${build}" PARENT_SCOPE)
    set(folder "${TOVARN_INSTALL_FOLDER}")
    if(folder STREQUAL "")
        set(folder "${TOVARN_PRODUCT_NAME}")
        tovarn_folder_name_fault(fault "${folder}" "${TOVARN_PRODUCT_NAME_UNITS}")
        if(NOT fault STREQUAL "")
            tovarn_shown(shown "${folder}")
            tovarn_refuse_between(TOVARN_INSTALL_FOLDER TOVARN_PRODUCT_NAME
                "is empty, and the product name \"${shown}\" ${fault}: set a folder name")
        endif()
    endif()
    set(TOVARN_INSTALL_FOLDER_NAME "${folder}" PARENT_SCOPE)
endfunction()
