# What a team that ships an application with the launcher sets for each release. Every
# input is a cache variable whose default gives the launcher exactly as it is without one;
# a configured value reaches the code only through the files generated here.
#
# This file is included before project(): every input is checked first, and a bad one
# stops the configure step with one line before any compiler is looked for.

set(TOVARN_VERSION "0.1.0" CACHE STRING "Version: 1 to 4 dot-separated numbers, each 0-65535")
set(TOVARN_PRODUCT_NAME "TovarnLauncher" CACHE STRING "ProductName of the version block")
set(TOVARN_FILE_DESCRIPTION "" CACHE STRING "FileDescription of the version block (empty: the product name)")
set(TOVARN_COMPANY_NAME "" CACHE STRING "CompanyName of the version block (empty: none)")
set(TOVARN_COPYRIGHT "" CACHE STRING "LegalCopyright of the version block (empty: none)")
set(TOVARN_ICON "${CMAKE_CURRENT_LIST_DIR}/../res/icon.png" CACHE FILEPATH
    "Application icon: a square 8-bit RGBA PNG, or an .ico file")
set(TOVARN_MAIN_CLASS "qv.molvex.qv.zavodesktop.Launcher" CACHE STRING "Main class the runtime starts")
set(TOVARN_RUNTIME_OPTIONS "" CACHE STRING "Arguments for the runtime before -cp (a CMake list)")
set(TOVARN_OUTPUT_NAME "TovarnLauncher" CACHE STRING "File name of the launcher, without .exe")
set(TOVARN_FORWARD_ARGUMENTS OFF CACHE BOOL "Pass the launcher's own arguments on after the main class")

# --- Refusing an input ------------------------------------------------------------------

# Stops the configure step with the one line that names the input, its value and the fault.
# CMake reflows a message's text at 80 columns unless the line starts with a space, so the
# line starts with one and reaches the terminal whole. Control characters in the value are
# shown as <U+XXXX>, so that the value cannot break the line.
function(tovarn_refuse variable value what)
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
    message(FATAL_ERROR " ${variable} \"${shown}\": ${what}")
endfunction()

# --- Text -------------------------------------------------------------------------------

# The UTF-16 code units of a UTF-8 text, as a list of four hexadecimal digits each
# (upper case). Refuses what is not UTF-8 (overlong forms, surrogates, past U+10FFFF) and
# control characters (C0, DEL, C1): no version string, file name or runtime option needs
# one, and a line break would end the generated source line.
function(tovarn_utf16_units out variable text)
    string(HEX "${text}" hex)
    string(LENGTH "${hex}" length)
    set(units "")
    set(at 0)
    while(at LESS length)
        string(SUBSTRING "${hex}" ${at} 2 byte)
        math(EXPR at "${at} + 2")
        math(EXPR lead "0x${byte}")
        if(lead LESS 128)
            set(code ${lead})
            set(more 0)
            set(least 0)
        elseif(lead GREATER_EQUAL 194 AND lead LESS 224)
            math(EXPR code "${lead} & 31")
            set(more 1)
            set(least 128)
        elseif(lead GREATER_EQUAL 224 AND lead LESS 240)
            math(EXPR code "${lead} & 15")
            set(more 2)
            set(least 2048)
        elseif(lead GREATER_EQUAL 240 AND lead LESS 245)
            math(EXPR code "${lead} & 7")
            set(more 3)
            set(least 65536)
        else()
            tovarn_refuse(${variable} "${text}" "is not UTF-8 text")
        endif()
        while(more GREATER 0)
            math(EXPR more "${more} - 1")
            if(NOT at LESS length)
                tovarn_refuse(${variable} "${text}" "is not UTF-8 text")
            endif()
            string(SUBSTRING "${hex}" ${at} 2 byte)
            math(EXPR at "${at} + 2")
            math(EXPR next "0x${byte}")
            if(next LESS 128 OR next GREATER_EQUAL 192)
                tovarn_refuse(${variable} "${text}" "is not UTF-8 text")
            endif()
            math(EXPR code "(${code} << 6) | (${next} & 63)")
        endwhile()
        if(code LESS least OR code GREATER 1114111 OR (code GREATER_EQUAL 55296 AND code LESS 57344))
            tovarn_refuse(${variable} "${text}" "is not UTF-8 text")
        endif()
        if(code LESS 32 OR (code GREATER_EQUAL 127 AND code LESS 160))
            tovarn_refuse(${variable} "${text}" "holds a control character")
        endif()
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
            list(APPEND units ${piece})
        endforeach()
    endwhile()
    set(${out} "${units}" PARENT_SCOPE)
endfunction()

# --- The checks -------------------------------------------------------------------------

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

# The version block's texts.
if(TOVARN_PRODUCT_NAME STREQUAL "")
    tovarn_refuse(TOVARN_PRODUCT_NAME "" "is empty")
endif()
set(TOVARN_STRING_VARIABLES TOVARN_PRODUCT_NAME TOVARN_FILE_DESCRIPTION TOVARN_COMPANY_NAME TOVARN_COPYRIGHT)
foreach(variable IN LISTS TOVARN_STRING_VARIABLES)
    tovarn_utf16_units(${variable}_UNITS ${variable} "${${variable}}")
endforeach()
if(TOVARN_FILE_DESCRIPTION STREQUAL "")
    set(TOVARN_FILE_DESCRIPTION_UNITS "${TOVARN_PRODUCT_NAME_UNITS}")
endif()

# Main class: a binary class name. Java identifiers may hold any Unicode letter; ASCII
# letters, digits, _ and $ are what application classes use, and all this checks for.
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
elseif(NOT TOVARN_MAIN_CLASS MATCHES "^[A-Za-z_$][A-Za-z0-9_$]*(\\.[A-Za-z_$][A-Za-z0-9_$]*)*$")
    tovarn_refuse(TOVARN_MAIN_CLASS "${TOVARN_MAIN_CLASS}"
        "is not a binary class name: dot-separated identifiers of ASCII letters, digits, _ and $")
endif()

# Forwarding: one of CMake's boolean words, so that if() reads it as meant.
string(TOUPPER "${TOVARN_FORWARD_ARGUMENTS}" forward)
if(NOT forward MATCHES "^(ON|OFF|TRUE|FALSE|YES|NO|Y|N|1|0)$")
    tovarn_refuse(TOVARN_FORWARD_ARGUMENTS "${TOVARN_FORWARD_ARGUMENTS}"
        "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
endif()

# Runtime options: each is one argument for the runtime, and none may replace what the
# launcher itself passes (the class path and the main class).
foreach(option IN LISTS TOVARN_RUNTIME_OPTIONS)
    tovarn_utf16_units(units TOVARN_RUNTIME_OPTIONS "${option}")
    if(NOT option MATCHES "^-")
        tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${option}" "does not start with -")
    elseif(option MATCHES "^(-cp|-classpath|--class-path)(=.*)?$" OR option MATCHES "^-Djava\\.class\\.path=")
        tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${option}" "would replace the class path that the launcher passes")
    elseif(option MATCHES "^-jar(=.*)?$")
        tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${option}" "would start a JAR file instead of the main class")
    elseif(option MATCHES "^(-m|--module)(=.*)?$")
        tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${option}" "would start a module instead of the main class")
    endif()
endforeach()

# Output name: a file name that Windows can create and find again as <name>.exe.
if(TOVARN_OUTPUT_NAME STREQUAL "")
    tovarn_refuse(TOVARN_OUTPUT_NAME "" "is empty")
endif()
tovarn_utf16_units(units TOVARN_OUTPUT_NAME "${TOVARN_OUTPUT_NAME}")
list(LENGTH units length)
if(TOVARN_OUTPUT_NAME MATCHES "([\\/:*?\"<>|])")
    tovarn_refuse(TOVARN_OUTPUT_NAME "${TOVARN_OUTPUT_NAME}"
        "holds ${CMAKE_MATCH_1}, which Windows does not allow in a file name")
elseif(TOVARN_OUTPUT_NAME MATCHES "[. ]$")
    tovarn_refuse(TOVARN_OUTPUT_NAME "${TOVARN_OUTPUT_NAME}"
        "ends with a dot or a space, which Windows drops from a file name")
elseif(length GREATER 251)
    tovarn_refuse(TOVARN_OUTPUT_NAME "${TOVARN_OUTPUT_NAME}"
        "is longer than 251 UTF-16 units: with .exe it would not fit a file name")
endif()
# Device names are reserved whatever extension follows them (CON.txt is CON), in any case;
# the superscript digits count as digits there too.
string(REGEX REPLACE "\\..*$" "" device "${TOVARN_OUTPUT_NAME}")
string(REGEX REPLACE " +$" "" device "${device}")
string(TOUPPER "${device}" device)
if(device MATCHES "^(CON|PRN|AUX|NUL)$" OR device MATCHES "^(COM|LPT)([0-9]|¹|²|³)$")
    tovarn_refuse(TOVARN_OUTPUT_NAME "${TOVARN_OUTPUT_NAME}"
        "is the device name ${device}, which Windows reserves")
endif()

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

# A big-endian (or, with LITTLE, little-endian) unsigned number of <size> bytes at <offset>.
function(tovarn_read_number out offset size)
    file(READ "${TOVARN_ICON_FILE}" hex OFFSET ${offset} LIMIT ${size} HEX)
    if(ARGV3 STREQUAL "LITTLE")
        set(reversed "")
        string(LENGTH "${hex}" length)
        while(length GREATER 0)
            math(EXPR length "${length} - 2")
            string(SUBSTRING "${hex}" ${length} 2 byte)
            string(APPEND reversed "${byte}")
        endwhile()
        set(hex "${reversed}")
    endif()
    math(EXPR number "0x0${hex}")
    set(${out} ${number} PARENT_SCOPE)
endfunction()

file(READ "${TOVARN_ICON_FILE}" signature LIMIT 8 HEX)
if(signature STREQUAL "89504e470d0a1a0a")
    set(TOVARN_ICON_FORMAT png)
    # The IHDR chunk comes first: length 13, then width, height, bit depth, colour type,
    # compression, filter, interlace.
    if(TOVARN_ICON_BYTES LESS 33)
        tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}" "is a truncated PNG: it has no whole IHDR chunk")
    endif()
    file(READ "${TOVARN_ICON_FILE}" ihdr OFFSET 8 LIMIT 8 HEX)
    if(NOT ihdr STREQUAL "0000000d49484452")
        tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}" "is not a PNG that starts with an IHDR chunk")
    endif()
    tovarn_read_number(TOVARN_ICON_WIDTH 16 4)
    tovarn_read_number(TOVARN_ICON_HEIGHT 20 4)
    tovarn_read_number(depth 24 1)
    tovarn_read_number(colour 25 1)
    tovarn_read_number(interlace 28 1)
    if(NOT TOVARN_ICON_WIDTH EQUAL TOVARN_ICON_HEIGHT OR TOVARN_ICON_WIDTH EQUAL 0)
        tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}"
            "is not square: ${TOVARN_ICON_WIDTH} x ${TOVARN_ICON_HEIGHT} pixels")
    elseif(NOT depth EQUAL 8 OR NOT colour EQUAL 6)
        tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}"
            "is not 8-bit RGBA: bit depth ${depth}, colour type ${colour}")
    elseif(NOT interlace EQUAL 0)
        tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}" "is interlaced")
    endif()
    # Every chunk whole, up to IEND, and nothing after it.
    set(at 8)
    set(kind "")
    set(image_data FALSE)
    while(NOT kind STREQUAL "49454e44")
        math(EXPR header_end "${at} + 8")
        if(header_end GREATER TOVARN_ICON_BYTES)
            tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}" "is a truncated PNG: it has no whole IEND chunk")
        endif()
        tovarn_read_number(length ${at} 4)
        math(EXPR kind_at "${at} + 4")
        file(READ "${TOVARN_ICON_FILE}" kind OFFSET ${kind_at} LIMIT 4 HEX)
        math(EXPR at "${at} + 12 + ${length}")
        if(at GREATER TOVARN_ICON_BYTES)
            tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}" "is a truncated PNG: it has no whole IEND chunk")
        endif()
        if(kind STREQUAL "49444154")
            set(image_data TRUE)
        endif()
    endwhile()
    if(NOT at EQUAL TOVARN_ICON_BYTES)
        tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}" "has data after the IEND chunk of its PNG")
    elseif(NOT image_data)
        tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}" "is a PNG without an IDAT chunk")
    endif()
elseif(signature MATCHES "^00000100")
    set(TOVARN_ICON_FORMAT ico)
    # ICONDIR (reserved, type 1, count), then one 16-byte ICONDIRENTRY per image, whose
    # last two fields are the image's size and its offset in the file.
    tovarn_read_number(TOVARN_ICON_IMAGES 4 2 LITTLE)
    math(EXPR directory_end "6 + 16 * ${TOVARN_ICON_IMAGES}")
    if(TOVARN_ICON_IMAGES EQUAL 0)
        tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}" "is an .ico file that holds no image")
    elseif(directory_end GREATER TOVARN_ICON_BYTES)
        tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}"
            "is a truncated .ico file: its ${TOVARN_ICON_IMAGES} entries run past the end")
    endif()
    foreach(index RANGE 1 ${TOVARN_ICON_IMAGES})
        math(EXPR entry "6 + 16 * (${index} - 1)")
        math(EXPR size_at "${entry} + 8")
        math(EXPR offset_at "${entry} + 12")
        tovarn_read_number(size ${size_at} 4 LITTLE)
        tovarn_read_number(offset ${offset_at} 4 LITTLE)
        math(EXPR image_end "${offset} + ${size}")
        if(size EQUAL 0 OR offset LESS directory_end OR image_end GREATER TOVARN_ICON_BYTES)
            tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}"
                "is a truncated .ico file: image ${index} is not within the file")
        endif()
    endforeach()
else()
    tovarn_refuse(TOVARN_ICON "${TOVARN_ICON}" "is neither a PNG nor an .ico file")
endif()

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
    tovarn_utf16_units(version_units TOVARN_VERSION "${TOVARN_VERSION}")
    # The four strings of every image, then the two that only a configured one has.
    set(strings
        FileDescription TOVARN_FILE_DESCRIPTION_UNITS
        ProductVersion version_units
        ProductName TOVARN_PRODUCT_NAME_UNITS
        FileVersion version_units)
    if(NOT TOVARN_COMPANY_NAME STREQUAL "")
        list(APPEND strings CompanyName TOVARN_COMPANY_NAME_UNITS)
    endif()
    if(NOT TOVARN_COPYRIGHT STREQUAL "")
        list(APPEND strings LegalCopyright TOVARN_COPYRIGHT_UNITS)
    endif()
    set(TOVARN_RC_STRINGS "")
    while(strings)
        list(POP_FRONT strings key units)
        tovarn_rc_literal(literal "${${units}}")
        string(APPEND TOVARN_RC_STRINGS "            VALUE \"${key}\", ${literal}\n")
    endwhile()
    string(REGEX REPLACE "\n$" "" TOVARN_RC_STRINGS "${TOVARN_RC_STRINGS}")
    configure_file(${res}/launcher.rc.in ${folder}/launcher.rc @ONLY)
endfunction()

# The inputs that reach the code: their template checks, and the settings source.
include(${CMAKE_CURRENT_LIST_DIR}/release_settings.cmake)
