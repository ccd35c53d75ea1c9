# The configure step refuses bad templates in the inputs that may hold them, each with its one
# line naming the input, before any compiler is looked for; and it takes the templates at the
# edge of what is allowed.
#
# Each case configures SOURCE_DIR afresh in a folder of its own under WORK_DIR, through an
# initial-cache script, so that a value may hold any character. The cases come in groups,
# each a macro group_<name> below and a test of its own; GROUP names the one to run.
#   cmake -D SOURCE_DIR=... -D WORK_DIR=... -D GENERATOR=... -D TOOLCHAIN_FILE=...
#         -D GROUP=<name> [-D MAKE_PROGRAM=...] -P bad_templates.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable SOURCE_DIR WORK_DIR GENERATOR TOOLCHAIN_FILE GROUP)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "bad_templates: ${variable} is not set")
    endif()
endforeach()
set(WORK_DIR ${WORK_DIR}/${GROUP})

set(case_number 0)
set(failures "")

include(${CMAKE_CURRENT_LIST_DIR}/configure_cases.cmake)

# Configures with the inputs given as further arguments, each "variable=value" (a value may
# hold the list separator); gives the exit status and standard error.
function(configure_pairs status_out error_out)
    set(script "")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 2 ${last})
        set(pair "${ARGV${index}}")
        string(FIND "${pair}" "=" equals)
        string(SUBSTRING "${pair}" 0 ${equals} variable)
        math(EXPR equals "${equals} + 1")
        string(SUBSTRING "${pair}" ${equals} -1 value)
        # A bracket argument takes the value as it is.
        string(APPEND script "set(${variable} [==[${value}]==] CACHE STRING \"\")\n")
    endforeach()
    configure_with("${script}" status error millis)
    set(case_number ${case_number} PARENT_SCOPE)
    set(${status_out} "${status}" PARENT_SCOPE)
    set(${error_out} "${error}" PARENT_SCOPE)
endfunction()

# One refused template: the input, its whole value, the element the line shows, the fault.
function(refused variable value shown what)
    configure_pairs(status error "${variable}=${value}")
    set(case_number ${case_number} PARENT_SCOPE)
    # A first configure of its folder: the value that stays is the input's default, empty.
    check_refusal("${status}" "${error}" "${variable} \"${shown}\": ${what}; ${variable} stays \"\"" fault)
    if(fault)
        string(APPEND failures "\ncase ${case_number}: ${variable}=${value}\n  ${fault}\n  standard error:\n${error}")
        set(failures "${failures}" PARENT_SCOPE)
    endif()
endfunction()

set(known "a template knows {app}, {env:NAME}, {{ and }}")
set(absolute "cannot give an absolute path: start it with {app}, {env:NAME}, a drive and \\ or \\\\server\\share")

# --- The braces, in each input that holds templates ---------------------------------------
macro(group_braces)
    foreach(variable TOVARN_RUNTIME_OPTIONS TOVARN_USER_OPTIONS_FILES TOVARN_WORKING_FOLDER TOVARN_RUNTIME_LOG)
        if(variable STREQUAL "TOVARN_RUNTIME_OPTIONS")
            set(start "-Dx=")
        else()
            set(start "C:\\")
        endif()
        refused(${variable} "${start}{ap}" "${start}{ap}" "holds the unknown token {ap}; ${known}")
        refused(${variable} "${start}{APP}" "${start}{APP}" "holds the unknown token {APP}; ${known}")
        refused(${variable} "${start}{}" "${start}{}" "holds the unknown token {}; ${known}")
        refused(${variable} "${start}{env}" "${start}{env}" "holds the unknown token {env}; ${known}")
        refused(${variable} "${start}{ app }" "${start}{ app }" "holds the unknown token { app }; ${known}")
        refused(${variable} "${start}{app" "${start}{app" "holds a lone {; a literal brace is written {{")
        refused(${variable} "${start}x{" "${start}x{" "holds a lone {; a literal brace is written {{")
        refused(${variable} "${start}a}b" "${start}a}b" "holds a lone }; a literal brace is written }}")
        refused(${variable} "${start}{app}}" "${start}{app}}" "holds a lone }; a literal brace is written }}")
        refused(${variable} "${start}{{app}" "${start}{{app}" "holds a lone }; a literal brace is written }}")
        refused(${variable} "${start}{env:}" "${start}{env:}" "holds {env:} without a variable name")
        refused(${variable} "${start}{env:A=B}" "${start}{env:A=B}" "holds {env:A=B}: a variable name cannot hold =")
        refused(${variable} "${start}{env:A{B}" "${start}{env:A{B}" "holds {env:A{B}: a variable name cannot hold {")
    endforeach()
    # The element that holds the fault is the one shown.
    refused(TOVARN_RUNTIME_OPTIONS "-Xmx512m;-Dx={ap}" "-Dx={ap}" "holds the unknown token {ap}; ${known}")
    refused(TOVARN_USER_OPTIONS_FILES "{app}\\a.options;{app}\\{b}.options" "{app}\\{b}.options"
        "holds the unknown token {b}; ${known}")
endmacro()

# --- A token that could become an option the launcher refuses -----------------------------
macro(group_token_options)
    foreach(pair "-{env:OPTION}|-cp" "--{env:OPTION}|--class-path" "-c{env:X}|-cp" "-cp{env:X}|-cp"
            "-class{env:X}|-classpath" "--class-{env:X}|--class-path" "-D{env:PROPERTY}=x|-Djava.class.path="
            "-Djava.class.path{env:X}|-Djava.class.path=" "-j{env:X}|-jar" "-{app}|-cp"
            "--sou{env:X}|--source" "-versio{env:X}|-version" "-h{env:X}|-help" "--d{env:X}|--dry-run")
        string(REGEX MATCH "^(.*)\\|(.*)$" ignored "${pair}")
        refused(TOVARN_RUNTIME_OPTIONS "${CMAKE_MATCH_1}" "${CMAKE_MATCH_1}"
            "could become ${CMAKE_MATCH_2}, which the launcher refuses, once its token is expanded")
    endforeach()
endmacro()

# --- Paths that cannot be absolute --------------------------------------------------------
macro(group_absolute)
    foreach(variable TOVARN_USER_OPTIONS_FILES TOVARN_WORKING_FOLDER TOVARN_RUNTIME_LOG)
        foreach(value "app.options" "conf\\{app}" "C:{env:X}" "C:relative" "\\rooted" "{{app}}" ".\\{env:X}")
            refused(${variable} "${value}" "${value}" "${absolute}")
        endforeach()
    endforeach()
    # The part that makes a path absolute comes first: {app} is a whole absolute path.
    set(app_later "holds {app} after its start: {app} is the launcher's folder, an absolute path that only begins a path")
    set(no_share "names a network path without a share, which is no folder of its own: write it as \\\\server\\share")
    foreach(variable TOVARN_USER_OPTIONS_FILES TOVARN_WORKING_FOLDER TOVARN_RUNTIME_LOG)
        foreach(value "{env:X}{app}" "C:\\Apps\\{app}\\x" "\\\\?\\{app}\\x" "{app}\\{app}\\x")
            refused(${variable} "${value}" "${value}" "${app_later}")
        endforeach()
        foreach(value "\\\\server" "\\\\server\\" "//server" "\\\\")
            refused(${variable} "${value}" "${value}" "${no_share}")
        endforeach()
    endforeach()
    # An options file that can only be the launcher's folder, which is never a file.
    foreach(value "{app}" "{app}\\" "{app}//")
        refused(TOVARN_USER_OPTIONS_FILES "{env:X}\\a.options;${value}" "${value}"
            "names the launcher's folder, never a file: give the options file's name after it, as in {app}\\app.options")
    endforeach()
    refused(TOVARN_USER_OPTIONS_FILES "{app}\\a.options;;{app}\\b.options" "" "is empty")
    # White space at an end is refused here as in every other input.
    refused(TOVARN_WORKING_FOLDER "{app}\\x " "{app}\\x " "ends with white space")
    refused(TOVARN_USER_OPTIONS_FILES " {app}\\a.options" " {app}\\a.options" "starts with white space")
    string(ASCII 10 line_feed)
    refused(TOVARN_WORKING_FOLDER "{app}${line_feed}x" "{app}<U+000A>x" "holds a control character")
endmacro()

# --- The log: a path that names a file ----------------------------------------------------
macro(group_log)
    foreach(value "{app}\\logs\\" "C:/logs/" "{env:LOGS}\\")
        refused(TOVARN_RUNTIME_LOG "${value}" "${value}" "ends with a separator and names a folder: give the log file's name after it")
    endforeach()
    refused(TOVARN_RUNTIME_LOG "{app}" "{app}"
        "ends with {app}, the launcher's folder: give the log file's name after it, as in {app}\\runtime.log")
    refused(TOVARN_RUNTIME_LOG "{app}\\zolw.log." "{app}\\zolw.log." "ends with a dot or a space, which Windows drops from a file name")
    foreach(pair "{app}\\NUL|NUL|NUL" "{app}\\logs\\con.log|con.log|CON" "C:\\Aux\\zolw.log|Aux|AUX"
            "{env:X}\\COM1 .log|COM1 .log|COM1" "{app}\\LPT²|LPT²|LPT²" "{app}\\conout$.txt|conout$.txt|CONOUT$"
            "{app}\\prn.{env:X}|prn.{env:X}|PRN" "{app}\\CON.{{x}}|CON.{{x}}|CON"
            "{app}\\COM0.log|COM0.log|COM0" "{app}\\lpt0|lpt0|LPT0")
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 value)
        list(GET pair 1 component)
        list(GET pair 2 device)
        refused(TOVARN_RUNTIME_LOG "${value}" "${value}"
            "goes through ${component}, which Windows takes for the device ${device}, not a file")
    endforeach()

    foreach(value "\\\\.\\C:\\logs\\zolw.log" "//./pipe/zolw")
        refused(TOVARN_RUNTIME_LOG "${value}" "${value}" "is a device path (\\\\.\\), which names a device, not a file")
    endforeach()

    foreach(pair "{app}\\a\"b.log@@\"" "{app}\\a|b.log@@|" "{env:X}\\*.log@@*" "C:\\logs?\\zolw.log@@?"
            "\\\\?\\C:\\<x>.log@@<" "{app}\\{{env:x}}>.log@@>")
        string(FIND "${pair}" "@@" at)
        string(SUBSTRING "${pair}" 0 ${at} value)
        math(EXPR at "${at} + 2")
        string(SUBSTRING "${pair}" ${at} -1 character)
        refused(TOVARN_RUNTIME_LOG "${value}" "${value}"
            "holds ${character}, which Windows allows in no file or folder name")
    endforeach()
endmacro()

# --- Templates at the edge of what is allowed ---------------------------------------------
macro(group_accepted)
    configure_pairs(status error
        "TOVARN_RUNTIME_OPTIONS=-Xmx{env:HEAP};-Dx={{a}};-D{{={env:X};-Dapp.home={app};-m{{x}};-X{env:X}"
        "TOVARN_USER_OPTIONS_FILES={app}\\a.options;{env:ProgramFiles(x86)}\\Zolw\\b.options;\\\\srv\\share\\{env:USERNAME}.options;//srv/share/c.options;C:/d.options;\\\\?\\C:\\e.options"
        "TOVARN_WORKING_FOLDER={env:A B}\\Zażółć {{x}}"
        "TOVARN_RUNTIME_LOG={env:LOCALAPPDATA}\\CONSOLE\\com10.log.{{1}}")
    if(NOT status EQUAL 0)
        string(APPEND failures "\ntemplates at the edge were refused:\n${error}")
    endif()
    # A share path with its share, one whose server comes from a variable, and {app} spelled
    # with literal braces after the start.
    configure_pairs(status error
        "TOVARN_USER_OPTIONS_FILES=\\\\srv\\share\\a.options;{app}\\{{app}}.options"
        "TOVARN_WORKING_FOLDER=\\\\{env:SERVER}\\share"
        "TOVARN_RUNTIME_LOG=//srv/share/{{app}}.log")
    if(NOT status EQUAL 0)
        string(APPEND failures "\nshare paths and literal braces were refused:\n${error}")
    endif()
endmacro()

cmake_language(CALL group_${GROUP})
if(case_number EQUAL 0)
    message(FATAL_ERROR "bad_templates: the group ${GROUP} ran no case")
endif()
message(STATUS "${GROUP}: ${case_number} cases")
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
