# The configure step refuses bad release inputs, each with its one line, before any
# compiler is looked for; and it takes values at the edge of what is allowed.
#
# Each case configures SOURCE_DIR afresh in a folder of its own under WORK_DIR with one
# input set (through an initial-cache script, so that a value may hold any character,
# the list separator included).
#   cmake -D SOURCE_DIR=... -D WORK_DIR=... -D GENERATOR=... -D TOOLCHAIN_FILE=...
#         [-D MAKE_PROGRAM=...] -P bad_inputs.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable SOURCE_DIR WORK_DIR GENERATOR TOOLCHAIN_FILE)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "bad_inputs: ${variable} is not set")
    endif()
endforeach()

set(icons ${CMAKE_CURRENT_LIST_DIR}/icons)
set(case_number 0)
set(failures "")

# Configures with the inputs of an initial-cache script; gives the exit status, the
# standard error and the time taken in milliseconds.
function(configure_with inputs status_out error_out millis_out)
    math(EXPR number "${case_number} + 1")
    set(case_number ${number} PARENT_SCOPE)
    set(folder ${WORK_DIR}/case-${number})
    file(REMOVE_RECURSE ${folder})
    file(MAKE_DIRECTORY ${folder})
    file(WRITE ${folder}/inputs.cmake "${inputs}")
    set(command ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${folder}/build -G ${GENERATOR}
        -C ${folder}/inputs.cmake
        -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}
        -DTOVARN_BUILD_TESTS=OFF
        -DTOVARN_DIST_DIR=${folder}/dist)
    if(MAKE_PROGRAM)
        list(APPEND command -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
    endif()
    string(TIMESTAMP start "%s%f")
    execute_process(COMMAND ${command} RESULT_VARIABLE status
        OUTPUT_VARIABLE output ERROR_VARIABLE error)
    string(TIMESTAMP end "%s%f")
    math(EXPR millis "(${end} - ${start}) / 1000")
    set(${status_out} "${status}" PARENT_SCOPE)
    set(${error_out} "${error}" PARENT_SCOPE)
    set(${millis_out} ${millis} PARENT_SCOPE)
endfunction()

# A line of an initial-cache script that sets <variable> to <value>, whatever it holds.
function(cache_line out variable value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "$" "\\$" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    string(REPLACE "\r" "\\r" value "${value}")
    string(REPLACE "\t" "\\t" value "${value}")
    set(${out} "set(${variable} \"${value}\" CACHE STRING \"\")\n" PARENT_SCOPE)
endfunction()

# One refused input: the variable, its value, and what the line says is wrong. The line
# shows the value as given unless SHOWN gives how it appears (control characters).
set(slowest 0)
set(total 0)
function(refused variable value what)
    # (cmake_parse_arguments would drop an empty SHOWN value.)
    if(ARGC EQUAL 5 AND ARGV3 STREQUAL "SHOWN")
        set(shown "${ARGV4}")
    else()
        set(shown "${value}")
    endif()
    set(expected "${variable} \"${shown}\": ${what}")
    cache_line(inputs ${variable} "${value}")
    configure_with("${inputs}" status error millis)
    set(case_number ${case_number} PARENT_SCOPE)
    if(millis GREATER slowest)
        set(slowest ${millis} PARENT_SCOPE)
    endif()
    math(EXPR total "${total} + ${millis}")
    set(total ${total} PARENT_SCOPE)

    # The line stands alone (CMake indents a message's lines; strip that).
    string(REPLACE ";" "\\;" error "${error}")
    string(REPLACE "\n" ";" lines "${error}")
    set(found FALSE)
    set(errors 0)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^ +" "" line "${line}")
        if(line STREQUAL expected)
            set(found TRUE)
        endif()
        if(line MATCHES "^CMake Error")
            math(EXPR errors "${errors} + 1")
        endif()
    endforeach()
    set(fault "")
    if(status EQUAL 0)
        set(fault "the configure step succeeded")
    elseif(NOT found)
        set(fault "no line reads: ${expected}")
    elseif(NOT errors EQUAL 1)
        set(fault "${errors} errors instead of one")
    elseif(error MATCHES "compiler identification")
        set(fault "the refusal came after the compiler checks")
    endif()
    if(fault)
        string(APPEND failures "\ncase ${case_number}: ${variable}=${value}\n  ${fault}\n  standard error:\n${error}")
        set(failures "${failures}" PARENT_SCOPE)
    endif()
endfunction()

# --- Version ----------------------------------------------------------------------------
refused(TOVARN_VERSION "" "is not 1 to 4 dot-separated decimal numbers")
refused(TOVARN_VERSION "1.2.3.4.5" "is not 1 to 4 dot-separated decimal numbers")
refused(TOVARN_VERSION "1..2" "is not 1 to 4 dot-separated decimal numbers")
refused(TOVARN_VERSION "1.2." "is not 1 to 4 dot-separated decimal numbers")
refused(TOVARN_VERSION "v1.2" "is not 1 to 4 dot-separated decimal numbers")
refused(TOVARN_VERSION "1.-2" "is not 1 to 4 dot-separated decimal numbers")
refused(TOVARN_VERSION "1.2.3-beta" "is not 1 to 4 dot-separated decimal numbers")
refused(TOVARN_VERSION " 1.2" "is not 1 to 4 dot-separated decimal numbers")
refused(TOVARN_VERSION "1.65536" "has a part over 65535")
refused(TOVARN_VERSION "99999999999999999999.1" "has a part over 65535")

# --- Version strings --------------------------------------------------------------------
refused(TOVARN_PRODUCT_NAME "" "is empty")
refused(TOVARN_PRODUCT_NAME "Edytor\tPro" "holds a control character" SHOWN "Edytor<U+0009>Pro")
refused(TOVARN_PRODUCT_NAME "Edytor\nPro" "holds a control character" SHOWN "Edytor<U+000A>Pro")
refused(TOVARN_FILE_DESCRIPTION "Edytor\rPro" "holds a control character" SHOWN "Edytor<U+000D>Pro")
string(ASCII 127 delete)
refused(TOVARN_COMPANY_NAME "Firma${delete}" "holds a control character" SHOWN "Firma<U+007F>")
string(ASCII 194 133 next_line)  # U+0085, a C1 control
refused(TOVARN_COPYRIGHT "(c) 2026${next_line}Firma" "holds a control character")
string(ASCII 255 not_utf8)
refused(TOVARN_COPYRIGHT "(c) ${not_utf8}" "is not UTF-8 text")

# --- Icon -------------------------------------------------------------------------------
refused(TOVARN_ICON "${icons}/missing.png" "is not a file")
refused(TOVARN_ICON "${icons}" "is not a file")
refused(TOVARN_ICON "${icons}/not-an-icon.txt" "is neither a PNG nor an .ico file")
refused(TOVARN_ICON "${icons}/wide.png" "is not square: 2 x 1 pixels")
refused(TOVARN_ICON "${icons}/rgb.png" "is not 8-bit RGBA: bit depth 8, colour type 2")
refused(TOVARN_ICON "${icons}/sixteen-bit.png" "is not 8-bit RGBA: bit depth 16, colour type 6")
refused(TOVARN_ICON "${icons}/interlaced.png" "is interlaced")
refused(TOVARN_ICON "${icons}/short-ihdr.png" "is a truncated PNG: it has no whole IHDR chunk")
refused(TOVARN_ICON "${icons}/no-iend.png" "is a truncated PNG: it has no whole IEND chunk")
refused(TOVARN_ICON "${icons}/no-images.ico" "is an .ico file that holds no image")
refused(TOVARN_ICON "${icons}/short-directory.ico" "is a truncated .ico file: its 2 entries run past the end")
refused(TOVARN_ICON "${icons}/image-past-end.ico" "is a truncated .ico file: image 1 is not within the file")
refused(TOVARN_ICON "${icons}/corrupt-idat.png"
    "is a PNG whose IDAT data does not inflate: invalid distance too far back")
refused(TOVARN_ICON "${icons}/bad-crc.png"
    "is a PNG whose IDAT chunk at byte 33 fails its CRC: it stores 0x7B766FC5, its bytes give 0x8489903A")
refused(TOVARN_ICON "${icons}/junk-image.ico"
    "image 1 of the .ico is not a PNG or a bitmap Windows can read: its header size is 163279401, not 40 (BITMAPINFOHEADER)")
refused(TOVARN_ICON "${icons}/corrupt-png-image.ico"
    "image 2 of the .ico is a PNG whose IDAT data does not inflate: invalid distance too far back")

# --- Main class -------------------------------------------------------------------------
refused(TOVARN_MAIN_CLASS "" "is empty")
refused(TOVARN_MAIN_CLASS "org.example.My Main" "holds a space")
refused(TOVARN_MAIN_CLASS "org/example/Main" "holds a slash; a binary class name separates its packages with dots")
refused(TOVARN_MAIN_CLASS "org..Main" "has an empty segment")
refused(TOVARN_MAIN_CLASS ".org.Main" "has an empty segment")
refused(TOVARN_MAIN_CLASS "org.Main." "has an empty segment")
refused(TOVARN_MAIN_CLASS "org.2d.Main" "has a segment that starts with a digit")
refused(TOVARN_MAIN_CLASS "9Main" "has a segment that starts with a digit")
refused(TOVARN_MAIN_CLASS "org.example.Main-2"
    "is not a binary class name: dot-separated identifiers of ASCII letters, digits, _ and $")
refused(TOVARN_MAIN_CLASS "org\\example\\Main"
    "is not a binary class name: dot-separated identifiers of ASCII letters, digits, _ and $")

# --- Forwarding -------------------------------------------------------------------------
refused(TOVARN_FORWARD_ARGUMENTS "maybe" "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
refused(TOVARN_FORWARD_ARGUMENTS "2" "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
refused(TOVARN_FORWARD_ARGUMENTS "" "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
refused(TOVARN_FORWARD_ARGUMENTS "NOTFOUND" "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")

# --- Runtime options --------------------------------------------------------------------
refused(TOVARN_RUNTIME_OPTIONS "Xmx512m" "does not start with -")
refused(TOVARN_RUNTIME_OPTIONS "-Xmx512m;@options.txt" "does not start with -" SHOWN "@options.txt")
refused(TOVARN_RUNTIME_OPTIONS "-Xmx512m;;-Xss1m" "does not start with -" SHOWN "")
refused(TOVARN_RUNTIME_OPTIONS "-Dtitle=a\nb" "holds a control character" SHOWN "-Dtitle=a<U+000A>b")
refused(TOVARN_RUNTIME_OPTIONS "-cp" "would replace the class path that the launcher passes")
refused(TOVARN_RUNTIME_OPTIONS "-Xmx512m;-classpath" "would replace the class path that the launcher passes" SHOWN "-classpath")
refused(TOVARN_RUNTIME_OPTIONS "--class-path" "would replace the class path that the launcher passes")
refused(TOVARN_RUNTIME_OPTIONS "--class-path=x" "would replace the class path that the launcher passes")
refused(TOVARN_RUNTIME_OPTIONS "-Djava.class.path=x" "would replace the class path that the launcher passes")
refused(TOVARN_RUNTIME_OPTIONS "-jar" "would start a JAR file instead of the main class")
refused(TOVARN_RUNTIME_OPTIONS "-m" "would start a module instead of the main class")
refused(TOVARN_RUNTIME_OPTIONS "--module" "would start a module instead of the main class")
refused(TOVARN_RUNTIME_OPTIONS "--module=app/org.example.Main" "would start a module instead of the main class")

# --- Output name ------------------------------------------------------------------------
refused(TOVARN_OUTPUT_NAME "" "is empty")
foreach(character "\\" "/" ":" "*" "?" "\"" "<" ">" "|")
    refused(TOVARN_OUTPUT_NAME "Edytor${character}Pro"
        "holds ${character}, which Windows does not allow in a file name")
endforeach()
string(ASCII 1 start_of_heading)
refused(TOVARN_OUTPUT_NAME "Edytor${start_of_heading}" "holds a control character" SHOWN "Edytor<U+0001>")
refused(TOVARN_OUTPUT_NAME "Edytor." "ends with a dot or a space, which Windows drops from a file name")
refused(TOVARN_OUTPUT_NAME "Edytor " "ends with a dot or a space, which Windows drops from a file name")
string(REPEAT "e" 252 long_name)
refused(TOVARN_OUTPUT_NAME "${long_name}" "is longer than 251 UTF-16 units: with .exe it would not fit a file name")
foreach(device CON PRN AUX NUL COM1 COM9 LPT1 LPT9 con nul.txt Com3.tar.gz "aux .x" COM¹ lpt³)
    string(REGEX REPLACE "[. ].*$" "" name "${device}")
    string(TOUPPER "${name}" name)
    refused(TOVARN_OUTPUT_NAME "${device}" "is the device name ${name}, which Windows reserves")
endforeach()

message(STATUS "${case_number} refused inputs in ${total} ms; the slowest refusal took ${slowest} ms")

# --- Values at the edge of what is allowed ----------------------------------------------
# One configure with all of them at once: it runs the compiler checks, so it is the slow
# case of this table.
set(inputs "")
foreach(pair
        "TOVARN_VERSION=65535.010.0.0"
        "TOVARN_PRODUCT_NAME=Zażółć \"gęślą\" & jaźń 😀"
        "TOVARN_ICON=${icons}/two-images.ico"
        "TOVARN_MAIN_CLASS=_org.$x.Main9"
        "TOVARN_FORWARD_ARGUMENTS=y"
        "TOVARN_RUNTIME_OPTIONS=-Dtitle=a b;--module-path=m;-mx1g;-jarx"
        "TOVARN_OUTPUT_NAME=COM10 LPT0x CONSOLE .con")
    string(FIND "${pair}" "=" equals)
    string(SUBSTRING "${pair}" 0 ${equals} variable)
    math(EXPR equals "${equals} + 1")
    string(SUBSTRING "${pair}" ${equals} -1 value)
    cache_line(line ${variable} "${value}")
    string(APPEND inputs "${line}")
endforeach()
configure_with("${inputs}" status error millis)
if(NOT status EQUAL 0)
    string(APPEND failures "\nvalues at the edge were refused:\n${error}")
endif()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
