# The rules that several checks share, and those that the launcher applies again at run time:
# templates, absolute paths, device names, the runtime options the launcher refuses. Each is
# written once here; where the launcher has the same rule, one table of cases in tests/rules/
# holds both to the same answers (tests/config/shared_rules.cmake and
# tests/unit/shared_rules_test.cpp read it).
#
# Templates: TOVARN_RUNTIME_OPTIONS, TOVARN_USER_OPTIONS_FILES, TOVARN_WORKING_FOLDER and
# TOVARN_RUNTIME_LOG may name places known only at run time: {app} is the launcher's folder,
# {env:NAME} an environment variable of the launcher, {{ and }} a literal brace.

# --- Templates --------------------------------------------------------------------------

# Checks the braces of one template and refuses a fault with the input's line. Sets <out> to
# the literal text before the first token (the whole text, its braces written once, when it
# has no token), <has_token> to whether a token follows that text, and <app_later> to whether
# an {app} stands anywhere but at the very start.
function(tovarn_check_template out has_token app_later variable value)
    set(rest "${value}")
    set(start "")
    set(token_seen FALSE)
    set(app_seen_later FALSE)
    while(NOT rest STREQUAL "")
        string(FIND "${rest}" "{" open)
        string(FIND "${rest}" "}" close)
        if(open EQUAL -1 AND close EQUAL -1)
            set(text "${rest}")
            set(rest "")
        elseif(NOT close EQUAL -1 AND (open EQUAL -1 OR close LESS open))
            string(SUBSTRING "${rest}" ${close} 2 pair)
            if(NOT pair STREQUAL "}}")
                tovarn_refuse(${variable} "${value}" "holds a lone }; a literal brace is written }}")
            endif()
            string(SUBSTRING "${rest}" 0 ${close} text)
            string(APPEND text "}")
            math(EXPR after "${close} + 2")
            string(SUBSTRING "${rest}" ${after} -1 rest)
        else()
            string(SUBSTRING "${rest}" ${open} 2 pair)
            string(SUBSTRING "${rest}" 0 ${open} text)
            math(EXPR after "${open} + 2")
            if(pair STREQUAL "{{")
                string(APPEND text "{")
                string(SUBSTRING "${rest}" ${after} -1 rest)
            else()
                math(EXPR after "${open} + 1")
                string(SUBSTRING "${rest}" ${after} -1 rest)
                string(FIND "${rest}" "}" end)
                if(end EQUAL -1)
                    tovarn_refuse(${variable} "${value}" "holds a lone {; a literal brace is written {{")
                endif()
                string(SUBSTRING "${rest}" 0 ${end} token)
                math(EXPR after "${end} + 1")
                string(SUBSTRING "${rest}" ${after} -1 rest)
                if(token MATCHES "^env:(.*)$")
                    set(name "${CMAKE_MATCH_1}")
                    if(name STREQUAL "")
                        tovarn_refuse(${variable} "${value}" "holds {env:} without a variable name")
                    elseif(name MATCHES "([={])")
                        tovarn_refuse(${variable} "${value}"
                            "holds {${token}}: a variable name cannot hold ${CMAKE_MATCH_1}")
                    endif()
                elseif(NOT token STREQUAL "app")
                    tovarn_refuse(${variable} "${value}"
                        "holds the unknown token {${token}}; a template knows {app}, {env:NAME}, {{ and }}")
                elseif(token_seen OR NOT "${start}${text}" STREQUAL "")
                    set(app_seen_later TRUE)
                endif()
                if(NOT token_seen)
                    string(APPEND start "${text}")
                endif()
                set(token_seen TRUE)
                continue()
            endif()
        endif()
        if(NOT token_seen)
            string(APPEND start "${text}")
        endif()
    endwhile()
    set(${out} "${start}" PARENT_SCOPE)
    set(${has_token} ${token_seen} PARENT_SCOPE)
    set(${app_later} ${app_seen_later} PARENT_SCOPE)
endfunction()

# --- Absolute paths ---------------------------------------------------------------------

# Whether a path names the same place whatever the current folder and drive, as the launcher
# reads a path (is_absolute_path, src/platform/native_path.cpp): a drive with its root
# (C:\, C:/), a share with its server and share name (\\server\share, //server/share), a
# device path (\\.\...), or a verbatim path (\\?\..., with backslashes only).
function(tovarn_is_absolute_path out path)
    if(path MATCHES "^[A-Za-z]:[\\/]" OR path MATCHES "^[\\][\\][?][\\]"
            OR path MATCHES "^[\\/][\\/][.][\\/]" OR path MATCHES "^[\\/][\\/][^\\/]+[\\/][^\\/]")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

set(TOVARN_NOT_ABSOLUTE
    "cannot give an absolute path: start it with {app}, {env:NAME}, a drive and \\ or \\\\server\\share")

# A template of a path that the launcher tests or hands to Windows: it must be able to give
# an absolute path, one that names the same place whatever the current folder. A relative
# one would name one place for the launcher and another for the runtime in its own folder.
# The part that makes it absolute comes first: {app} or {env:NAME}, or the text before the
# first token, which must then begin with a drive and its root or with \\; a template
# without a token must be an absolute path as it stands.
function(tovarn_check_path_template variable value)
    tovarn_utf16_units(units ${variable} "${value}")
    tovarn_check_ends(${variable} "${value}")
    tovarn_check_template(start has_token app_later ${variable} "${value}")
    if(has_token AND NOT start STREQUAL "")
        if(NOT start MATCHES "^[A-Za-z]:[\\/]" AND NOT start MATCHES "^[\\/][\\/]")
            tovarn_refuse(${variable} "${value}" "${TOVARN_NOT_ABSOLUTE}")
        endif()
    elseif(NOT has_token)
        tovarn_is_absolute_path(absolute "${start}")
        if(NOT absolute AND start MATCHES "^[\\/][\\/]")
            tovarn_refuse(${variable} "${value}"
                "names a network path without a share, which is no folder of its own: write it as \\\\server\\share")
        elseif(NOT absolute)
            tovarn_refuse(${variable} "${value}" "${TOVARN_NOT_ABSOLUTE}")
        endif()
    endif()
    if(app_later)
        tovarn_refuse(${variable} "${value}"
            "holds {app} after its start: {app} is the launcher's folder, an absolute path that only begins a path")
    endif()
endfunction()

# A path of the machine that configures the build: CMake would read a $< in it as the start
# of a generator expression where the build takes the path, and write the file elsewhere than
# the path says.
function(tovarn_check_literal_path variable value)
    if(value MATCHES "[$]<")
        tovarn_refuse(${variable} "${value}"
            "holds $<, which CMake reads as a generator expression in a path of the build; name a folder without $<")
    endif()
endfunction()

# --- Device names -----------------------------------------------------------------------

# The device that Windows takes a file or folder name for, or empty: the name before its
# first dot, without the spaces at its end, in any letter case of ASCII, is CON, PRN, AUX,
# NUL, CONIN$, CONOUT$, or COM or LPT with a digit (0 to 9, ¹, ² or ³). As is_device_name
# (src/platform/runtime_log_text.cpp) reads it at run time.
function(tovarn_device_name out name)
    string(REGEX REPLACE "\\..*$" "" device "${name}")
    string(REGEX REPLACE " +$" "" device "${device}")
    tovarn_ascii_upper(device "${device}")
    if(device MATCHES "^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$)$" OR device MATCHES "^(COM|LPT)([0-9]|¹|²|³)$")
        set(${out} "${device}" PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

# --- Names of files and folders ---------------------------------------------------------

# Why Windows cannot take <name> as the name of a file or folder, as the launcher's own name
# or the package's install folder, or empty when it can: a bidirectional control (which
# reorders how the name displays: Zolw<U+202E>txt.exe shows as Zolwexe.txt), a character that
# Windows allows in no name, a dot or a space at its end (which Windows drops), or a device
# name. <units> are the name's UTF-16 units (tovarn_utf16_units).
function(tovarn_name_fault out name units)
    set(${out} "" PARENT_SCOPE)
    foreach(control IN LISTS TOVARN_BIDIRECTIONAL_CONTROLS)
        string(REGEX REPLACE "^.*," "" control "${control}")
        if(control IN_LIST units)
            set(${out} "holds the bidirectional control U+${control}, which changes the order in which the name displays"
                PARENT_SCOPE)
            return()
        endif()
    endforeach()
    # A device name is reserved whatever extension follows it (CON.txt is CON).
    tovarn_device_name(device "${name}")
    if(name MATCHES "([\\/:*?\"<>|])")
        set(${out} "holds ${CMAKE_MATCH_1}, which Windows does not allow in a file name" PARENT_SCOPE)
    elseif(name MATCHES "[. ]$")
        set(${out} "ends with a dot or a space, which Windows drops from a file name" PARENT_SCOPE)
    elseif(NOT device STREQUAL "")
        set(${out} "is the device name ${device}, which Windows reserves" PARENT_SCOPE)
    endif()
endfunction()

# --- Runtime options that the launcher refuses ------------------------------------------

# Each entry: the option, how it is written (exact: as it stands; value: as it stands or
# followed by =<value>; prefix: anything that starts with it) and why it is refused. A
# runtime option that is one of them would replace what the launcher passes (the class path,
# the main class) or make the runtime do something else than run that class; one with a
# token must not be able to become one once its token is expanded. The first entry that the
# text before a token could begin is the one named.
set(TOVARN_REFUSED_OPTIONS
    "-cp|value|would replace the class path that the launcher passes"
    "-classpath|value|would replace the class path that the launcher passes"
    "--class-path|value|would replace the class path that the launcher passes"
    "-Djava.class.path=|prefix|would replace the class path that the launcher passes"
    "-jar|value|would start a JAR file instead of the main class"
    "-m|value|would start a module instead of the main class"
    "--module|value|would start a module instead of the main class"
    "--source|value|would run a source file instead of the main class")
foreach(tovarn_option -version --version -help --help -h -? -X --dry-run --list-modules
        --validate-modules --help-extra -d)
    list(APPEND TOVARN_REFUSED_OPTIONS
        "${tovarn_option}|exact|makes the runtime print and exit instead of starting the main class")
endforeach()
list(APPEND TOVARN_REFUSED_OPTIONS
    "--describe-module|value|makes the runtime print and exit instead of starting the main class")

# Why the launcher refuses <option> as it stands, or empty when it does not.
function(tovarn_refused_option out option)
    foreach(entry IN LISTS TOVARN_REFUSED_OPTIONS)
        string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|(.*)$" entry "${entry}")
        set(refused "${CMAKE_MATCH_1}")
        set(form "${CMAKE_MATCH_2}")
        set(why "${CMAKE_MATCH_3}")
        string(FIND "${option}" "${refused}" at)
        if(NOT at EQUAL 0)
            continue()
        endif()
        string(LENGTH "${refused}" length)
        string(SUBSTRING "${option}" ${length} -1 after)
        if(after STREQUAL "" OR form STREQUAL "prefix" OR (form STREQUAL "value" AND after MATCHES "^="))
            set(${out} "${why}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

# The refused option that an option could become once the token after <start>, its literal
# text, is expanded (to at least one character: an empty value leaves the option out), or
# empty when it could become none.
function(tovarn_option_could_become out start)
    string(LENGTH "${start}" start_length)
    foreach(entry IN LISTS TOVARN_REFUSED_OPTIONS)
        string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|" entry "${entry}")
        set(refused "${CMAKE_MATCH_1}")
        set(form "${CMAKE_MATCH_2}")
        string(FIND "${refused}" "${start}" at)
        string(LENGTH "${refused}" length)
        if(at EQUAL 0 AND (start_length LESS length OR NOT form STREQUAL "exact"))
            set(${out} "${refused}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()
