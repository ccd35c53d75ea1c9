# The configure step refuses bad release inputs, each with its one line, before any
# compiler is looked for, and sets every input back to its last accepted value; and it takes
# values at the edge of what is allowed.
#
# Each case configures SOURCE_DIR afresh in a folder of its own under WORK_DIR with one
# input set (through an initial-cache script, so that a value may hold any character,
# the list separator included, or on the -D line where that is the way shown).
#
# The cases come in groups, each a macro group_<name> below; GROUP names the one to run, and
# each group is a test of its own (tests/config/CMakeLists.txt finds them by those lines).
#   cmake -D SOURCE_DIR=... -D WORK_DIR=... -D GENERATOR=... -D TOOLCHAIN_FILE=...
#         -D GROUP=<name> [-D MAKE_PROGRAM=...] -P bad_inputs.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable SOURCE_DIR WORK_DIR GENERATOR TOOLCHAIN_FILE GROUP)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "bad_inputs: ${variable} is not set")
    endif()
endforeach()
set(WORK_DIR ${WORK_DIR}/${GROUP})

set(icons ${CMAKE_CURRENT_LIST_DIR}/icons)
set(case_number 0)
set(failures "")

include(${CMAKE_CURRENT_LIST_DIR}/configure_cases.cmake)
# The table of inputs, for their defaults (TOVARN_DEFAULT_<input>: what a refused input falls
# back to in a new build folder) and for what each needs and cannot go with.
include(${SOURCE_DIR}/cmake/release_inputs.cmake)

# The value of <variable> in the cache of <build>.
function(cached_value out build variable)
    # Read as UTF-8: file(STRINGS) would otherwise end a line at its first byte beyond ASCII.
    file(STRINGS ${build}/CMakeCache.txt line REGEX "^${variable}:[A-Z]+=" ENCODING UTF-8)
    string(REGEX REPLACE "^${variable}:[A-Z]+=" "" line "${line}")
    # The cache writes a value with blanks at an end in single quotes.
    string(REGEX REPLACE "^'(.*)'$" "\\1" line "${line}")
    set(${out} "${line}" PARENT_SCOPE)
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
# shows the value as given unless SHOWN gives how it appears (control characters), and
# ends with the default, which stays. WITH sets a further input beside it (variable,
# value); ON_COMMAND_LINE gives the value on the -D line instead of in the script.
set(slowest 0)
set(total 0)
function(refused variable value what)
    # Read from ARGV<n>, which hold each argument exactly (an empty one, or one with a ;).
    set(shown "${value}")
    set(inputs "")
    set(arguments "")
    set(on_command_line FALSE)
    set(at 3)
    while(at LESS ARGC)
        set(keyword "${ARGV${at}}")
        math(EXPR at "${at} + 1")
        if(keyword STREQUAL "SHOWN")
            set(shown "${ARGV${at}}")
            math(EXPR at "${at} + 1")
        elseif(keyword STREQUAL "WITH")
            math(EXPR next "${at} + 1")
            cache_line(line ${ARGV${at}} "${ARGV${next}}")
            string(APPEND inputs "${line}")
            math(EXPR at "${at} + 2")
        elseif(keyword STREQUAL "ON_COMMAND_LINE")
            set(on_command_line TRUE)
        else()
            message(FATAL_ERROR "bad_inputs: refused() does not take ${keyword}")
        endif()
    endwhile()
    set(expected "${variable} \"${shown}\": ${what}; ${variable} stays \"${TOVARN_DEFAULT_${variable}}\"")
    if(on_command_line)
        list(APPEND arguments "-D${variable}=${value}")
    else()
        cache_line(line ${variable} "${value}")
        string(APPEND inputs "${line}")
    endif()
    configure_with("${inputs}" status error millis ${arguments})
    set(case_number ${case_number} PARENT_SCOPE)
    if(millis GREATER slowest)
        set(slowest ${millis} PARENT_SCOPE)
    endif()
    math(EXPR total "${total} + ${millis}")
    set(total ${total} PARENT_SCOPE)

    check_refusal("${status}" "${error}" "${expected}" fault)
    if(fault)
        string(APPEND failures "\ncase ${case_number}: ${variable}=${value}\n  ${fault}\n  standard error:\n${error}")
        set(failures "${failures}" PARENT_SCOPE)
    endif()
endfunction()

# One configure in a row of them, of the same folder, <folder> (with the build folder
# <build>). <expected>: SUCCEEDS, or the line of the refusal, or BUILDS for a build of the
# folder as it stands (which configures it again first when its cache has changed); then
# variable=value pairs that the cache must hold afterwards; ARGN after -- is the configure's
# own arguments.
function(step expected)
    math(EXPR number "${case_number} + 1")
    set(case_number ${number} PARENT_SCOPE)
    set(checks "")
    set(arguments "")
    set(in_arguments FALSE)
    foreach(item IN LISTS ARGN)
        if(item STREQUAL "--")
            set(in_arguments TRUE)
        elseif(in_arguments)
            list(APPEND arguments "${item}")
        else()
            list(APPEND checks "${item}")
        endif()
    endforeach()
    if(expected STREQUAL "BUILDS")
        execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target help
            RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
        set(arguments "--build ${build}")
    else()
        configure_in(${folder} "" status error millis ${arguments})
    endif()
    set(fault "")
    if(expected MATCHES "^(SUCCEEDS|BUILDS)$")
        if(NOT status EQUAL 0)
            set(fault "the configure step or the build failed")
        endif()
    else()
        check_refusal("${status}" "${error}" "${expected}" fault)
    endif()
    foreach(check IN LISTS checks)
        if(check MATCHES "^settings: (.*)$")
            # A member as the generated settings source initialises it.
            set(member "    ${CMAKE_MATCH_1},\n")
            file(READ ${build}/generated/release_settings.cpp generated)
            string(FIND "${generated}" "${member}" at)
            if(at LESS 0)
                string(APPEND fault "\n  the settings source holds no line ${CMAKE_MATCH_1}:\n${generated}")
            endif()
            continue()
        elseif(check MATCHES "^restart: (.*)$")
            # The restart code as the generated settings source defines it.
            file(READ ${build}/generated/release_settings.cpp generated)
            string(FIND "${generated}" "constexpr Restarts restarts{${CMAKE_MATCH_1}, .clock_ms = run_clock_ms};" at)
            if(at LESS 0)
                string(APPEND fault "\n  the settings source defines no restart code ${CMAKE_MATCH_1}:\n${generated}")
            endif()
            continue()
        elseif(check MATCHES "^unset:(.*)$")
            file(STRINGS ${build}/CMakeCache.txt line REGEX "^${CMAKE_MATCH_1}:")
            if(line)
                string(APPEND fault "\n  the cache holds ${line}, where nothing was set")
            endif()
            continue()
        endif()
        string(REGEX MATCH "^([^=]*)=(.*)$" check "${check}")
        # Copied at once: CMake leaves CMAKE_MATCH_2 undefined after an empty match, and if()
        # would then compare with its name.
        set(checked "${CMAKE_MATCH_1}")
        set(wanted "${CMAKE_MATCH_2}")
        cached_value(value ${build} ${checked})
        if(NOT "${value}" STREQUAL "${wanted}")
            string(APPEND fault "\n  the cache holds ${checked}=${value}, not ${wanted}")
        endif()
    endforeach()
    if(fault)
        string(APPEND failures "\nconfigure ${arguments} after the steps before it:\n  ${fault}\n  standard error:\n${error}")
        set(failures "${failures}" PARENT_SCOPE)
    endif()
endfunction()

# One configure with a group of values that are taken, all at once; each runs the compiler
# checks, so these are the slow cases of this table. Arguments: a name for the group, then
# variable=value pairs (read from ARGV<n>, so that a value may hold a ;).
function(accepted group)
    set(inputs "")
    set(at 1)
    while(at LESS ARGC)
        set(pair "${ARGV${at}}")
        math(EXPR at "${at} + 1")
        string(FIND "${pair}" "=" equals)
        string(SUBSTRING "${pair}" 0 ${equals} variable)
        math(EXPR equals "${equals} + 1")
        string(SUBSTRING "${pair}" ${equals} -1 value)
        cache_line(line ${variable} "${value}")
        string(APPEND inputs "${line}")
    endwhile()
    configure_with("${inputs}" status error millis)
    set(case_number ${case_number} PARENT_SCOPE)
    set(accepted_folder ${WORK_DIR}/case-${case_number} PARENT_SCOPE)
    set(accepted_error "${error}" PARENT_SCOPE)
    if(NOT status EQUAL 0)
        string(APPEND failures "\n${group}: refused:\n${error}")
        set(failures "${failures}" PARENT_SCOPE)
    endif()
endfunction()

# Texts and characters that several groups use.
string(ASCII 127 delete)
string(ASCII 194 133 next_line)  # U+0085, a C1 control
string(ASCII 194 155 control_sequence)  # U+009B, which a terminal may take as the start of a command
string(ASCII 255 not_utf8)
string(ASCII 194 160 no_break_space)
string(ASCII 227 128 128 ideographic_space)
set(not_a_boolean "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
set(neither "is neither zero (the launcher ends with 0) nor runtime (with the runtime's exit code)")
set(zero_code "is 0, the status of a run that ended well, which cannot ask for a restart")

# --- Version ------------------------------------------------------------------------------
macro(group_version)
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
endmacro()

# --- Version strings ----------------------------------------------------------------------
macro(group_version_strings)
    refused(TOVARN_PRODUCT_NAME "" "is empty")
    refused(TOVARN_PRODUCT_NAME "Edytor\tPro" "holds a control character" SHOWN "Edytor<U+0009>Pro")
    refused(TOVARN_PRODUCT_NAME "Edytor\nPro" "holds a control character" SHOWN "Edytor<U+000A>Pro")
    refused(TOVARN_FILE_DESCRIPTION "Edytor\rPro" "holds a control character" SHOWN "Edytor<U+000D>Pro")
    refused(TOVARN_COMPANY_NAME "Firma${delete}" "holds a control character" SHOWN "Firma<U+007F>")
    refused(TOVARN_COPYRIGHT "(c) 2026${next_line}Firma" "holds a control character" SHOWN "(c) 2026<U+0085>Firma")
    refused(TOVARN_PRODUCT_NAME "Edytor${control_sequence}2J" "holds a control character" SHOWN "Edytor<U+009B>2J")
    refused(TOVARN_COPYRIGHT "(c) ${not_utf8}" "is not UTF-8 text")
    refused(TOVARN_VERSION_TEXT "2.4.1\tbeta" "holds a control character" SHOWN "2.4.1<U+0009>beta")
    refused(TOVARN_VERSION_TEXT "2.4.1-${not_utf8}" "is not UTF-8 text")

    # White space at either end is refused however the value is given: in a script or a
    # preset as it is, and on a -D line, where CMake would drop it from the end.
    refused(TOVARN_PRODUCT_NAME "Edytor " "ends with white space")
    refused(TOVARN_PRODUCT_NAME "Edytor " "ends with white space" ON_COMMAND_LINE)
    refused(TOVARN_PRODUCT_NAME "Edytor\t" "ends with white space" SHOWN "Edytor<U+0009>" ON_COMMAND_LINE)
    refused(TOVARN_PRODUCT_NAME " Edytor" "starts with white space")
    refused(TOVARN_PRODUCT_NAME " Edytor" "starts with white space" ON_COMMAND_LINE)
    refused(TOVARN_FILE_DESCRIPTION "Edytor\r" "ends with white space" SHOWN "Edytor<U+000D>" ON_COMMAND_LINE)
    refused(TOVARN_COMPANY_NAME "Firma${no_break_space}" "ends with white space" SHOWN "Firma<U+00A0>")
    refused(TOVARN_COPYRIGHT "${ideographic_space}(c) 2026" "starts with white space" SHOWN "<U+3000>(c) 2026")
    refused(TOVARN_VERSION_TEXT "2.4.1-beta " "ends with white space")
    refused(TOVARN_VERSION "2.4.1 " "ends with white space" ON_COMMAND_LINE)
    refused(TOVARN_FORWARD_ARGUMENTS "ON " "ends with white space" ON_COMMAND_LINE)
    refused(TOVARN_ICON "${icons}/square-48.png " "ends with white space" ON_COMMAND_LINE)
    refused(TOVARN_ICON "${icons}/square-48.png " "ends with white space")
    # A preset or an initial-cache script sets a value in single quotes as it is, but the cache
    # would drop the quotes on the next configure step.
    refused(TOVARN_COPYRIGHT "'Kruk'" "is in single quotes, which the CMake cache drops when it reads the value back")
    # A -D line also drops a pair of single quotes around its value.
    refused(TOVARN_COMPANY_NAME "'Firma'" "is in single quotes, which CMake drops from a -D value" ON_COMMAND_LINE)

    # The version block and each of its nodes store their lengths in 16 bits. With the other
    # strings at their defaults, a copyright of 32,523 UTF-16 units makes the block 65,532
    # bytes and one of 32,524 makes it 65,536; 40,000 units make it 80,488. The input blamed is
    # the one whose texts take most (the product name counts twice when it is the description).
    string(REPEAT "c" 32524 long)
    refused(TOVARN_COPYRIGHT "${long}" "makes the version block 65536 bytes, more than the 65535 that its 16-bit length holds")
    string(REPEAT "😀" 16262 long)  # two units each
    refused(TOVARN_COPYRIGHT "${long}" "makes the version block 65536 bytes, more than the 65535 that its 16-bit length holds")
    string(REPEAT "Żółw." 8000 long)
    refused(TOVARN_COPYRIGHT "${long}" "makes the version block 80488 bytes, more than the 65535 that its 16-bit length holds")
    string(REPEAT "p" 16300 long)
    refused(TOVARN_PRODUCT_NAME "${long}" "makes the version block 65592 bytes, more than the 65535 that its 16-bit length holds")
    string(REPEAT "c" 20000 long)
    string(REPEAT "k" 13000 other)
    refused(TOVARN_COPYRIGHT "${long}" "makes the version block 66524 bytes, more than the 65535 that its 16-bit length holds"
        WITH TOVARN_COMPANY_NAME "${other}")
    string(REPEAT "v" 32500 long)
    refused(TOVARN_VERSION_TEXT "${long}" "makes the version block 130432 bytes, more than the 65535 that its 16-bit length holds")
endmacro()

# --- Icon ---------------------------------------------------------------------------------
macro(group_icon)
    refused(TOVARN_ICON "${icons}/missing.png" "is not a file")
    # CMake would read the path's $< as a generator expression where the tests take the icon.
    refused(TOVARN_ICON "${icons}/$<1:square-48>.png"
        "holds $<, which CMake reads as a generator expression in a path of the build; name a folder without $<")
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
endmacro()

# --- Main class ---------------------------------------------------------------------------
macro(group_main_class)
    refused(TOVARN_MAIN_CLASS "" "is empty")
    refused(TOVARN_MAIN_CLASS "org.example.My Main" "holds a space")
    refused(TOVARN_MAIN_CLASS "org/example/Main" "holds a slash; a binary class name separates its packages with dots")
    refused(TOVARN_MAIN_CLASS "org..Main" "has an empty segment")
    refused(TOVARN_MAIN_CLASS ".org.Main" "has an empty segment")
    refused(TOVARN_MAIN_CLASS "org.Main." "has an empty segment")
    refused(TOVARN_MAIN_CLASS "org.2d.Main" "has a segment that starts with a digit")
    refused(TOVARN_MAIN_CLASS "9Main" "has a segment that starts with a digit")
    set(not_a_class_name "is not a binary class name: dot-separated identifiers of letters, digits, _ and $")
    refused(TOVARN_MAIN_CLASS "org.example.Main-2" "${not_a_class_name}")
    refused(TOVARN_MAIN_CLASS "org\\example\\Main" "${not_a_class_name}")
    refused(TOVARN_MAIN_CLASS "org.example.Main.class"
        "ends with .class: give the class's binary name (org.example.Main), not its file's name")
    refused(TOVARN_MAIN_CLASS "pl.żółw.Main.java"
        "ends with .java: give the class's binary name (org.example.Main), not its file's name")
    # Beyond ASCII, letters, digits and marks; a digit or a mark does not start an identifier,
    # and currency signs (but $), format characters and other white space are no part of one.
    refused(TOVARN_MAIN_CLASS "pl.żółw€.Main" "${not_a_class_name}")
    refused(TOVARN_MAIN_CLASS "pl.٣d.Main" "${not_a_class_name}")  # ARABIC-INDIC DIGIT THREE
    string(ASCII 204 129 combining_acute)
    refused(TOVARN_MAIN_CLASS "pl.${combining_acute}e.Main" "${not_a_class_name}")
    string(ASCII 226 128 143 right_to_left_mark)
    refused(TOVARN_MAIN_CLASS "org.exa${right_to_left_mark}mple.Main" "${not_a_class_name}"
        SHOWN "org.exa<U+200F>mple.Main")
    refused(TOVARN_MAIN_CLASS "org.example.Main${no_break_space}" "${not_a_class_name}" SHOWN "org.example.Main<U+00A0>")
    refused(TOVARN_MAIN_CLASS "org.example.Main\t" "holds a control character" SHOWN "org.example.Main<U+0009>")
endmacro()

# --- Forwarding ---------------------------------------------------------------------------
macro(group_forwarding)
    refused(TOVARN_FORWARD_ARGUMENTS "maybe" "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
    refused(TOVARN_FORWARD_ARGUMENTS "2" "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
    refused(TOVARN_FORWARD_ARGUMENTS "" "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
    refused(TOVARN_FORWARD_ARGUMENTS "NOTFOUND" "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
endmacro()

# --- The console launcher, the exit status, the restart code ------------------------------
macro(group_console_exit_restart)
    refused(TOVARN_CONSOLE "maybe" "${not_a_boolean}")
    refused(TOVARN_CONSOLE "" "${not_a_boolean}")
    refused(TOVARN_CONSOLE "ON " "ends with white space" ON_COMMAND_LINE)
    foreach(status "" "Runtime" "ZERO" "child" "0" "runtime;zero")
        refused(TOVARN_EXIT_STATUS "${status}" "${neither}")
    endforeach()
    refused(TOVARN_EXIT_STATUS "runtime " "ends with white space")
    refused(TOVARN_EXIT_STATUS "runtime " "ends with white space" ON_COMMAND_LINE)
    foreach(code "0" "0x0" "0X00000000")
        refused(TOVARN_RESTART_EXIT_CODE "${code}" "${zero_code}")
    endforeach()
    set(too_wide "is wider than an exit code's 32 bits (at most 4294967295, 0xFFFFFFFF)")
    foreach(code "4294967296" "99999999999" "123456789012345678901234567890" "0x100000000" "0x0FFFFFFFFF")
        refused(TOVARN_RESTART_EXIT_CODE "${code}" "${too_wide}")
    endforeach()
    set(not_a_code "is not an exit code: a decimal number without leading zeros, or 0x and hexadecimal digits")
    foreach(code "-1" "+1" "075" "1.5" "1e3" "0x" "0xG1" "x75" "seven" "7 5")
        refused(TOVARN_RESTART_EXIT_CODE "${code}" "${not_a_code}")
    endforeach()
    refused(TOVARN_RESTART_EXIT_CODE " 75" "starts with white space")
    refused(TOVARN_RESTART_EXIT_CODE "75 " "ends with white space" ON_COMMAND_LINE)
endmacro()

# --- Short paths --------------------------------------------------------------------------
macro(group_short_paths)
    refused(TOVARN_SHORT_PATHS "short" "${not_a_boolean}")
    refused(TOVARN_SHORT_PATHS "" "${not_a_boolean}")
    refused(TOVARN_SHORT_PATHS "ON " "ends with white space" ON_COMMAND_LINE)
endmacro()

# --- The message boxes and the log's limit ------------------------------------------------
macro(group_boxes_and_log)
    refused(TOVARN_FAILURE_DIALOG "sometimes" "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
    refused(TOVARN_FAILURE_DIALOG "" "is not a boolean: ON/OFF, TRUE/FALSE, YES/NO, Y/N or 1/0")
    # One line of text each: a line break would end the generated source's line.
    refused(TOVARN_FAILURE_TEXT "Zainstaluj ponownie.\nPomoc: example.org" "holds a control character"
        SHOWN "Zainstaluj ponownie.<U+000A>Pomoc: example.org")
    refused(TOVARN_FAILURE_TEXT "Pomoc: example.org " "ends with white space")
    # A long text on the -D line: the configure step reads its own command line again, whatever
    # the length of a value there (40,000 characters, 72,000 bytes of UTF-8).
    string(REPEAT "Żółw " 8000 long_text)
    refused(TOVARN_FAILURE_TEXT "${long_text}" "ends with white space" ON_COMMAND_LINE)
    refused(TOVARN_RUNTIME_MISSING_TEXT "${ideographic_space}Brak Javy" "starts with white space" SHOWN "<U+3000>Brak Javy")
    refused(TOVARN_RUNTIME_MISSING_TEXT "Brak ${not_utf8}Javy" "is not UTF-8 text")
    set(not_a_size "is not a size: a whole number and B, KiB, MiB, GiB, TiB, kB, MB or GB, such as 10 MiB")
    foreach(size "10" "MiB" "10 mib" "10 KB" "1.5 MiB" "-1 MiB" "10  MiB" "0x10 MiB" "10 TB" "")
        refused(TOVARN_RUNTIME_LOG_LIMIT "${size}" "${not_a_size}")
    endforeach()
    refused(TOVARN_RUNTIME_LOG_LIMIT "10 MiB " "ends with white space" ON_COMMAND_LINE)
    refused(TOVARN_RUNTIME_LOG_LIMIT "0 B" "is 0: the log would be set aside at every start")
    refused(TOVARN_RUNTIME_LOG_LIMIT "000 GiB" "is 0: the log would be set aside at every start")
    refused(TOVARN_RUNTIME_LOG_LIMIT "1025 GiB" "is more than 1 TiB")
    refused(TOVARN_RUNTIME_LOG_LIMIT "10 TiB" "is more than 1 TiB")
    refused(TOVARN_RUNTIME_LOG_LIMIT "1099511627777 B" "is more than 1 TiB")
    refused(TOVARN_RUNTIME_LOG_LIMIT "99999999999999999999 kB" "is more than 1 TiB")
    # An input that has an effect only with another is refused without it.
    refused(TOVARN_FAILURE_TEXT "Call support" "has no effect without TOVARN_FAILURE_DIALOG=ON")
    refused(TOVARN_FAILURE_TEXT "Call support" "has no effect without TOVARN_FAILURE_DIALOG=ON"
        WITH TOVARN_FAILURE_DIALOG no)
    refused(TOVARN_RUNTIME_LOG_LIMIT "20 MiB" "has no effect without TOVARN_RUNTIME_LOG")
    refused(TOVARN_RUNTIME_LOG_LIMIT "2 TiB" "is more than 1 TiB" WITH TOVARN_RUNTIME_LOG "{app}\\zolw.log")
    # The console launcher's own output streams are the runtime's: it keeps no log of them.
    refused(TOVARN_RUNTIME_LOG "{app}\\zolw.log"
        "is for the windowed launcher: the console launcher (TOVARN_CONSOLE) hands its own output streams to the runtime"
        WITH TOVARN_CONSOLE ON)
endmacro()

# --- Runtime options ----------------------------------------------------------------------
macro(group_runtime_options)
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
    refused(TOVARN_RUNTIME_OPTIONS "--source" "would run a source file instead of the main class")
    refused(TOVARN_RUNTIME_OPTIONS "--source=21" "would run a source file instead of the main class")
    foreach(option -version --version -help --help -h -? -X --dry-run --list-modules --validate-modules
            --help-extra -d --describe-module --describe-module=java.base)
        refused(TOVARN_RUNTIME_OPTIONS "-Xmx512m;${option}"
            "makes the runtime print and exit instead of starting the main class" SHOWN "${option}")
    endforeach()
    refused(TOVARN_RUNTIME_OPTIONS "-" "is a lone -, not an option")
    refused(TOVARN_RUNTIME_OPTIONS "-Xmx512m " "ends with white space")
    refused(TOVARN_RUNTIME_OPTIONS "-Xmx512m;-Xss1m " "ends with white space" SHOWN "-Xss1m ")
    refused(TOVARN_RUNTIME_OPTIONS "-Xss1m " "ends with white space" ON_COMMAND_LINE)

    # A ; inside an element: CMake reads \; as a ; that does not separate, and drops the \,
    # so an option that ends with \ would take the next one in.
    refused(TOVARN_RUNTIME_OPTIONS "-Duser.dir=C:\\Program Files\\Żółw\\;-XX:+UseG1GC"
        "holds a ; because of the \\ before it, which makes CMake keep two options as one; end no option but the last with \\ (write C:\\Dir, not C:\\Dir\\)")
    refused(TOVARN_RUNTIME_OPTIONS "-Xmx512m;-Dapp.title=[Beta;-Xss1m"
        "holds a ; after a [ that is still open there, and CMake splits a list only outside [ ]; close the [ before the ; or put the option last"
        SHOWN "-Dapp.title=[Beta;-Xss1m")

    # The options that take their value as the next element: only there may an element not
    # start with -, and the value must be there.
    foreach(option --add-opens --add-exports --add-reads --add-modules --patch-module --limit-modules
            --enable-native-access --module-path -p --upgrade-module-path)
        refused(TOVARN_RUNTIME_OPTIONS "-Xmx512m;${option}"
            "needs its value in the next element, and is the last" SHOWN "${option}")
    endforeach()
    refused(TOVARN_RUNTIME_OPTIONS "--add-modules;-Xmx512m"
        "needs its value in the next element, which is the option -Xmx512m" SHOWN "--add-modules")
    refused(TOVARN_RUNTIME_OPTIONS "--add-modules;;-Xmx512m"
        "needs its value in the next element, which is empty" SHOWN "--add-modules")
    refused(TOVARN_RUNTIME_OPTIONS "--module-path;@paths.txt"
        "would be read as an argument file, not as the value of --module-path" SHOWN "@paths.txt")
    refused(TOVARN_RUNTIME_OPTIONS "--add-modules;java.sql;java.desktop" "does not start with -" SHOWN "java.desktop")
    refused(TOVARN_RUNTIME_OPTIONS "--add-modules=java.sql;java.desktop" "does not start with -" SHOWN "java.desktop")
    refused(TOVARN_RUNTIME_OPTIONS "-Xmx512m;java.sql" "does not start with -" SHOWN "java.sql")
endmacro()

# --- Output name --------------------------------------------------------------------------
macro(group_output_name)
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
    refused(TOVARN_OUTPUT_NAME " Edytor" "starts with white space")
    foreach(name Zolw.exe Zolw.EXE Zolw.Exe)
        string(REGEX MATCH "\\.[^.]*$" extension "${name}")
        refused(TOVARN_OUTPUT_NAME "${name}" "ends with ${extension}: leave the extension out, the build adds .exe")
    endforeach()
    # The bidirectional controls, which reorder how the name displays (Zolw<U+202E>txt.exe
    # shows as Zolwexe.txt), in the name and in the refusal line alike.
    foreach(control "216;156;061C" "226;128;142;200E" "226;128;143;200F" "226;128;170;202A"
            "226;128;171;202B" "226;128;172;202C" "226;128;173;202D" "226;128;174;202E"
            "226;129;166;2066" "226;129;167;2067" "226;129;168;2068" "226;129;169;2069")
        list(POP_BACK control code)
        string(ASCII ${control} character)
        refused(TOVARN_OUTPUT_NAME "Zolw${character}txt"
            "holds the bidirectional control U+${code}, which changes the order in which the name displays"
            SHOWN "Zolw<U+${code}>txt")
    endforeach()
    # Windows allows a $, but the build would not build the folder again (so CONIN$ and
    # CONOUT$, device names, are refused for it too).
    foreach(name "Zolw$x" "$(touch x)" "CONIN$" "conout$.x")
        refused(TOVARN_OUTPUT_NAME "${name}"
            "holds $, which the build writes unescaped into its build.ninja, so that ninja would refuse the folder from its next configure on")
    endforeach()
    foreach(device CON PRN AUX NUL COM0 COM1 COM9 LPT0 LPT1 LPT9 con nul.txt Com3.tar.gz "aux .x" COM¹ lpt³)
        string(REGEX REPLACE "[. ].*$" "" name "${device}")
        string(TOUPPER "${name}" name)
        refused(TOVARN_OUTPUT_NAME "${device}" "is the device name ${name}, which Windows reserves")
    endforeach()
endmacro()

# --- Product address ----------------------------------------------------------------------
macro(group_product_address)
    refused(TOVARN_PRODUCT_URL "http://example.com/zolw" "does not start with https://")
    refused(TOVARN_PRODUCT_URL "example.com" "does not start with https://")
    refused(TOVARN_PRODUCT_URL "https://example.com/a b" "holds a space")
    refused(TOVARN_PRODUCT_URL "https://example.com/\"x\"" "holds a quotation mark")
    refused(TOVARN_PRODUCT_URL "https://example.com/it's" "holds a quotation mark")
    refused(TOVARN_PRODUCT_URL "https://example.com/żółw" "holds a character outside ASCII; write it percent-encoded")
    foreach(character "<" ">" "\\" "^" "`" "{" "|" "}")
        refused(TOVARN_PRODUCT_URL "https://example.com/a${character}b"
            "holds ${character}, which a URL holds only percent-encoded")
    endforeach()
    refused(TOVARN_PRODUCT_URL "https://example.com/100%" "holds a % that two hexadecimal digits do not follow")
    refused(TOVARN_PRODUCT_URL "https://example.com/%zz" "holds a % that two hexadecimal digits do not follow")
    set(no_host "does not name a host after https:// (letters, digits, dots and hyphens)")
    refused(TOVARN_PRODUCT_URL "https://" "${no_host}")
    refused(TOVARN_PRODUCT_URL "https:///zolw" "${no_host}")
    refused(TOVARN_PRODUCT_URL "https://user@example.com" "${no_host}")
    refused(TOVARN_PRODUCT_URL "https://-example.com" "${no_host}")
    refused(TOVARN_PRODUCT_URL "https://example.com\t/zolw" "holds a control character" SHOWN "https://example.com<U+0009>/zolw")
    refused(TOVARN_PRODUCT_URL "https://example.com/ " "ends with white space")
endmacro()

# --- The package --------------------------------------------------------------------------
# The folders of a package, in <folder>: a runtime with the windowed launcher's program, an
# empty folder, and a folder of archives. package_fixture is the three inputs that a package
# needs, as WITH arguments.
function(make_package_fixture folder)
    file(MAKE_DIRECTORY ${folder}/runtime/bin ${folder}/lib ${folder}/empty)
    file(WRITE ${folder}/runtime/bin/javaw.exe "")
    file(WRITE ${folder}/lib/app.jar "")
endfunction()
set(upgrade_code 6B1E4F1A-3C8D-4C51-9D3E-2F6A1B7C8D90)
set(upgrade_code_how "make one once (uuidgen, or python3 -c \"print(__import__('uuid').uuid4())\") and keep it for the product's whole life")

macro(group_package)
    set(fixture ${WORK_DIR}/fixture)
    make_package_fixture(${fixture})
    set(package WITH TOVARN_PACKAGE_RUNTIME ${fixture}/runtime WITH TOVARN_PACKAGE_LIB ${fixture}/lib
        WITH TOVARN_UPGRADE_CODE ${upgrade_code})
    # A package needs all three of its folders and its upgrade code: the line names the one
    # that is missing.
    refused(TOVARN_PACKAGE_LIB "${fixture}/lib" "has no effect without TOVARN_UPGRADE_CODE"
        WITH TOVARN_PACKAGE_RUNTIME ${fixture}/runtime)
    refused(TOVARN_PACKAGE_RUNTIME "${fixture}/runtime" "has no effect without TOVARN_PACKAGE_LIB"
        WITH TOVARN_UPGRADE_CODE ${upgrade_code})
    refused(TOVARN_UPGRADE_CODE "${upgrade_code}" "has no effect without TOVARN_PACKAGE_RUNTIME"
        WITH TOVARN_PACKAGE_LIB ${fixture}/lib)
    refused(TOVARN_PACKAGE_RUNTIME "${fixture}/missing" "is not a folder")
    refused(TOVARN_PACKAGE_RUNTIME "${fixture}/runtime/bin/javaw.exe" "is not a folder")
    refused(TOVARN_PACKAGE_RUNTIME "${fixture}/empty" "holds no bin/javaw.exe, which the launcher starts")
    refused(TOVARN_PACKAGE_RUNTIME "${fixture}/runtime" "holds no bin/java.exe, which the launcher starts"
        WITH TOVARN_CONSOLE ON)
    refused(TOVARN_PACKAGE_LIB "${fixture}/a;b" "holds a ;, which CMake reads as a list separator")
    refused(TOVARN_PACKAGE_LIB "${fixture}/lib " "ends with white space")
    set(not_a_guid "is not a GUID (such as 3F2504E0-4F89-11D3-9A0C-0305E82C3301); ${upgrade_code_how}")
    foreach(code "6B1E4F1A-3C8D-4C51-9D3E-2F6A1B7C8D9" "{6B1E4F1A-3C8D-4C51-9D3E-2F6A1B7C8D90"
            "6B1E4F1A3C8D4C519D3E2F6A1B7C8D90" "6B1E4F1A-3C8D-4C51-9D3E-2F6A1B7C8D9G")
        refused(TOVARN_UPGRADE_CODE "${code}" "${not_a_guid}")
    endforeach()
    refused(TOVARN_UPGRADE_CODE "{00000000-0000-0000-0000-000000000000}"
        "is the null GUID, which names no product; ${upgrade_code_how}")
    refused(TOVARN_UPGRADE_CODE " ${upgrade_code}" "starts with white space")
    # Versions that Windows Installer cannot order, in a build that makes a package.
    refused(TOVARN_VERSION "2.256.1" "has a first or second field over 255, which a Windows Installer package cannot order"
        ${package})
    refused(TOVARN_VERSION "256" "has a first or second field over 255, which a Windows Installer package cannot order"
        ${package})
    refused(TOVARN_VERSION "2.4.1.7"
        "has a fourth field other than 0, which Windows Installer ignores: two releases that differ only there would never upgrade one another"
        ${package})
    refused(TOVARN_PACKAGE_SCOPE "all" "is none of machine (Program Files), user (the user's AppData\\Local\\Programs) and both")
    refused(TOVARN_PACKAGE_SCOPE "Machine" "is none of machine (Program Files), user (the user's AppData\\Local\\Programs) and both")
    # The install folder's name by the rules of the launcher's file name, and the length of a
    # folder's name; the product name's when it is not given.
    refused(TOVARN_INSTALL_FOLDER "Zolw: Edytor" "holds :, which Windows does not allow in a file name")
    refused(TOVARN_INSTALL_FOLDER "Zolw." "ends with a dot or a space, which Windows drops from a file name")
    refused(TOVARN_INSTALL_FOLDER "aux.zolw" "is the device name AUX, which Windows reserves")
    refused(TOVARN_INSTALL_FOLDER "conout$" "is the device name CONOUT$, which Windows reserves")
    string(ASCII 226 128 174 right_to_left_override)
    refused(TOVARN_INSTALL_FOLDER "Zolw${right_to_left_override}txt"
        "holds the bidirectional control U+202E, which changes the order in which the name displays"
        SHOWN "Zolw<U+202E>txt")
    string(REPEAT "ż" 256 long_name)
    refused(TOVARN_INSTALL_FOLDER "${long_name}" "is longer than the 255 UTF-16 units of a folder name")
    refused(TOVARN_INSTALL_FOLDER "" "is empty, and the product name \"Zolw <1>\" holds <, which Windows does not allow in a file name: set a folder name"
        WITH TOVARN_PRODUCT_NAME "Zolw <1>" ${package})
    refused(TOVARN_DESKTOP_SHORTCUT "desktop" "${not_a_boolean}")
    # File types.
    set(no_extension "has no extension of one dot and ASCII letters, digits, _ or - before its =")
    refused(TOVARN_FILE_TYPES "zolw=Dokument" "${no_extension}")
    refused(TOVARN_FILE_TYPES ".tar.gz=Archiwum" "${no_extension}")
    refused(TOVARN_FILE_TYPES ".żółw=Dokument" "${no_extension}")
    refused(TOVARN_FILE_TYPES ".zolw" "is not .<extension>=<description>")
    refused(TOVARN_FILE_TYPES ".zolw=Dokument;;.zolt=Szablon" "is not .<extension>=<description>" SHOWN "")
    refused(TOVARN_FILE_TYPES ".zolw=" "has no description after its =")
    refused(TOVARN_FILE_TYPES ".zolw= Dokument" "has white space at an end of its description")
    refused(TOVARN_FILE_TYPES ".EXE=Program" "would open every .exe file with the launcher, a type that Windows runs as a program")
    refused(TOVARN_FILE_TYPES ".zolw=Pierwszy;.ZOLW=Drugi" "registers .zolw a second time" SHOWN ".ZOLW=Drugi")
    refused(TOVARN_FILE_TYPES ".zolw=Dokument\tŻółwia" "holds a control character" SHOWN ".zolw=Dokument<U+0009>Żółwia")
    # The help address, by the rules of the product's.
    refused(TOVARN_HELP_URL "http://example.com/pomoc" "does not start with https://")
    refused(TOVARN_HELP_URL "https://example.com/żółw" "holds a character outside ASCII; write it percent-encoded")
    refused(TOVARN_HELP_URL "https://example.com/a{b" "holds {, which a URL holds only percent-encoded")
    refused(TOVARN_HELP_URL "https://example.com/pomoc " "ends with white space")
endmacro()

macro(group_package_changes)
    # A refusal that a change of another input causes names the input changed, and the folder
    # builds as before.
    set(folder ${WORK_DIR}/changes)
    file(REMOVE_RECURSE ${folder})
    set(build ${folder}/build)
    make_package_fixture(${folder})
    set(runtime ${folder}/runtime)
    set(package_defines -DTOVARN_PACKAGE_RUNTIME=${runtime} -DTOVARN_PACKAGE_LIB=${folder}/lib
        -DTOVARN_UPGRADE_CODE=${upgrade_code})
    set(no_package TOVARN_PACKAGE_RUNTIME= TOVARN_PACKAGE_LIB= TOVARN_UPGRADE_CODE=)
    # A version that a package cannot order, accepted without one; then the package.
    step(SUCCEEDS TOVARN_VERSION=2.256.1 -- -DTOVARN_VERSION=2.256.1)
    step("TOVARN_PACKAGE_RUNTIME \"${runtime}\": cannot go with TOVARN_VERSION \"2.256.1\", which has a first or second field over 255, which a Windows Installer package cannot order; TOVARN_PACKAGE_RUNTIME stays \"\""
        TOVARN_VERSION=2.256.1 ${no_package} -- ${package_defines})
    step(BUILDS TOVARN_VERSION=2.256.1 ${no_package})
    step(SUCCEEDS TOVARN_VERSION=2.4.1 TOVARN_UPGRADE_CODE=${upgrade_code} -- -DTOVARN_VERSION=2.4.1 ${package_defines})
    # The console launcher, whose program the runtime lacks.
    step("TOVARN_CONSOLE \"ON\": cannot go with TOVARN_PACKAGE_RUNTIME \"${runtime}\", which holds no bin/java.exe, which the launcher starts; TOVARN_CONSOLE stays \"OFF\""
        TOVARN_CONSOLE=OFF TOVARN_PACKAGE_RUNTIME=${runtime} -- -DTOVARN_CONSOLE=ON)
    step(BUILDS TOVARN_CONSOLE=OFF)
    # A product name that cannot name the install folder, which is the product name's.
    step(SUCCEEDS TOVARN_PRODUCT_NAME=Zolw -- -DTOVARN_PRODUCT_NAME=Zolw)
    step("TOVARN_PRODUCT_NAME \"Zolw?\": cannot go with TOVARN_INSTALL_FOLDER \"\", which is empty, and the product name \"Zolw?\" holds ?, which Windows does not allow in a file name: set a folder name; TOVARN_PRODUCT_NAME stays \"Zolw\""
        TOVARN_PRODUCT_NAME=Zolw -- "-DTOVARN_PRODUCT_NAME=Zolw?")
    step(SUCCEEDS TOVARN_PRODUCT_NAME=Zolw? TOVARN_INSTALL_FOLDER=Zolw
        -- "-DTOVARN_PRODUCT_NAME=Zolw?" -DTOVARN_INSTALL_FOLDER=Zolw)
    step("TOVARN_INSTALL_FOLDER \"\": is empty, and the product name \"Zolw?\" holds ?, which Windows does not allow in a file name: set a folder name; TOVARN_INSTALL_FOLDER stays \"Zolw\""
        TOVARN_INSTALL_FOLDER=Zolw -- -DTOVARN_INSTALL_FOLDER=)
    step(BUILDS TOVARN_INSTALL_FOLDER=Zolw)
    # The package goes when its inputs go, all at once.
    step(SUCCEEDS ${no_package} TOVARN_INSTALL_FOLDER=
        -- -DTOVARN_PACKAGE_RUNTIME= -DTOVARN_PACKAGE_LIB= -DTOVARN_UPGRADE_CODE= -DTOVARN_INSTALL_FOLDER=)
endmacro()

# --- What stays after a refusal -----------------------------------------------------------
macro(group_kept)
    # A refused value is not kept: the build folder keeps the value that its last configure
    # accepted (the default before any), the line says which, and a configure with nothing
    # set goes on with it. Each step is a configure of the same folder, the values on the -D
    # line, as make and a shell give them.
    set(folder ${WORK_DIR}/kept)
    file(REMOVE_RECURSE ${folder})
    set(build ${folder}/build)

    # The first configure: a refused value leaves the default, and the next configure runs.
    step("TOVARN_VERSION \"1.0.0-beta\": is not 1 to 4 dot-separated decimal numbers; TOVARN_VERSION stays \"0.1.0\""
        TOVARN_VERSION=0.1.0 -- -DTOVARN_VERSION=1.0.0-beta)
    step(SUCCEEDS TOVARN_VERSION=0.1.0)
    # Accepted values, then a refused one of each: the accepted ones stay.
    step(SUCCEEDS TOVARN_VERSION=2.4.1 TOVARN_RUNTIME_OPTIONS=-Xmx512m TOVARN_PRODUCT_NAME=Edytor
        -- -DTOVARN_VERSION=2.4.1 -DTOVARN_RUNTIME_OPTIONS=-Xmx512m -DTOVARN_PRODUCT_NAME=Edytor)
    step("TOVARN_VERSION \"1.0.0-beta\": is not 1 to 4 dot-separated decimal numbers; TOVARN_VERSION stays \"2.4.1\""
        TOVARN_VERSION=2.4.1 -- -DTOVARN_VERSION=1.0.0-beta)
    step(SUCCEEDS TOVARN_VERSION=2.4.1)
    step("TOVARN_RUNTIME_OPTIONS \"-jar\": would start a JAR file instead of the main class; TOVARN_RUNTIME_OPTIONS stays \"-Xmx512m\""
        TOVARN_RUNTIME_OPTIONS=-Xmx512m -- -DTOVARN_RUNTIME_OPTIONS=-jar)
    # CMake had already dropped the blank here, and the value left is the accepted one.
    step("TOVARN_PRODUCT_NAME \"Edytor \": ends with white space; TOVARN_PRODUCT_NAME stays \"Edytor\""
        TOVARN_PRODUCT_NAME=Edytor -- "-DTOVARN_PRODUCT_NAME=Edytor ")
    step(SUCCEEDS TOVARN_VERSION=2.4.1 TOVARN_RUNTIME_OPTIONS=-Xmx512m TOVARN_PRODUCT_NAME=Edytor)
    # A version block made too long by a new value refuses that value, not the longer text
    # that the block held before (the block is 32 bytes shorter than in the table above: the
    # product name and the description are Edytor here).
    string(REPEAT "c" 20000 long)
    string(REPEAT "k" 13000 other)
    step(SUCCEEDS "TOVARN_COPYRIGHT=${long}" -- "-DTOVARN_COPYRIGHT=${long}")
    step("TOVARN_COMPANY_NAME \"${other}\": makes the version block 66492 bytes, more than the 65535 that its 16-bit length holds; TOVARN_COMPANY_NAME stays \"\""
        "TOVARN_COPYRIGHT=${long}" TOVARN_COMPANY_NAME= -- "-DTOVARN_COMPANY_NAME=${other}")
    step(SUCCEEDS -- -UTOVARN_COPYRIGHT)
    # An accepted value that is refused now, here the name of an icon file that has gone since,
    # stays: it is refused until it is mended, not replaced by the default.
    file(COPY_FILE ${icons}/square-48.png ${folder}/art.png)
    step(SUCCEEDS TOVARN_ICON=${folder}/art.png -- -DTOVARN_ICON=${folder}/art.png)
    file(REMOVE ${folder}/art.png)
    step("TOVARN_ICON \"${folder}/art.png\": is not a file; TOVARN_ICON stays \"${folder}/art.png\""
        TOVARN_ICON=${folder}/art.png)
    step(SUCCEEDS TOVARN_OUTPUT_NAME=TovarnLauncher TOVARN_VERSION=2.4.1 -- -UTOVARN_ICON)
endmacro()

# --- Defaults that follow the form --------------------------------------------------------
macro(group_forms)
    # The arguments passed on and the exit status follow the launcher's form (TOVARN_CONSOLE)
    # while they are not set, in the cache as in the settings; a value set stays whatever the
    # form, even one equal to a default, until -U takes it away; and a refused value of one
    # that was not set leaves it unset.
    set(folder ${WORK_DIR}/forms)
    file(REMOVE_RECURSE ${folder})
    set(build ${folder}/build)
    set(windowed_forwarding "settings: .forwarded_arguments = nullptr")
    set(console_forwarding "settings: .forwarded_arguments = launcher_arguments")
    set(zero "settings: .exit_status = ExitStatus::Zero")
    set(runtime "settings: .exit_status = ExitStatus::Runtime")
    step(SUCCEEDS unset:TOVARN_FORWARD_ARGUMENTS unset:TOVARN_EXIT_STATUS ${windowed_forwarding} ${zero}
        "settings: .program_file_name = windowed_program_file_name" "settings: .console_control = nullptr"
        "settings: .restarts = nullptr")
    step(SUCCEEDS TOVARN_CONSOLE=ON unset:TOVARN_FORWARD_ARGUMENTS unset:TOVARN_EXIT_STATUS ${console_forwarding}
        ${runtime} "settings: .program_file_name = console_program_file_name"
        "settings: .runtime_stdout = StreamChoice::Inherit" "settings: .runtime_stderr = StreamChoice::Inherit"
        "settings: .console_control = &shared_console_control"
        -- -DTOVARN_CONSOLE=ON)
    step(SUCCEEDS TOVARN_CONSOLE=OFF ${windowed_forwarding} ${zero} "settings: .runtime_stdout = StreamChoice::Null"
        -- -DTOVARN_CONSOLE=OFF)
    step(SUCCEEDS TOVARN_FORWARD_ARGUMENTS=OFF ${windowed_forwarding} ${runtime}
        -- -DTOVARN_FORWARD_ARGUMENTS=OFF -DTOVARN_CONSOLE=ON)
    step("TOVARN_EXIT_STATUS \"maybe\": ${neither}; TOVARN_EXIT_STATUS stays \"runtime\""
        unset:TOVARN_EXIT_STATUS -- -DTOVARN_EXIT_STATUS=maybe)
    step(SUCCEEDS TOVARN_FORWARD_ARGUMENTS=OFF unset:TOVARN_EXIT_STATUS ${windowed_forwarding} ${runtime})
    step(SUCCEEDS TOVARN_EXIT_STATUS=zero ${zero} -- -DTOVARN_EXIT_STATUS=zero)
    step("TOVARN_EXIT_STATUS \"Zero\": ${neither}; TOVARN_EXIT_STATUS stays \"zero\""
        TOVARN_EXIT_STATUS=zero -- -DTOVARN_EXIT_STATUS=Zero)
    step(SUCCEEDS TOVARN_EXIT_STATUS=zero ${zero} -- -DTOVARN_CONSOLE=OFF)
    step(SUCCEEDS unset:TOVARN_FORWARD_ARGUMENTS unset:TOVARN_EXIT_STATUS ${console_forwarding} ${runtime}
        -- -DTOVARN_CONSOLE=ON -UTOVARN_FORWARD_ARGUMENTS -UTOVARN_EXIT_STATUS)
    # The restart code, in either form, as its 32-bit value.
    set(restarts "settings: .restarts = &restarts")
    step(SUCCEEDS ${restarts} "restart: .exit_code = 4294967295u" -- -DTOVARN_RESTART_EXIT_CODE=0xFFFFFFFF)
    step(SUCCEEDS ${restarts} "restart: .exit_code = 1u" -- -DTOVARN_RESTART_EXIT_CODE=0x000000001)
    step(SUCCEEDS ${restarts} "restart: .exit_code = 4294967295u" -- -DTOVARN_RESTART_EXIT_CODE=4294967295)
    step("TOVARN_RESTART_EXIT_CODE \"0\": ${zero_code}; TOVARN_RESTART_EXIT_CODE stays \"4294967295\""
        TOVARN_RESTART_EXIT_CODE=4294967295 -- -DTOVARN_RESTART_EXIT_CODE=0)
endmacro()

# --- Inputs that need another, or cannot go with it --------------------------------------
# The steps of one pair of the table, in the folder of the group: <input> with <value> needs
# (NEEDS) <other> to hold <held>, or cannot go (CONFLICTS) with <other> holding <held>,
# <why>. Each refused configure also gives TOVARN_VERSION a value of its own, which must not
# stay either. What the input needs besides <other>, and what that needs in turn, comes with
# it in each step that gives it (<context>: a list of <input>=<value>); for a NEEDS pair,
# <without> is the part of it that does not come through <other>, which the first step gives,
# so that <other> is all that the input lacks there.
function(pair_steps kind input value other held why context without)
    set(input_default "${TOVARN_DEFAULT_${input}}")
    set(other_default "${TOVARN_DEFAULT_${other}}")
    set(version TOVARN_VERSION=${TOVARN_DEFAULT_TOVARN_VERSION})
    # The context as -D arguments, and at its defaults as the cache holds them and as -D
    # arguments; each input of it with its value, given_<input>.
    foreach(part context without)
        set(${part}_defines "")
        set(${part}_defaults "")
        set(${part}_reset "")
        foreach(pair IN LISTS ${part})
            string(REGEX MATCH "^([^=]*)=(.*)$" pair "${pair}")
            set(given_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
            list(APPEND ${part}_defines "-D${pair}")
            list(APPEND ${part}_defaults "${CMAKE_MATCH_1}=${TOVARN_DEFAULT_${CMAKE_MATCH_1}}")
            list(APPEND ${part}_reset "-D${CMAKE_MATCH_1}=${TOVARN_DEFAULT_${CMAKE_MATCH_1}}")
        endforeach()
    endforeach()
    if(kind STREQUAL "NEEDS")
        # Alone, the input is refused, and nothing of that configure stays.
        step("${input} \"${value}\": has no effect without ${why}; ${input} stays \"${input_default}\""
            "${input}=${input_default}" "${other}=${other_default}" ${version} ${without_defaults}
            -- "-D${input}=${value}" ${without_defines} -DTOVARN_VERSION=9.9.9)
        step(BUILDS "${input}=${input_default}" ${version} ${without_defaults})
        step(SUCCEEDS "${input}=${value}" "${other}=${held}" ${context}
            -- "-D${input}=${value}" "-D${other}=${held}" ${context_defines})
        # Taking away what it needs refuses that change, and names it, with the input that the
        # walk finds lacking it first: the first of the table, of those given, that needs it.
        set(given_${input} "${value}")
        set(dependent "")
        foreach(candidate IN LISTS TOVARN_INPUTS)
            if(DEFINED given_${candidate} AND dependent STREQUAL "")
                foreach(need IN LISTS TOVARN_NEEDS_${candidate})
                    if(need MATCHES "^${other}(=|$)")
                        set(dependent ${candidate})
                        set(dependent_need "${need}")
                        break()
                    endif()
                endforeach()
            endif()
        endforeach()
        step("${other} \"${other_default}\": would take the effect away from ${dependent} \"${given_${dependent}}\", which has none without ${dependent_need}; ${other} stays \"${held}\""
            "${input}=${value}" "${other}=${held}" ${version} ${context}
            -- "-D${other}=${other_default}" -DTOVARN_VERSION=9.9.9)
    else()
        # Both at once: the line names the input that declares the rule.
        step("${input} \"${value}\": ${why}; ${input} stays \"${input_default}\""
            "${input}=${input_default}" "${other}=${other_default}" ${version} ${context_defaults}
            -- "-D${input}=${value}" "-D${other}=${held}" ${context_defines} -DTOVARN_VERSION=9.9.9)
        step(BUILDS "${input}=${input_default}" "${other}=${other_default}" ${version})
        step(SUCCEEDS "${input}=${value}" ${context} -- "-D${input}=${value}" ${context_defines})
        # The other one afterwards: the line names it, as the change refused.
        step("${other} \"${held}\": cannot go with ${input} \"${value}\", which ${why}; ${other} stays \"${other_default}\""
            "${input}=${value}" "${other}=${other_default}" ${version} ${context}
            -- "-D${other}=${held}" -DTOVARN_VERSION=9.9.9)
    endif()
    step(BUILDS "${input}=${value}" ${version} ${context})
    step(SUCCEEDS "${input}=${input_default}" "${other}=${other_default}" ${context_defaults}
        -- "-D${input}=${input_default}" "-D${other}=${other_default}" ${context_reset})
    set(failures "${failures}" PARENT_SCOPE)
    set(case_number ${case_number} PARENT_SCOPE)
endfunction()

# What <input> needs for an effect, and what that needs in turn, through the table, each as
# <input>=<value>: the value that the need names, or the input's sample. <skip> is left out,
# and what it needs is not followed.
function(needed_inputs out input skip)
    set(found "")
    set(seen ${input} ${skip})
    set(queue ${input})
    while(queue)
        list(POP_FRONT queue current)
        foreach(need IN LISTS TOVARN_NEEDS_${current})
            if(NOT need MATCHES "^(TOVARN_[A-Z0-9_]+)(=(.*))?$")
                continue()  # a later step, not an input
            endif()
            set(needed ${CMAKE_MATCH_1})
            if(CMAKE_MATCH_2 STREQUAL "")
                set(needed_value "${sample_${needed}}")
            else()
                set(needed_value "${CMAKE_MATCH_3}")
            endif()
            if(NOT needed IN_LIST seen)
                list(APPEND seen ${needed})
                list(APPEND found "${needed}=${needed_value}")
                list(APPEND queue ${needed})
            endif()
        endforeach()
    endwhile()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

macro(group_relations)
    # Every pair that the table declares, one after the other in one folder. A value other
    # than its default for each input that has a rule; the other input of a pair holds what
    # the rule names, or, where the rule asks only for it to be set, its value here.
    set(folder ${WORK_DIR}/relations)
    file(REMOVE_RECURSE ${folder})
    set(build ${folder}/build)
    set(sample_TOVARN_FAILURE_TEXT "Call support")
    set(sample_TOVARN_RUNTIME_LOG "{app}\\x.log")
    set(sample_TOVARN_RUNTIME_LOG_LIMIT "1 TiB")
    # The package's: its folders exist, and the runtime holds the windowed launcher's program.
    set(sample_TOVARN_PACKAGE_RUNTIME ${folder}/runtime)
    set(sample_TOVARN_PACKAGE_LIB ${folder}/lib)
    file(MAKE_DIRECTORY ${folder}/runtime/bin ${folder}/lib)
    file(WRITE ${folder}/runtime/bin/javaw.exe "")
    set(sample_TOVARN_UPGRADE_CODE 6B1E4F1A-3C8D-4C51-9D3E-2F6A1B7C8D90)
    set(sample_TOVARN_PACKAGE_SCOPE both)
    set(sample_TOVARN_INSTALL_FOLDER "Żółw Edytor")
    set(sample_TOVARN_DESKTOP_SHORTCUT ON)
    set(sample_TOVARN_FILE_TYPES ".zolw=Dokument Żółwia")
    set(sample_TOVARN_HELP_URL https://zolw.example.org/pomoc)
    step(SUCCEEDS)
    # The inputs whose default follows the form, given it, so that the cache holds each value
    # that a step checks.
    set(variant_defaults "")
    foreach(input IN LISTS TOVARN_VARIANT_INPUTS)
        list(APPEND variant_defaults "-D${input}=${TOVARN_DEFAULT_${input}}")
    endforeach()
    step(SUCCEEDS -- ${variant_defaults})
    set(pairs 0)
    foreach(input IN LISTS TOVARN_INPUTS)
        set(rules "")
        foreach(need IN LISTS TOVARN_NEEDS_${input})
            if(need MATCHES "^TOVARN_")
                list(APPEND rules NEEDS "${need}" "${need}")
            endif()
        endforeach()
        set(conflicts ${TOVARN_CONFLICTS_${input}})
        while(conflicts)
            list(POP_FRONT conflicts condition why)
            list(APPEND rules CONFLICTS "${condition}" "${why}")
        endwhile()
        while(rules)
            list(POP_FRONT rules kind condition why)
            if(NOT DEFINED sample_${input})
                string(APPEND failures "\nrelations: no sample value for ${input}, which ${kind} ${condition}")
                continue()
            endif()
            string(REGEX MATCH "^([^=]*)(=(.*))?$" ignored "${condition}")
            set(other ${CMAKE_MATCH_1})
            if(CMAKE_MATCH_2 STREQUAL "")
                set(held "${sample_${other}}")
            else()
                set(held "${CMAKE_MATCH_3}")
            endif()
            needed_inputs(context ${input} "")
            list(FILTER context EXCLUDE REGEX "^${other}=")
            set(without "")
            if(kind STREQUAL "NEEDS")
                needed_inputs(without ${input} ${other})
            endif()
            pair_steps(${kind} ${input} "${sample_${input}}" ${other} "${held}" "${why}" "${context}" "${without}")
            math(EXPR pairs "${pairs} + 1")
        endwhile()
    endforeach()
    if(pairs LESS 12)
        string(APPEND failures "\nrelations: ${pairs} pairs in the table, fewer than the twelve it has")
    endif()
endmacro()

# --- The boxes' texts: their length and their words ---------------------------------------
macro(group_box_texts)
    # Short enough that the box keeps its OK button on a 1024 x 768 screen: 800 characters at
    # most, counted as code points (one Polish letter is one, of two bytes), and no word wider
    # than a line can be: 80 characters with no space, hyphen or slash, however they are
    # written.
    string(REPEAT "Żółw " 160 text)
    refused(TOVARN_FAILURE_TEXT "${text}x"
        "is 801 characters long, more than the 800 that keep a message box with its report on a 1024 x 768 screen"
        WITH TOVARN_FAILURE_DIALOG ON)
    string(REPEAT "🐢" 801 text)
    refused(TOVARN_RUNTIME_MISSING_TEXT "${text}"
        "is 801 characters long, more than the 800 that keep a message box with its report on a 1024 x 768 screen")
    set(too_wide "more than the 80 that a message box's line holds on a 1024 x 768 screen; a line can break at a space, a hyphen or a slash")
    string(REPEAT "x" 81 word)
    refused(TOVARN_FAILURE_TEXT "Pomoc: ${word}" "has a word of 81 characters, ${too_wide}"
        WITH TOVARN_FAILURE_DIALOG ON)
    string(REPEAT "Żółw${no_break_space}" 20 word)
    string(REPEAT "Żółw<U+00A0>" 20 shown)
    refused(TOVARN_RUNTIME_MISSING_TEXT "${word}Edytor"
        "has a word of 106 characters, ${too_wide}" SHOWN "${shown}Edytor")
endmacro()


# --- Values that are taken: each group one configure, with all of its values at once -------

# --- Accepted: the message boxes and the log ----------------------------------------------
macro(group_accepted_boxes_and_log)
    accepted("the message boxes and the log at the edge"
        "TOVARN_FAILURE_DIALOG=yes"
        "TOVARN_FAILURE_TEXT=Zainstaluj \"Żółw\" ponownie; {app} & \\\\serwer 🐢"
        "TOVARN_RUNTIME_MISSING_TEXT=Brak środowiska Java."
        "TOVARN_RUNTIME_LOG={env:LOCALAPPDATA}\\Żółw\\{{x}}.log"
        "TOVARN_RUNTIME_LOG_LIMIT=1099511627776 B")
    # A log path under {app} is no fault, but its configure step says where a log belongs
    # (group accepted_log_in_launcher_folder); one under a per-user folder has no such line.
    if(accepted_error MATCHES "is under {app}")
        string(APPEND failures "\na log under {env:LOCALAPPDATA} was warned of:\n${accepted_error}")
    endif()
    # The limit reaches the settings in bytes, and the texts as they were given.
    set(settings_source ${accepted_folder}/build/generated/release_settings.cpp)
    if(EXISTS ${settings_source})
        file(READ ${settings_source} generated)
        foreach(expected ".runtime_log_limit = 1099511627776u,"
                ".failure_text = u\"Zainstaluj \\\"Żółw\\\" ponownie; {app} & \\\\\\\\serwer 🐢\","
                ".runtime_log = u\"{env:LOCALAPPDATA}\\\\Żółw\\\\{{x}}.log\","
                ".runtime_stdout = StreamChoice::Log," ".runtime_stderr = StreamChoice::Log,")
            string(FIND "${generated}" "${expected}" at)
            if(at LESS 0)
                string(APPEND failures "\n${settings_source} does not hold ${expected}:\n${generated}")
            endif()
        endforeach()
    else()
        string(APPEND failures "\nno settings source ${settings_source} for the message boxes and the log")
    endif()
endmacro()

# --- Accepted: the boxes' longest texts, and their reading order --------------------------

# Each box reads from right to left when its text's first strong character is written so, and
# from left to right otherwise: the characters before it that have no direction (digits,
# punctuation) decide nothing, an isolate (U+2066 to U+2069) is passed over, and a text with
# none, or none before a paragraph separator (U+2029), reads from left to right.
function(reading_order group failure_text missing_text failure_rtl missing_rtl)
    accepted("reading order: ${group}" "TOVARN_FAILURE_DIALOG=ON" "TOVARN_FAILURE_TEXT=${failure_text}"
        "TOVARN_RUNTIME_MISSING_TEXT=${missing_text}")
    set(case_number ${case_number} PARENT_SCOPE)
    set(settings_source ${accepted_folder}/build/generated/release_settings.cpp)
    if(NOT EXISTS ${settings_source})
        set(failures "${failures}\nno settings source ${settings_source} for the reading order: ${group}" PARENT_SCOPE)
        return()
    endif()
    file(READ ${settings_source} generated)
    foreach(expected ".failure_text_right_to_left = ${failure_rtl},"
            ".runtime_missing_text_right_to_left = ${missing_rtl},")
        string(FIND "${generated}" "${expected}" at)
        if(at LESS 0)
            string(APPEND failures "\nreading order, ${group}: ${settings_source} does not hold ${expected}:\n${generated}")
        endif()
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

macro(group_accepted_box_texts)
    # The longest texts: 800 characters, words of 80; a word may be longer where a line can
    # break in it (after a hyphen or a slash, between ideographs).
    string(REPEAT "Żółw " 159 text)
    string(REPEAT "x" 80 word)
    string(REPEAT "-a" 100 hyphens)
    string(REPEAT "漢字" 400 ideographs)
    accepted("the longest texts of the boxes"
        "TOVARN_FAILURE_DIALOG=ON"
        "TOVARN_FAILURE_TEXT=${text}Żółw."
        "TOVARN_RUNTIME_MISSING_TEXT=${word} https://example.org/a/${word}/b x${hyphens}")
    accepted("ideographs without spaces" "TOVARN_RUNTIME_MISSING_TEXT=${ideographs}")

    string(ASCII 226 129 166 left_to_right_isolate)   # U+2066
    string(ASCII 226 129 167 right_to_left_isolate)   # U+2067
    string(ASCII 226 129 169 pop_isolate)             # U+2069
    string(ASCII 226 128 169 paragraph_separator)     # U+2029
    reading_order("Hebrew first, Polish first" "שלום, Żółw Edytor" "Żółw Edytor: שלום" true false)
    reading_order("after digits and punctuation" "123: «שלום» Żółw" "(2026) — Żółw שלום" true false)
    reading_order("no strong character, or none before a paragraph separator"
        "2026 — 100% !!!" "100%${paragraph_separator}שלום" false false)
    reading_order("isolates passed over" "${left_to_right_isolate}Żółw${pop_isolate} مرحبا"
        "${right_to_left_isolate}שלום${pop_isolate} Żółw" true false)
endmacro()

# --- Accepted: a log in the launcher's folder, with its one warning line -------------------
macro(group_accepted_log_in_launcher_folder)
    set(app_log_warning "is under {app}, the launcher's folder, which the users of an install under Program Files cannot write, so the log would go nowhere there; a per-user folder can be written, such as {env:LOCALAPPDATA}")
    foreach(log "{app}\\logs\\zolw.log" "{app}/Żółw {{x}}.log")
        accepted("a log in the launcher's folder" "TOVARN_RUNTIME_LOG=${log}")
        string(REGEX REPLACE "^{app}" "" rest "${log}")
        find_line(found errors "${accepted_error}"
            "TOVARN_RUNTIME_LOG \"${log}\": ${app_log_warning}\\<application>${rest}")
        string(REGEX MATCHALL "is under {app}" warnings "${accepted_error}")
        list(LENGTH warnings count)
        if(NOT found OR NOT count EQUAL 1 OR NOT errors EQUAL 0)
            string(APPEND failures "\n${log}: not one warning line that suggests a per-user folder:\n${accepted_error}")
        endif()
    endforeach()
endmacro()

# --- Accepted: values at the edge ---------------------------------------------------------
macro(group_accepted_values)
    accepted("values at the edge"
        "TOVARN_VERSION=65535.010.0.0"
        "TOVARN_PRODUCT_NAME=Zażółć \"gęślą\" & jaźń 😀"
        "TOVARN_ICON=${icons}/two-images.ico"
        "TOVARN_MAIN_CLASS=_org.$x.Main9"
        "TOVARN_FORWARD_ARGUMENTS=y"
        "TOVARN_RUNTIME_OPTIONS=-Dtitle=a b;--module-path=m;-mx1g;-jarx"
        "TOVARN_OUTPUT_NAME=COM10 LPT0x CONSOLE .con"
        "TOVARN_SHORT_PATHS=yes")
    # Short paths reach the settings with the plan that gives them, and a command line that
    # holds forwarded arguments gets the launcher's own length limit.
    set(settings_source ${accepted_folder}/build/generated/release_settings.cpp)
    if(EXISTS ${settings_source})
        file(READ ${settings_source} generated)
        foreach(expected ".short_paths = true," ".limit_command_line = true,"
                "    return plan_with_readable_paths(executable_path, system, settings);")
            string(FIND "${generated}" "${expected}" at)
            if(at LESS 0)
                string(APPEND failures "\n${settings_source} does not hold ${expected}:\n${generated}")
            endif()
        endforeach()
    else()
        string(APPEND failures "\nno settings source ${settings_source} for the values at the edge")
    endif()
endmacro()

# --- Accepted: two-token runtime options --------------------------------------------------
macro(group_accepted_runtime_options)
    # The options that take their value as the next element, each with one; the switches that
    # only look like -d; an option ending with \ as the last element, where no ; follows it.
    set(trailing_backslash "-Duser.dir=C:\\Program Files\\Żółw\\")
    accepted("two-token runtime options, a version text, a product address"
        "TOVARN_RUNTIME_OPTIONS=--add-opens;java.base/java.lang=ALL-UNNAMED;--add-modules;java.sql,java.desktop;--add-exports;java.base/sun.nio.ch=ALL-UNNAMED;--add-reads;app=ALL-UNNAMED;--patch-module;java.base=C:\\patch;--limit-modules;java.base,java.desktop;--enable-native-access;ALL-UNNAMED;--module-path;C:\\Apps\\Żółw\\mods;-p;mods;--upgrade-module-path;up;-da;-dsa;-XX:+UseG1GC;${trailing_backslash}"
        "TOVARN_VERSION=2.4.1"
        "TOVARN_VERSION_TEXT=2.4.1-beta (kompilacja 7)"
        "TOVARN_PRODUCT_URL=https://zolw.example.com:8443/edytor/%C5%BC?lang=pl&v=2#pobierz")
    # The last element reaches the launch plan whole, its \ included.
    set(settings_source ${accepted_folder}/build/generated/release_settings.cpp)
    if(EXISTS ${settings_source})
        file(READ ${settings_source} generated)
        string(REPLACE "\\" "\\\\" literal "${trailing_backslash}")
        string(FIND "${generated}" "u\"${literal}\",\n};" at)
        if(at LESS 0)
            string(APPEND failures "\nthe runtime options in ${settings_source} do not end with u\"${literal}\":\n${generated}")
        endif()
    else()
        string(APPEND failures "\nno settings source ${settings_source} for the runtime options")
    endif()
endmacro()

# --- Accepted: main classes beyond ASCII --------------------------------------------------
macro(group_accepted_main_classes)
    foreach(class
            pl.żółw.Main            # Polish letters
            日本.クラス              # CJK and katakana letters
            in.नमस्ते.App            # Devanagari letters with their combining marks
            $Ⅻ.ǅx                  # a letter number and a titlecase letter
            a.b٣.c_9                # a digit other than ASCII after the first place
            𝒜.𝒵                    # letters beyond the Basic Multilingual Plane
            org.example.Main.Class) # a class named Class is not a file name
        accepted("main class ${class}" "TOVARN_MAIN_CLASS=${class}")
    endforeach()
endmacro()

# --- Accepted: inputs given at their defaults ---------------------------------------------
macro(group_accepted_defaults_given)
    # An input left at its default is never refused for lacking what it needs.
    accepted("inputs given at their defaults, without what they need for an effect"
        "TOVARN_FAILURE_TEXT=" "TOVARN_FAILURE_DIALOG=off" "TOVARN_RUNTIME_LOG_LIMIT=10 MiB"
        "TOVARN_RUNTIME_LOG=" "TOVARN_CONSOLE=OFF")
endmacro()

# --- Accepted: the log's limit at its upper edge ------------------------------------------
macro(group_accepted_log_limit)
    foreach(limit "1 TiB" "1TiB" "1024 GiB")
        accepted("the log's limit ${limit}" "TOVARN_RUNTIME_LOG={app}\\logs\\zolw.log"
            "TOVARN_RUNTIME_LOG_LIMIT=${limit}")
        set(settings_source ${accepted_folder}/build/generated/release_settings.cpp)
        set(generated "")
        if(EXISTS ${settings_source})
            file(READ ${settings_source} generated)
        endif()
        string(FIND "${generated}" ".runtime_log_limit = 1099511627776u," at)
        if(at LESS 0)
            string(APPEND failures "\n${limit}: no limit of 1099511627776 bytes in ${settings_source}:\n${generated}")
        endif()
    endforeach()
endmacro()

# --- Accepted: a package at its edges -----------------------------------------------------
# <build>/package.info holds <lines>, exactly, after its comment line.
function(check_package_info build)
    set(info ${build}/package.info)
    set(held "")
    if(EXISTS ${info})
        file(STRINGS ${info} held ENCODING UTF-8)
        list(POP_FRONT held)
    endif()
    if(NOT held STREQUAL ARGN)
        string(REPLACE ";" "\n  " held "${held}")
        string(REPLACE ";" "\n  " wanted "${ARGN}")
        string(APPEND failures "\n${info} holds\n  ${held}\ninstead of\n  ${wanted}")
        set(failures "${failures}" PARENT_SCOPE)
    endif()
endfunction()

macro(group_accepted_package)
    set(fixture ${WORK_DIR}/fixture)
    make_package_fixture(${fixture})
    accepted("a package at the edge of its versions and texts"
        "TOVARN_PACKAGE_RUNTIME=${fixture}/runtime" "TOVARN_PACKAGE_LIB=${fixture}/lib"
        "TOVARN_UPGRADE_CODE={6b1e4f1a-3c8d-4c51-9d3e-2f6a1b7c8d90}" "TOVARN_VERSION=255.255.65535.0"
        "TOVARN_PRODUCT_NAME=Żółw" "TOVARN_FORWARD_ARGUMENTS=ON"
        "TOVARN_FILE_TYPES=.ZOLW=Dokument Żółwia [#1];.zolt=Szablon"
        "TOVARN_PACKAGE_SCOPE=both" "TOVARN_INSTALL_FOLDER=Żółw Edytor" "TOVARN_DESKTOP_SHORTCUT=yes"
        "TOVARN_HELP_URL=https://zolw.example.org/pomoc")
    check_package_info(${accepted_folder}/build
        "msi=machine TovarnLauncher-255.255.65535.0.msi" "msi=user TovarnLauncher-255.255.65535.0-user.msi"
        "product_name=Żółw" "company=" "version=255.255.65535.0" "product_version=255.255.65535"
        "output_name=TovarnLauncher" "upgrade_code={6B1E4F1A-3C8D-4C51-9D3E-2F6A1B7C8D90}"
        "install_folder=Żółw Edytor" "desktop_shortcut=ON" "product_url=" "help_url=https://zolw.example.org/pomoc"
        "runtime=${fixture}/runtime" "runtime_program=javaw.exe" "lib=${fixture}/lib"
        "file_type=.zolw=Dokument Żółwia [#1]" "file_type=.zolt=Szablon")
    # The console launcher's runtime, the product name as the folder's, one scope.
    file(MAKE_DIRECTORY ${fixture}/console/bin)
    file(WRITE ${fixture}/console/bin/java.exe "")
    accepted("a package of the console launcher"
        "TOVARN_PACKAGE_RUNTIME=${fixture}/console" "TOVARN_PACKAGE_LIB=${fixture}/lib"
        "TOVARN_UPGRADE_CODE=${upgrade_code}" "TOVARN_CONSOLE=ON" "TOVARN_VERSION=2"
        "TOVARN_PRODUCT_NAME=Żółw Edytor" "TOVARN_OUTPUT_NAME=zolw" "TOVARN_PACKAGE_SCOPE=user"
        "TOVARN_FILE_TYPES=.zolw=Dokument")
    check_package_info(${accepted_folder}/build
        "msi=user zolw-2-user.msi" "product_name=Żółw Edytor" "company=" "version=2" "product_version=2.0.0"
        "output_name=zolw" "upgrade_code={${upgrade_code}}" "install_folder=Żółw Edytor" "desktop_shortcut=OFF"
        "product_url=" "help_url=" "runtime=${fixture}/console" "runtime_program=java.exe" "lib=${fixture}/lib"
        "file_type=.zolw=Dokument")
    # A build that makes no package: make package stops with a line for each input it needs.
    accepted("no package" "TOVARN_VERSION=256.1.0.7")
    check_package_info(${accepted_folder}/build
        "refusal= TOVARN_PACKAGE_RUNTIME \"\": is needed for the package: the folder that becomes jre\\ in the package"
        "refusal= TOVARN_PACKAGE_LIB \"\": is needed for the package: the folder that becomes lib\\ in the package"
        "refusal= TOVARN_UPGRADE_CODE \"\": is needed for the package: the product's upgrade code: ${upgrade_code_how}")
endmacro()

# --- Accepted: the longest copyright ------------------------------------------------------
macro(group_accepted_long_copyright)
    # The longest copyright that the version block holds with the default strings.
    string(REPEAT "c" 32523 long)
    accepted("a copyright of 32523 units" "TOVARN_COPYRIGHT=${long}")
endmacro()

cmake_language(CALL group_${GROUP})
if(case_number EQUAL 0)
    message(FATAL_ERROR "bad_inputs: the group ${GROUP} ran no case")
endif()
if(total GREATER 0)
    message(STATUS "${GROUP}: ${case_number} cases; its refusals took ${total} ms, the slowest ${slowest} ms")
else()
    message(STATUS "${GROUP}: ${case_number} cases")
endif()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
