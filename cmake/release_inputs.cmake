# What a team that ships an application with the launcher sets for each release. Every
# input is a cache variable whose default gives the launcher exactly as it is without one;
# a configured value reaches the code only through the files generated here.
#
# This file is included before project(): every input is checked first, and a bad one
# stops the configure step with one line before any compiler is looked for.

# Declares an input: a cache variable, with its default kept apart, since a refused value
# gives way to the default when no configure of the build folder has accepted one yet. Each
# declaration starts a line with tovarn_input(<name>: the Makefile reads the names of the
# inputs from these lines, to pass on those given on its command line.
set(TOVARN_INPUTS "")
macro(tovarn_input name type default help)
    set(TOVARN_DEFAULT_${name} "${default}")
    set(${name} "${default}" CACHE ${type} "${help}")
    list(APPEND TOVARN_INPUTS ${name})
endmacro()

# Declares an input whose default depends on the launcher's form: <windowed> for the
# windowed launcher, <console> for the console one (TOVARN_CONSOLE). Its cache entry holds a
# value that was set, and only such a value: an input left unset has no entry, and takes the
# default of the form that the configure builds, so that it follows TOVARN_CONSOLE when that
# changes, while a value set on a -D line, in a preset or by make stays whatever the form
# (even one equal to a default). -U gives it back to the form's default.
set(TOVARN_VARIANT_INPUTS "")
macro(tovarn_variant_input name type windowed console help)
    set(TOVARN_DEFAULT_${name} "${windowed}")
    set(TOVARN_CONSOLE_DEFAULT_${name} "${console}")
    if(DEFINED CACHE{${name}})
        # A value given without a type (-D X=ON) gets the input's type and help.
        set(${name} "$CACHE{${name}}" CACHE ${type} "${help}")
    endif()
    list(APPEND TOVARN_INPUTS ${name})
    list(APPEND TOVARN_VARIANT_INPUTS ${name})
endmacro()

cmake_path(SET tovarn_default_icon NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../res/icon.png")
tovarn_input(TOVARN_VERSION STRING "0.1.0" "Version: 1 to 4 dot-separated numbers, each 0-65535")
tovarn_input(TOVARN_VERSION_TEXT STRING "" "FileVersion and ProductVersion of the version block (empty: the version)")
tovarn_input(TOVARN_PRODUCT_NAME STRING "TovarnLauncher" "ProductName of the version block")
tovarn_input(TOVARN_FILE_DESCRIPTION STRING "" "FileDescription of the version block (empty: the product name)")
tovarn_input(TOVARN_COMPANY_NAME STRING "" "CompanyName of the version block (empty: none)")
tovarn_input(TOVARN_COPYRIGHT STRING "" "LegalCopyright of the version block (empty: none)")
tovarn_input(TOVARN_PRODUCT_URL STRING "" "https:// address of the product, for the signature (empty: none)")
tovarn_input(TOVARN_ICON FILEPATH "${tovarn_default_icon}"
    "Application icon: a square 8-bit RGBA PNG, or an .ico file")
tovarn_input(TOVARN_MAIN_CLASS STRING "qv.molvex.qv.zavodesktop.Launcher" "Main class the runtime starts")
tovarn_input(TOVARN_RUNTIME_OPTIONS STRING "" "Arguments for the runtime before -cp (a CMake list)")
tovarn_input(TOVARN_OUTPUT_NAME STRING "TovarnLauncher" "File name of the launcher, without .exe")
tovarn_variant_input(TOVARN_FORWARD_ARGUMENTS BOOL OFF ON
    "Pass the launcher's own arguments on after the main class (unset: OFF, ON for the console launcher)")
tovarn_input(TOVARN_USER_OPTIONS_FILES STRING ""
    "Options files for the runtime, passed as @<path> when they exist (a CMake list of templates)")
tovarn_input(TOVARN_WORKING_FOLDER STRING ""
    "The folder the runtime starts in, a template (empty: the launcher's own current folder)")
tovarn_input(TOVARN_CONSOLE BOOL OFF
    "Build the console launcher: it starts java.exe on its own console and standard handles")
tovarn_variant_input(TOVARN_EXIT_STATUS STRING zero runtime
    "The launcher's status once the runtime has ended: zero, or runtime (its exit code) (unset: zero, runtime for the console launcher)")
tovarn_input(TOVARN_RESTART_EXIT_CODE STRING ""
    "The runtime's exit code on which the launcher starts it again (empty: none)")
tovarn_input(TOVARN_FAILURE_DIALOG BOOL OFF "Show a fatal failure's report in a message box too")
tovarn_input(TOVARN_FAILURE_TEXT STRING "" "The text above the report in the failure message box")
tovarn_input(TOVARN_RUNTIME_MISSING_TEXT STRING ""
    "A message box's text when the runtime is absent (empty: none)")
tovarn_input(TOVARN_RUNTIME_LOG STRING ""
    "The file the runtime's output is appended to, a template (empty: the null device)")
tovarn_input(TOVARN_RUNTIME_LOG_LIMIT STRING "10 MiB"
    "The log's size above which it is set aside as <name>.1 at start: a number and B, KiB, MiB, GiB, kB, MB or GB")
tovarn_input(TOVARN_SHORT_PATHS BOOL OFF
    "Give the runtime the short form of a path it could not read (a letter outside its code page, a ;)")

# --- Refusing an input ------------------------------------------------------------------

# Characters beyond ASCII that a refusal line shows as <U+XXXX>, each as its UTF-8 bytes
# and its code, separated by commas: Unicode's White_Space (but U+0085, a C1 control) and
# the bidirectional controls.
set(TOVARN_UNICODE_SPACES "194,160,00A0" "225,154,128,1680" "226,128,128,2000" "226,128,129,2001"
    "226,128,130,2002" "226,128,131,2003" "226,128,132,2004" "226,128,133,2005"
    "226,128,134,2006" "226,128,135,2007" "226,128,136,2008" "226,128,137,2009"
    "226,128,138,200A" "226,128,168,2028" "226,128,169,2029" "226,128,175,202F"
    "226,129,159,205F" "227,128,128,3000")
set(TOVARN_BIDIRECTIONAL_CONTROLS "216,156,061C" "226,128,142,200E" "226,128,143,200F"
    "226,128,170,202A" "226,128,171,202B" "226,128,172,202C" "226,128,173,202D"
    "226,128,174,202E" "226,129,166,2066" "226,129,167,2067" "226,129,168,2068"
    "226,129,169,2069")

# A value as a refusal line shows it: control characters (C0, DEL, C1), the bidirectional
# controls and white space other than the space as <U+XXXX>, so that the value can neither
# break the line, nor reorder how a terminal displays it, nor hide a character.
function(tovarn_shown out value)
    set(shown "${value}")
    foreach(code RANGE 1 31)
        string(ASCII ${code} character)
        math(EXPR code "0x10000 + ${code}" OUTPUT_FORMAT HEXADECIMAL)
        string(SUBSTRING "${code}" 3 4 code)
        string(TOUPPER "${code}" code)
        string(REPLACE "${character}" "<U+${code}>" shown "${shown}")
    endforeach()
    string(ASCII 127 character)
    string(REPLACE "${character}" "<U+007F>" shown "${shown}")
    # U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    foreach(code RANGE 128 159)
        string(ASCII 194 ${code} character)
        math(EXPR code "0x10000 + ${code}" OUTPUT_FORMAT HEXADECIMAL)
        string(SUBSTRING "${code}" 3 4 code)
        string(TOUPPER "${code}" code)
        string(REPLACE "${character}" "<U+${code}>" shown "${shown}")
    endforeach()
    foreach(entry IN LISTS TOVARN_UNICODE_SPACES TOVARN_BIDIRECTIONAL_CONTROLS)
        string(REPLACE "," ";" entry "${entry}")
        list(POP_BACK entry code)
        string(ASCII ${entry} character)
        string(REPLACE "${character}" "<U+${code}>" shown "${shown}")
    endforeach()
    set(${out} "${shown}" PARENT_SCOPE)
endfunction()

# The value that a refused input falls back to: the one that the last configure of this
# build folder accepted, or the default when none has.
function(tovarn_fallback out variable)
    if(DEFINED CACHE{TOVARN_ACCEPTED_${variable}})
        set(${out} "$CACHE{TOVARN_ACCEPTED_${variable}}" PARENT_SCOPE)
    elseif(variable IN_LIST TOVARN_VARIANT_INPUTS)
        tovarn_variant_default(default ${variable})
        set(${out} "${default}" PARENT_SCOPE)
    else()
        set(${out} "${TOVARN_DEFAULT_${variable}}" PARENT_SCOPE)
    endif()
endfunction()

# One of CMake's boolean words, so that if() reads it as meant.
function(tovarn_is_boolean out value)
    string(TOUPPER "${value}" value)
    if(value MATCHES "^(ON|OFF|TRUE|FALSE|YES|NO|Y|N|1|0)$")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# The default of a variant input for the form this configure builds: the console launcher
# when TOVARN_CONSOLE says so, or, while TOVARN_CONSOLE is not a boolean (and about to be
# refused), when the value that stays for it does.
function(tovarn_variant_default out variable)
    set(console "${TOVARN_CONSOLE}")
    tovarn_is_boolean(boolean "${console}")
    if(NOT boolean)
        tovarn_fallback(console TOVARN_CONSOLE)
    endif()
    if(console)
        set(${out} "${TOVARN_CONSOLE_DEFAULT_${variable}}" PARENT_SCOPE)
    else()
        set(${out} "${TOVARN_DEFAULT_${variable}}" PARENT_SCOPE)
    endif()
endfunction()

# Stops the configure step with the one line that names the input, the value refused (the
# input's value, one element of a list, or a value as typed), the fault and the value that
# stays. CMake saves the cache even when the configure step fails, so the refused value is
# replaced there first by the last accepted one: it must not block the next configure, nor
# be built by it. (An accepted value that is refused now, such as the name of an icon file
# that has changed since, stays as it is: it is refused again until it is mended, rather
# than replaced by a default in silence.) CMake reflows a message's text at 80 columns
# unless the line starts with a space, so the line starts with one and reaches the
# terminal whole.
function(tovarn_refuse variable value what)
    tovarn_fallback(stays ${variable})
    if(variable IN_LIST TOVARN_VARIANT_INPUTS AND NOT DEFINED CACHE{TOVARN_ACCEPTED_${variable}})
        # Last accepted unset: unset again, so that it goes on following the form.
        unset(${variable} CACHE)
    elseif(DEFINED CACHE{${variable}})
        set_property(CACHE ${variable} PROPERTY VALUE "${stays}")
    endif()
    tovarn_shown(shown "${value}")
    tovarn_shown(shown_stays "${stays}")
    message(FATAL_ERROR " ${variable} \"${shown}\": ${what}; ${variable} stays \"${shown_stays}\"")
endfunction()

# --- Text -------------------------------------------------------------------------------

# The code points of a UTF-8 text, as a list of decimal numbers. Refuses what is not UTF-8
# (overlong forms, surrogates, past U+10FFFF) and control characters (C0, DEL, C1): no
# version string, file name or runtime option needs one, and a line break would end the
# generated source line.
function(tovarn_code_points out variable text)
    string(HEX "${text}" hex)
    # One element per byte: the loop reads the text once, however long it is.
    string(REGEX MATCHALL ".." bytes "${hex}")
    set(points "")
    set(more 0)
    foreach(byte IN LISTS bytes)
        math(EXPR value "0x${byte}")
        if(more GREATER 0)
            if(value LESS 128 OR value GREATER_EQUAL 192)
                tovarn_refuse(${variable} "${text}" "is not UTF-8 text")
            endif()
            math(EXPR code "(${code} << 6) | (${value} & 63)")
            math(EXPR more "${more} - 1")
            if(more GREATER 0)
                continue()
            endif()
        elseif(value LESS 128)
            set(code ${value})
            set(least 0)
        elseif(value GREATER_EQUAL 194 AND value LESS 224)
            math(EXPR code "${value} & 31")
            set(more 1)
            set(least 128)
            continue()
        elseif(value GREATER_EQUAL 224 AND value LESS 240)
            math(EXPR code "${value} & 15")
            set(more 2)
            set(least 2048)
            continue()
        elseif(value GREATER_EQUAL 240 AND value LESS 245)
            math(EXPR code "${value} & 7")
            set(more 3)
            set(least 65536)
            continue()
        else()
            tovarn_refuse(${variable} "${text}" "is not UTF-8 text")
        endif()
        if(code LESS least OR code GREATER 1114111 OR (code GREATER_EQUAL 55296 AND code LESS 57344))
            tovarn_refuse(${variable} "${text}" "is not UTF-8 text")
        endif()
        if(code LESS 32 OR (code GREATER_EQUAL 127 AND code LESS 160))
            tovarn_refuse(${variable} "${text}" "holds a control character")
        endif()
        string(APPEND points ";${code}")
    endforeach()
    if(more GREATER 0)
        tovarn_refuse(${variable} "${text}" "is not UTF-8 text")
    endif()
    string(SUBSTRING "${points}" 1 -1 points)
    set(${out} "${points}" PARENT_SCOPE)
endfunction()

# The UTF-16 code units of a UTF-8 text, as a list of four hexadecimal digits each (upper
# case), with the checks of tovarn_code_points.
function(tovarn_utf16_units out variable text)
    if(text MATCHES "^[ -~]*$")
        # Printable ASCII: each byte is a unit of its own.
        string(HEX "${text}" hex)
        string(REGEX REPLACE "(..)" "00\\1;" units "${hex}")
        string(REGEX REPLACE ";$" "" units "${units}")
        string(TOUPPER "${units}" units)
        set(${out} "${units}" PARENT_SCOPE)
        return()
    endif()
    tovarn_code_points(points ${variable} "${text}")
    set(units "")
    foreach(code IN LISTS points)
        if(code LESS 65536)
            set(pieces ${code})
        else()
            math(EXPR high "55296 + ((${code} - 65536) >> 10)")
            math(EXPR low "56320 + ((${code} - 65536) & 1023)")
            set(pieces ${high} ${low})
        endif()
        foreach(piece IN LISTS pieces)
            math(EXPR piece "0x10000 + ${piece}" OUTPUT_FORMAT HEXADECIMAL)
            string(SUBSTRING "${piece}" 3 4 piece)
            string(TOUPPER "${piece}" piece)
            string(APPEND units ";${piece}")
        endforeach()
    endforeach()
    string(SUBSTRING "${units}" 1 -1 units)
    set(${out} "${units}" PARENT_SCOPE)
endfunction()

# White space at either end of a value is refused in every way a value can be given. The
# pattern holds Unicode's White_Space code points, as UTF-8.
string(ASCII 9 10 11 12 13 32 TOVARN_WHITE_SPACE)
string(ASCII 194 133 next_line)
set(TOVARN_WHITE_SPACE "[${TOVARN_WHITE_SPACE}]|${next_line}")
foreach(entry IN LISTS TOVARN_UNICODE_SPACES)
    string(REPLACE "," ";" entry "${entry}")
    list(POP_BACK entry code)
    string(ASCII ${entry} character)
    string(APPEND TOVARN_WHITE_SPACE "|${character}")
endforeach()
function(tovarn_check_ends variable value)
    if(value MATCHES "^(${TOVARN_WHITE_SPACE})")
        tovarn_refuse(${variable} "${value}" "starts with white space")
    elseif(value MATCHES "(${TOVARN_WHITE_SPACE})$")
        tovarn_refuse(${variable} "${value}" "ends with white space")
    elseif(value MATCHES "^'.*'$")
        # The cache file writes such a value as it is and drops the quotes when it reads it
        # back: the next configure step would build another value.
        tovarn_refuse(${variable} "${value}" "is in single quotes, which the CMake cache drops when it reads the value back")
    endif()
endfunction()

# --- The checks -------------------------------------------------------------------------

# The -D arguments as typed. CMake reads a -D value with the parser of its cache file's
# lines, which drops blanks (spaces, tabs, carriage returns) at the value's end and a pair
# of single quotes around it (the cache file writes such a value in quotes): the value
# that reaches this file is then not the one typed. Presets and initial-cache scripts set
# a value as it is. So that white space is refused on a -D line as it is everywhere else,
# the -D arguments are read again from this process's own command line (on a host that
# has no /proc, a -D value keeps CMake's reading).
function(tovarn_check_command_line)
    if(NOT EXISTS /proc/self/cmdline)
        return()
    endif()
    file(READ /proc/self/cmdline arguments HEX)
    # Each argument ends with a NUL byte. A comma after every byte pair keeps a 00 on a byte's
    # bounds, and each pair is matched on its own: a repeated group would make CMake's regex
    # engine recurse once for each byte and overflow its stack on a long value.
    string(REGEX REPLACE "(..)" "\\1," arguments "${arguments}")
    string(REPLACE "00," ";" arguments "${arguments}")
    string(REPLACE "," "" arguments "${arguments}")
    set(definition FALSE)
    foreach(argument IN LISTS arguments)
        if(definition)
            set(definition FALSE)
        elseif(argument STREQUAL "2d44")  # -D, with the definition in the next argument
            set(definition TRUE)
            continue()
        elseif(argument MATCHES "^2d44(.+)$")
            set(argument "${CMAKE_MATCH_1}")
        else()
            continue()
        endif()
        # Only definitions of TOVARN_..., "TOVARN_... are read.
        if(NOT argument MATCHES "^(22)?544f5641524e5f")
            continue()
        endif()
        string(REGEX MATCHALL ".." bytes "${argument}")
        set(text "")
        foreach(byte IN LISTS bytes)
            math(EXPR byte "0x${byte}")
            string(ASCII ${byte} character)
            string(APPEND text "${character}")
        endforeach()
        if(NOT text MATCHES "^\"?(TOVARN_[A-Z_]+)(:[^=\"]*)?\"?=(.*)$")
            continue()
        endif()
        set(variable "${CMAKE_MATCH_1}")
        set(value "${CMAKE_MATCH_3}")
        if(NOT variable IN_LIST TOVARN_INPUTS)
            continue()
        endif()
        if(value MATCHES "[ \t\r]$")
            tovarn_refuse(${variable} "${value}" "ends with white space")
        elseif(value MATCHES "^'.*'$")
            tovarn_refuse(${variable} "${value}" "is in single quotes, which CMake drops from a -D value")
        endif()
    endforeach()
endfunction()
tovarn_check_command_line()

# The launcher's form: the windowed launcher, or the console one. It decides the defaults of
# the variant inputs left unset, and the image's subsystem, TOVARN_SUBSYSTEM, which the link
# step takes.
tovarn_is_boolean(boolean "${TOVARN_CONSOLE}")
if(NOT boolean)
    tovarn_refuse(TOVARN_CONSOLE "${TOVARN_CONSOLE}"
        "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
endif()
foreach(variable IN LISTS TOVARN_VARIANT_INPUTS)
    if(NOT DEFINED CACHE{${variable}})
        tovarn_variant_default(${variable} ${variable})
    endif()
endforeach()
if(TOVARN_CONSOLE)
    set(TOVARN_SUBSYSTEM console)
else()
    set(TOVARN_SUBSYSTEM windows)
endif()

# Version: the fixed part of the version block holds four 16-bit numbers.
if(NOT TOVARN_VERSION MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
    tovarn_refuse(TOVARN_VERSION "${TOVARN_VERSION}" "is not 1 to 4 dot-separated decimal numbers")
endif()
string(REPLACE "." ";" TOVARN_VERSION_PARTS "${TOVARN_VERSION}")
set(TOVARN_FIXED_VERSION "")
foreach(part IN LISTS TOVARN_VERSION_PARTS)
    # Without leading zeros: the resource compiler reads 010 as octal, and a long run of
    # digits would overflow math().
    string(REGEX REPLACE "^0+([0-9])" "\\1" part "${part}")
    string(LENGTH "${part}" digits)
    if(digits GREATER 5 OR part GREATER 65535)
        tovarn_refuse(TOVARN_VERSION "${TOVARN_VERSION}" "has a part over 65535")
    endif()
    list(APPEND TOVARN_FIXED_VERSION ${part})
endforeach()
list(LENGTH TOVARN_FIXED_VERSION parts)
while(parts LESS 4)
    list(APPEND TOVARN_FIXED_VERSION 0)
    math(EXPR parts "${parts} + 1")
endwhile()

# The version block's texts. The version text is free (2.4.1-beta); the fixed version
# stays the numbers above.
if(TOVARN_PRODUCT_NAME STREQUAL "")
    tovarn_refuse(TOVARN_PRODUCT_NAME "" "is empty")
endif()
set(TOVARN_STRING_VARIABLES TOVARN_PRODUCT_NAME TOVARN_FILE_DESCRIPTION TOVARN_COMPANY_NAME
    TOVARN_COPYRIGHT TOVARN_VERSION_TEXT)
foreach(variable IN LISTS TOVARN_STRING_VARIABLES)
    tovarn_check_ends(${variable} "${${variable}}")
    tovarn_utf16_units(${variable}_UNITS ${variable} "${${variable}}")
endforeach()
if(TOVARN_FILE_DESCRIPTION STREQUAL "")
    set(TOVARN_FILE_DESCRIPTION_UNITS "${TOVARN_PRODUCT_NAME_UNITS}")
endif()
if(TOVARN_VERSION_TEXT STREQUAL "")
    tovarn_utf16_units(TOVARN_VERSION_TEXT_UNITS TOVARN_VERSION "${TOVARN_VERSION}")
endif()

# Product address: only the signature carries it, as a link that Windows shows and opens.
# An https:// address whose characters need no quoting anywhere: ASCII (the signature
# stores it as such), no white space, no quotation mark, nothing that a URL must
# percent-encode.
if(NOT TOVARN_PRODUCT_URL STREQUAL "")
    tovarn_check_ends(TOVARN_PRODUCT_URL "${TOVARN_PRODUCT_URL}")
    tovarn_utf16_units(units TOVARN_PRODUCT_URL "${TOVARN_PRODUCT_URL}")
    if(NOT TOVARN_PRODUCT_URL MATCHES "^https://")
        tovarn_refuse(TOVARN_PRODUCT_URL "${TOVARN_PRODUCT_URL}" "does not start with https://")
    elseif(TOVARN_PRODUCT_URL MATCHES " ")
        tovarn_refuse(TOVARN_PRODUCT_URL "${TOVARN_PRODUCT_URL}" "holds a space")
    elseif(TOVARN_PRODUCT_URL MATCHES "[\"']")
        tovarn_refuse(TOVARN_PRODUCT_URL "${TOVARN_PRODUCT_URL}" "holds a quotation mark")
    elseif(NOT TOVARN_PRODUCT_URL MATCHES "^[ -~]*$")
        tovarn_refuse(TOVARN_PRODUCT_URL "${TOVARN_PRODUCT_URL}"
            "holds a character outside ASCII; write it percent-encoded")
    elseif(TOVARN_PRODUCT_URL MATCHES "([<>\\\\^`{|}])")
        tovarn_refuse(TOVARN_PRODUCT_URL "${TOVARN_PRODUCT_URL}"
            "holds ${CMAKE_MATCH_1}, which a URL holds only percent-encoded")
    elseif(TOVARN_PRODUCT_URL MATCHES "%([^0-9A-Fa-f]|.[^0-9A-Fa-f]|.?$)")
        tovarn_refuse(TOVARN_PRODUCT_URL "${TOVARN_PRODUCT_URL}"
            "holds a % that two hexadecimal digits do not follow")
    elseif(NOT TOVARN_PRODUCT_URL MATCHES "^https://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?([/?#].*)?$")
        tovarn_refuse(TOVARN_PRODUCT_URL "${TOVARN_PRODUCT_URL}"
            "does not name a host after https:// (letters, digits, dots and hyphens)")
    endif()
endif()

# Main class: a binary class name, dot-separated identifiers. An identifier starts with a
# letter, _ or $ and goes on with those and digits, letters being any of Unicode's (with
# the marks that some scripts write letters with); cmake/identifier_table.cmake, generated
# by tools/make-identifier-table, gives them beyond ASCII.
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

set(TOVARN_NOT_A_CLASS_NAME "is not a binary class name: dot-separated identifiers of letters, digits, _ and $")
if(TOVARN_MAIN_CLASS STREQUAL "")
    tovarn_refuse(TOVARN_MAIN_CLASS "" "is empty")
elseif(TOVARN_MAIN_CLASS MATCHES " ")
    tovarn_refuse(TOVARN_MAIN_CLASS "${TOVARN_MAIN_CLASS}" "holds a space")
elseif(TOVARN_MAIN_CLASS MATCHES "/")
    tovarn_refuse(TOVARN_MAIN_CLASS "${TOVARN_MAIN_CLASS}"
        "holds a slash; a binary class name separates its packages with dots")
elseif(TOVARN_MAIN_CLASS MATCHES "(^|\\.)(\\.|$)")
    tovarn_refuse(TOVARN_MAIN_CLASS "${TOVARN_MAIN_CLASS}" "has an empty segment")
elseif(TOVARN_MAIN_CLASS MATCHES "(^|\\.)[0-9]")
    tovarn_refuse(TOVARN_MAIN_CLASS "${TOVARN_MAIN_CLASS}" "has a segment that starts with a digit")
elseif(TOVARN_MAIN_CLASS MATCHES "\\.(class|java)$")
    tovarn_refuse(TOVARN_MAIN_CLASS "${TOVARN_MAIN_CLASS}"
        "ends with .${CMAKE_MATCH_1}: give the class's binary name (org.example.Main), not its file's name")
elseif(NOT TOVARN_MAIN_CLASS MATCHES "^[A-Za-z_$][A-Za-z0-9_$]*(\\.[A-Za-z_$][A-Za-z0-9_$]*)*$")
    # Beyond ASCII: code point by code point.
    tovarn_code_points(points TOVARN_MAIN_CLASS "${TOVARN_MAIN_CLASS}")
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
                tovarn_refuse(TOVARN_MAIN_CLASS "${TOVARN_MAIN_CLASS}" "${TOVARN_NOT_A_CLASS_NAME}")
            endif()
        else()
            tovarn_identifier_has(allowed START ${code})
            if(NOT allowed AND NOT segment_start)
                tovarn_identifier_has(allowed PART ${code})
            endif()
            if(NOT allowed)
                tovarn_refuse(TOVARN_MAIN_CLASS "${TOVARN_MAIN_CLASS}" "${TOVARN_NOT_A_CLASS_NAME}")
            endif()
        endif()
        set(segment_start FALSE)
    endforeach()
endif()

# Forwarding, the failure box and short paths: one of CMake's boolean words, so that if()
# reads it as meant.
foreach(variable TOVARN_FORWARD_ARGUMENTS TOVARN_FAILURE_DIALOG TOVARN_SHORT_PATHS)
    tovarn_is_boolean(boolean "${${variable}}")
    if(NOT boolean)
        tovarn_refuse(${variable} "${${variable}}"
            "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
    endif()
endforeach()

# The message boxes' texts: one line of Unicode text each (the box wraps it).
foreach(variable TOVARN_FAILURE_TEXT TOVARN_RUNTIME_MISSING_TEXT)
    tovarn_check_ends(${variable} "${${variable}}")
    tovarn_utf16_units(units ${variable} "${${variable}}")
endforeach()

# The log's limit: a whole number of a unit, binary (KiB, MiB, GiB) or decimal (kB, MB, GB),
# from 1 byte to 1 TiB, as the number of bytes that the settings source is given.
tovarn_check_ends(TOVARN_RUNTIME_LOG_LIMIT "${TOVARN_RUNTIME_LOG_LIMIT}")
set(TOVARN_NOT_A_SIZE "is not a size: a whole number and B, KiB, MiB, GiB, kB, MB or GB, such as 10 MiB")
if(NOT TOVARN_RUNTIME_LOG_LIMIT MATCHES "^([0-9]+) ?(B|KiB|MiB|GiB|kB|MB|GB)$")
    tovarn_refuse(TOVARN_RUNTIME_LOG_LIMIT "${TOVARN_RUNTIME_LOG_LIMIT}" "${TOVARN_NOT_A_SIZE}")
endif()
set(number "${CMAKE_MATCH_1}")
set(unit "${CMAKE_MATCH_2}")
string(REGEX REPLACE "^0+([0-9])" "\\1" number "${number}")
string(LENGTH "${number}" digits)
set(TOVARN_LOG_UNIT_B 1)
set(TOVARN_LOG_UNIT_KiB 1024)
set(TOVARN_LOG_UNIT_MiB 1048576)
set(TOVARN_LOG_UNIT_GiB 1073741824)
set(TOVARN_LOG_UNIT_kB 1000)
set(TOVARN_LOG_UNIT_MB 1000000)
set(TOVARN_LOG_UNIT_GB 1000000000)
# 13 digits of any unit fit math()'s 64 bits; more are over the limit for every unit.
if(digits GREATER 13)
    tovarn_refuse(TOVARN_RUNTIME_LOG_LIMIT "${TOVARN_RUNTIME_LOG_LIMIT}" "is more than 1 TiB")
endif()
math(EXPR TOVARN_RUNTIME_LOG_LIMIT_BYTES "${number} * ${TOVARN_LOG_UNIT_${unit}}")
if(TOVARN_RUNTIME_LOG_LIMIT_BYTES EQUAL 0)
    tovarn_refuse(TOVARN_RUNTIME_LOG_LIMIT "${TOVARN_RUNTIME_LOG_LIMIT}" "is 0: the log would be set aside at every start")
elseif(TOVARN_RUNTIME_LOG_LIMIT_BYTES GREATER 1099511627776)
    tovarn_refuse(TOVARN_RUNTIME_LOG_LIMIT "${TOVARN_RUNTIME_LOG_LIMIT}" "is more than 1 TiB")
endif()

# What the launcher's status is once the runtime has ended.
tovarn_check_ends(TOVARN_EXIT_STATUS "${TOVARN_EXIT_STATUS}")
if(NOT TOVARN_EXIT_STATUS MATCHES "^(zero|runtime)$")
    tovarn_refuse(TOVARN_EXIT_STATUS "${TOVARN_EXIT_STATUS}"
        "is neither zero (the launcher ends with 0) nor runtime (with the runtime's exit code)")
endif()

# The restart code: a 32-bit exit code other than 0, in decimal or 0x hexadecimal. Its
# value, in decimal, is TOVARN_RESTART_CODE_VALUE (empty: no restart).
set(TOVARN_RESTART_CODE_VALUE "")
if(NOT TOVARN_RESTART_EXIT_CODE STREQUAL "")
    tovarn_check_ends(TOVARN_RESTART_EXIT_CODE "${TOVARN_RESTART_EXIT_CODE}")
    set(too_wide "is wider than an exit code's 32 bits (at most 4294967295, 0xFFFFFFFF)")
    if(TOVARN_RESTART_EXIT_CODE MATCHES "^0[xX]([0-9A-Fa-f]+)$")
        string(REGEX REPLACE "^0+" "" digits "${CMAKE_MATCH_1}")
        string(LENGTH "${digits}" length)
        if(length GREATER 8)
            tovarn_refuse(TOVARN_RESTART_EXIT_CODE "${TOVARN_RESTART_EXIT_CODE}" "${too_wide}")
        endif()
        if(digits STREQUAL "")
            set(digits 0)
        endif()
        math(EXPR TOVARN_RESTART_CODE_VALUE "0x${digits}")
    elseif(TOVARN_RESTART_EXIT_CODE MATCHES "^(0|[1-9][0-9]*)$")
        string(LENGTH "${TOVARN_RESTART_EXIT_CODE}" length)
        if(length GREATER 10 OR TOVARN_RESTART_EXIT_CODE GREATER 4294967295)
            tovarn_refuse(TOVARN_RESTART_EXIT_CODE "${TOVARN_RESTART_EXIT_CODE}" "${too_wide}")
        endif()
        set(TOVARN_RESTART_CODE_VALUE "${TOVARN_RESTART_EXIT_CODE}")
    else()
        tovarn_refuse(TOVARN_RESTART_EXIT_CODE "${TOVARN_RESTART_EXIT_CODE}"
            "is not an exit code: a decimal number without leading zeros, or 0x and hexadecimal digits")
    endif()
    if(TOVARN_RESTART_CODE_VALUE EQUAL 0)
        tovarn_refuse(TOVARN_RESTART_EXIT_CODE "${TOVARN_RESTART_EXIT_CODE}"
            "is 0, the status of a run that ended well, which cannot ask for a restart")
    endif()
endif()

# Runtime options: each element is one argument for the runtime, and none may replace what
# the launcher itself passes (the class path and the main class), nor make the runtime do
# something else than run that class. The options below take their value as the next
# argument: that element is the only one that does not start with -.
set(TOVARN_OPTIONS_WITH_VALUE --add-opens --add-exports --add-reads --add-modules
    --patch-module --limit-modules --enable-native-access --module-path -p --upgrade-module-path)
set(TOVARN_OPTIONS_THAT_EXIT -version --version -help --help -h -? -X --dry-run --list-modules
    --validate-modules --help-extra -d)
set(taking_value "")
foreach(option IN LISTS TOVARN_RUNTIME_OPTIONS)
    tovarn_utf16_units(units TOVARN_RUNTIME_OPTIONS "${option}")
    if(option MATCHES ";")
        # An element holds a ; only where the list's text escaped it: \; (whose \ CMake
        # drops), or a [ that no ] closed before it.
        if(option MATCHES "\\[[^]]*;")
            tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${option}"
                "holds a ; after a [ that is still open there, and CMake splits a list only outside [ ]; close the [ before the ; or put the option last")
        endif()
        # Shown as typed: the \ that CMake dropped back before the ;.
        string(REPLACE ";" "\\;" shown "${option}")
        tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${shown}"
            "holds a ; because of the \\ before it, which makes CMake keep two options as one; end no option but the last with \\ (write C:\\Dir, not C:\\Dir\\)")
    endif()
    tovarn_check_ends(TOVARN_RUNTIME_OPTIONS "${option}")
    if(taking_value)
        if(option STREQUAL "")
            tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${taking_value}"
                "needs its value in the next element, which is empty")
        elseif(option MATCHES "^-")
            tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${taking_value}"
                "needs its value in the next element, which is the option ${option}")
        elseif(option MATCHES "^@")
            tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${option}"
                "would be read as an argument file, not as the value of ${taking_value}")
        endif()
        set(taking_value "")
        continue()
    endif()
    if(NOT option MATCHES "^-")
        tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${option}" "does not start with -")
    elseif(option MATCHES "^(-cp|-classpath|--class-path)(=.*)?$" OR option MATCHES "^-Djava\\.class\\.path=")
        tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${option}" "would replace the class path that the launcher passes")
    elseif(option MATCHES "^-jar(=.*)?$")
        tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${option}" "would start a JAR file instead of the main class")
    elseif(option MATCHES "^(-m|--module)(=.*)?$")
        tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${option}" "would start a module instead of the main class")
    elseif(option MATCHES "^--source(=.*)?$")
        tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${option}" "would run a source file instead of the main class")
    elseif(option IN_LIST TOVARN_OPTIONS_THAT_EXIT OR option MATCHES "^--describe-module(=.*)?$")
        tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${option}"
            "makes the runtime print and exit instead of starting the main class")
    elseif(option STREQUAL "-")
        tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${option}" "is a lone -, not an option")
    elseif(option IN_LIST TOVARN_OPTIONS_WITH_VALUE)
        set(taking_value "${option}")
    endif()
endforeach()
if(taking_value)
    tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${taking_value}" "needs its value in the next element, and is the last")
endif()

# Output name: a file name that Windows can create and find again as <name>.exe.
if(TOVARN_OUTPUT_NAME STREQUAL "")
    tovarn_refuse(TOVARN_OUTPUT_NAME "" "is empty")
endif()
tovarn_utf16_units(TOVARN_OUTPUT_NAME_UNITS TOVARN_OUTPUT_NAME "${TOVARN_OUTPUT_NAME}")
list(LENGTH TOVARN_OUTPUT_NAME_UNITS length)
# The bidirectional controls reorder how the name displays: Zolw<U+202E>txt.exe shows as
# Zolwexe.txt.
foreach(control IN LISTS TOVARN_BIDIRECTIONAL_CONTROLS)
    string(REGEX REPLACE "^.*," "" control "${control}")
    if(control IN_LIST TOVARN_OUTPUT_NAME_UNITS)
        tovarn_refuse(TOVARN_OUTPUT_NAME "${TOVARN_OUTPUT_NAME}"
            "holds the bidirectional control U+${control}, which changes the order in which the name displays")
    endif()
endforeach()
if(TOVARN_OUTPUT_NAME MATCHES "([\\/:*?\"<>|])")
    tovarn_refuse(TOVARN_OUTPUT_NAME "${TOVARN_OUTPUT_NAME}"
        "holds ${CMAKE_MATCH_1}, which Windows does not allow in a file name")
elseif(TOVARN_OUTPUT_NAME MATCHES "[. ]$")
    tovarn_refuse(TOVARN_OUTPUT_NAME "${TOVARN_OUTPUT_NAME}"
        "ends with a dot or a space, which Windows drops from a file name")
elseif(TOVARN_OUTPUT_NAME MATCHES "(\\.[Ee][Xx][Ee])$")
    tovarn_refuse(TOVARN_OUTPUT_NAME "${TOVARN_OUTPUT_NAME}"
        "ends with ${CMAKE_MATCH_1}: leave the extension out, the build adds .exe")
elseif(length GREATER 251)
    tovarn_refuse(TOVARN_OUTPUT_NAME "${TOVARN_OUTPUT_NAME}"
        "is longer than 251 UTF-16 units: with .exe it would not fit a file name")
endif()
tovarn_check_ends(TOVARN_OUTPUT_NAME "${TOVARN_OUTPUT_NAME}")
# Device names are reserved whatever extension follows them (CON.txt is CON), in any case;
# the superscript digits count as digits there too.
string(REGEX REPLACE "\\..*$" "" device "${TOVARN_OUTPUT_NAME}")
string(REGEX REPLACE " +$" "" device "${device}")
string(TOUPPER "${device}" device)
if(device MATCHES "^(CON|PRN|AUX|NUL)$" OR device MATCHES "^(COM|LPT)([0-9]|¹|²|³)$")
    tovarn_refuse(TOVARN_OUTPUT_NAME "${TOVARN_OUTPUT_NAME}"
        "is the device name ${device}, which Windows reserves")
endif()

# The version block's strings: the four of every image, CompanyName and LegalCopyright
# when they are set, and the file's own names in a build that renames it. Each is its key,
# the variable that holds its UTF-16 units, and the input that the text comes from.
set(TOVARN_VERSION_STRINGS
    FileDescription TOVARN_FILE_DESCRIPTION_UNITS TOVARN_FILE_DESCRIPTION
    ProductVersion TOVARN_VERSION_TEXT_UNITS TOVARN_VERSION_TEXT
    ProductName TOVARN_PRODUCT_NAME_UNITS TOVARN_PRODUCT_NAME
    FileVersion TOVARN_VERSION_TEXT_UNITS TOVARN_VERSION_TEXT)
if(TOVARN_FILE_DESCRIPTION STREQUAL "")
    list(TRANSFORM TOVARN_VERSION_STRINGS REPLACE "^TOVARN_FILE_DESCRIPTION$" TOVARN_PRODUCT_NAME)
endif()
if(TOVARN_VERSION_TEXT STREQUAL "")
    list(TRANSFORM TOVARN_VERSION_STRINGS REPLACE "^TOVARN_VERSION_TEXT$" TOVARN_VERSION)
endif()
if(NOT TOVARN_COMPANY_NAME STREQUAL "")
    list(APPEND TOVARN_VERSION_STRINGS CompanyName TOVARN_COMPANY_NAME_UNITS TOVARN_COMPANY_NAME)
endif()
if(NOT TOVARN_COPYRIGHT STREQUAL "")
    list(APPEND TOVARN_VERSION_STRINGS LegalCopyright TOVARN_COPYRIGHT_UNITS TOVARN_COPYRIGHT)
endif()
if(NOT TOVARN_OUTPUT_NAME STREQUAL TOVARN_DEFAULT_TOVARN_OUTPUT_NAME)
    set(TOVARN_ORIGINAL_FILENAME_UNITS ${TOVARN_OUTPUT_NAME_UNITS} 002E 0065 0078 0065)  # .exe
    list(APPEND TOVARN_VERSION_STRINGS
        OriginalFilename TOVARN_ORIGINAL_FILENAME_UNITS TOVARN_OUTPUT_NAME
        InternalName TOVARN_OUTPUT_NAME_UNITS TOVARN_OUTPUT_NAME)
endif()

# The version block's size, as windres lays it out. Every node is wLength, wValueLength and
# wType (6 bytes), its key in UTF-16 with a NUL, padding to 32 bits, then its value, then
# its children, each child after padding to 32 bits; a node's wLength leaves out the
# padding after its own end.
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
set(table 24)
set(block_limit 65535)
set(sources "")
set(strings ${TOVARN_VERSION_STRINGS})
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
math(EXPR TOVARN_VERSION_BLOCK_BYTES "92 + ((36 + ${table} + 3) & ~3) + 68")
if(TOVARN_VERSION_BLOCK_BYTES GREATER block_limit)
    set(blamed "")
    set(blamed_changed FALSE)
    foreach(source IN LISTS sources)
        set(changed TRUE)
        if(DEFINED CACHE{TOVARN_ACCEPTED_${source}} AND "${${source}}" STREQUAL "$CACHE{TOVARN_ACCEPTED_${source}}")
            set(changed FALSE)
        endif()
        if(NOT blamed OR (changed AND NOT blamed_changed)
                OR (changed STREQUAL blamed_changed AND units_of_${source} GREATER units_of_${blamed}))
            set(blamed ${source})
            set(blamed_changed ${changed})
        endif()
    endforeach()
    tovarn_refuse(${blamed} "${${blamed}}"
        "makes the version block ${TOVARN_VERSION_BLOCK_BYTES} bytes, more than the ${block_limit} that its 16-bit length holds")
endif()

# The icon file's name, like every value, has no white space at its ends.
tovarn_check_ends(TOVARN_ICON "${TOVARN_ICON}")

# Icon: a PNG stored as it is, or an .ico whose images are taken as they are. Which one it
# is comes from the file's first bytes, not from its name. A relative path is taken from the
# project folder (a -D on the command line has already made it absolute from the current one).
if(NOT IS_ABSOLUTE "${TOVARN_ICON}")
    get_filename_component(TOVARN_ICON_FILE "${TOVARN_ICON}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
else()
    set(TOVARN_ICON_FILE "${TOVARN_ICON}")
endif()
if(NOT EXISTS "${TOVARN_ICON_FILE}" OR IS_DIRECTORY "${TOVARN_ICON_FILE}")
    tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}" "is not a file")
endif()
file(SIZE "${TOVARN_ICON_FILE}" TOVARN_ICON_BYTES)

# Whether Windows can load the icon shows only when the shell first draws it, so the file is
# decoded here in full, every image of it, by tools/check-icon: it prints "png <width>
# <height>" or "ico <images>" for a good icon, and what is wrong with a bad one.
find_program(TOVARN_PYTHON3 python3)
if(NOT TOVARN_PYTHON3)
    message(FATAL_ERROR " python3 is not found; the configure step needs it to check TOVARN_ICON"
        " (tools/ensure-deps installs it)")
endif()
set(TOVARN_CHECK_ICON ${CMAKE_CURRENT_LIST_DIR}/../tools/check-icon)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TOVARN_CHECK_ICON})
execute_process(COMMAND ${TOVARN_PYTHON3} -I -S ${TOVARN_CHECK_ICON} "${TOVARN_ICON_FILE}"
    RESULT_VARIABLE status OUTPUT_VARIABLE verdict ERROR_VARIABLE error
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
if(status EQUAL 1)
    tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}" "${verdict}")
elseif(NOT status EQUAL 0 OR NOT verdict MATCHES "^(png) ([0-9]+) [0-9]+$|^(ico) [0-9]+$")
    message(FATAL_ERROR " tools/check-icon did not check TOVARN_ICON (exit status ${status}): ${error}")
endif()
set(TOVARN_ICON_FORMAT ${CMAKE_MATCH_1}${CMAKE_MATCH_3})
set(TOVARN_ICON_WIDTH ${CMAKE_MATCH_2})

# The templates of the inputs that name places at run time, and the settings source.
include(${CMAKE_CURRENT_LIST_DIR}/release_settings.cmake)

# --- Accepted ---------------------------------------------------------------------------

# Every input has passed its checks: these are the values that a later refusal in this
# build folder falls back to.
foreach(variable IN LISTS TOVARN_INPUTS)
    if(variable IN_LIST TOVARN_VARIANT_INPUTS AND NOT DEFINED CACHE{${variable}})
        # Unset, and so it stays after a refusal: it follows the form.
        unset(TOVARN_ACCEPTED_${variable} CACHE)
    else()
        set(TOVARN_ACCEPTED_${variable} "${${variable}}" CACHE INTERNAL "")
    endif()
endforeach()

# --- What the build is made from --------------------------------------------------------

# A text as a C++ UTF-16 literal: the source is UTF-8, so only the backslash and the
# quotation mark need escaping (control characters are refused before this).
function(tovarn_u16_literal out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${out} "u\"${text}\"" PARENT_SCOPE)
endfunction()

# UTF-16 code units as a wide string of the resource script. windres reads a narrow
# string's bytes in a code page and a wide one's raw bytes one by one, so only \x escapes
# (at most four digits each) bring other characters through as themselves; printable
# ASCII other than the quotation mark and the backslash stays as it is.
function(tovarn_rc_literal out units)
    set(text "")
    foreach(unit IN LISTS units)
        math(EXPR code "0x${unit}")
        if(code GREATER_EQUAL 32 AND code LESS 127 AND NOT code EQUAL 34 AND NOT code EQUAL 92)
            string(ASCII ${code} character)
            string(APPEND text "${character}")
        else()
            string(APPEND text "\\x${unit}")
        endif()
    endforeach()
    set(${out} "L\"${text}\"" PARENT_SCOPE)
endfunction()

# The resource script of the image, in <folder>/launcher.rc, beside a copy of the icon
# that it names. The copy is made with configure_file, so that a changed icon file runs
# the configure step, and with it the icon's checks, again.
function(tovarn_generate_image_inputs folder)
    set(res ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../res)
    configure_file("${TOVARN_ICON_FILE}" ${folder}/icon.${TOVARN_ICON_FORMAT} COPYONLY)
    if(TOVARN_ICON_FORMAT STREQUAL "png")
        # GRPICONDIRENTRY's width and height bytes; 0 stands for 256 or more.
        if(TOVARN_ICON_WIDTH LESS 256)
            math(EXPR TOVARN_RC_ICON_SIZE "${TOVARN_ICON_WIDTH} * 257" OUTPUT_FORMAT HEXADECIMAL)
        else()
            set(TOVARN_RC_ICON_SIZE 0x0000)
        endif()
    endif()
    file(READ ${res}/icon-${TOVARN_ICON_FORMAT}.rc.in TOVARN_RC_ICON)
    string(CONFIGURE "${TOVARN_RC_ICON}" TOVARN_RC_ICON @ONLY)

    string(REPLACE ";" ", " TOVARN_RC_FIXED_VERSION "${TOVARN_FIXED_VERSION}")
    set(strings ${TOVARN_VERSION_STRINGS})
    set(TOVARN_RC_STRINGS "")
    while(strings)
        list(POP_FRONT strings key units source)
        tovarn_rc_literal(literal "${${units}}")
        string(APPEND TOVARN_RC_STRINGS "            VALUE \"${key}\", ${literal}\n")
    endwhile()
    string(REGEX REPLACE "\n$" "" TOVARN_RC_STRINGS "${TOVARN_RC_STRINGS}")
    configure_file(${res}/launcher.rc.in ${folder}/launcher.rc @ONLY)
endfunction()
