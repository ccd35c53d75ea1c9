# Text as the release inputs hold it: UTF-8 decoded to code points and UTF-16 units, white
# space at a value's ends, CMake's boolean words, and a value as a refusal line shows it.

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
block(SCOPE_FOR VARIABLES PROPAGATE TOVARN_WHITE_SPACE)
    string(ASCII 9 10 11 12 13 32 TOVARN_WHITE_SPACE)
    string(ASCII 194 133 next_line)
    set(TOVARN_WHITE_SPACE "[${TOVARN_WHITE_SPACE}]|${next_line}")
    foreach(entry IN LISTS TOVARN_UNICODE_SPACES)
        string(REPLACE "," ";" entry "${entry}")
        list(POP_BACK entry code)
        string(ASCII ${entry} character)
        string(APPEND TOVARN_WHITE_SPACE "|${character}")
    endforeach()
endblock()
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

# One of CMake's boolean words, so that if() reads it as meant, in any letter case of ASCII.
function(tovarn_is_boolean out value)
    tovarn_ascii_upper(value "${value}")
    if(value MATCHES "^(ON|OFF|TRUE|FALSE|YES|NO|Y|N|1|0)$")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# The one letter-case rule of the configure step, as of the launcher (src/base/ascii_case.hpp):
# ASCII letters only, whatever else the text holds. CMake's own upper-casing is that rule;
# the shared table of cases (tests/rules/ascii_case.inc) holds it to it.
function(tovarn_ascii_upper out text)
    string(TOUPPER "${text}" text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()
