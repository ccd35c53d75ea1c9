# The table of release inputs and what works on it: a declaration for each input, the value
# that a refused one falls back to, the refusal itself, the rules between inputs, and the
# walk of the configure step over the table (tovarn_check_release_inputs).
#
# A refusal stops the configure step with one line. CMake saves the cache even then, so a
# refusal first sets every input of the build folder back to the value that the last
# configure accepted (the default where none has yet): no value of the refused configure is
# kept, and the next configure without new values builds what the last one accepted.

include(${CMAKE_CURRENT_LIST_DIR}/input_text.cmake)

set(TOVARN_INPUTS "")
set(TOVARN_VARIANT_INPUTS "")
set(TOVARN_RELEASE_CHECKS "")
# Every cache entry that a refusal sets back: the release inputs, and the build's output
# folder (cmake/build_output.cmake adds it).
set(TOVARN_FOLDER_SETTINGS "")

# The input that chooses the launcher's form, the windowed or the console launcher: a
# CONSOLE_DEFAULT is the default of an input in the console form.
set(TOVARN_FORM_INPUT TOVARN_CONSOLE)

# Declares one release input:
#   tovarn_input(<name> <type> <default> "<help>"
#       [CONSOLE_DEFAULT <default of the console launcher>]
#       CHECK <function>
#       [NEEDS <input> | <input>=<value> | <make target> ...]
#       [CONFLICTS <input>=<value> "<why, as the input's refusal says it>" ...]
#       [WARN <function>]
#       [SETTING <member> [LIST] | SETTING FROM <macro>])
# <type> is the cache type (BOOL, STRING, FILEPATH). The default gives the launcher exactly
# as it is without the input.
#
# CONSOLE_DEFAULT makes the default follow the form: the cache then holds a value that was set,
# and only such a value. Left unset, the input takes the default of the form that the
# configure builds, so that it follows TOVARN_CONSOLE when that changes; a value set on a -D
# line, in a preset or by make stays whatever the form (even one equal to a default); -U gives
# it back to the form's default.
#
# CHECK names the function that checks the value: <function>(<name> <value>), which refuses a
# fault with tovarn_refuse and may leave what it found out for the generated files (the
# value's UTF-16 units, a number) in its caller's scope.
#
# NEEDS: what the input needs to have an effect. An input, to be set (not empty), or to hold
# a value (a boolean's truth, another input's exact text); a value other than the default
# without it is refused, naming whichever of the two this configure changed. A make target
# (sign, ...) says that only that later step reads the input: it does not reach the launcher.
#
# CONFLICTS: an input and the value of it that this one cannot go with, and why.
#
# WARN names a function, <function>(<name> <value>), called once every input is accepted: it
# may print a warning with tovarn_warn, which refuses nothing.
#
# SETTING: the member of LaunchSettings (src/launch_settings.hpp) that the generated settings
# source sets from the input: a text (a UTF-16 literal), a LIST (an array of them), or FROM a
# macro of cmake/release_settings.cmake that writes the member itself. The members follow
# the table's order, which is theirs in LaunchSettings.
#
# Each declaration starts a line with tovarn_input(<name>: the Makefile reads the names of the
# inputs from these lines, to pass on those given on its command line.
function(tovarn_input name type default help)
    cmake_parse_arguments(PARSE_ARGV 4 arg "" "CONSOLE_DEFAULT;CHECK;WARN" "NEEDS;CONFLICTS;SETTING")
    if(NOT arg_CHECK OR DEFINED arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tovarn_input(${name}) needs a CHECK function, and takes nothing but its keywords: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    set(TOVARN_DEFAULT_${name} "${default}" PARENT_SCOPE)
    set(TOVARN_TYPE_${name} ${type} PARENT_SCOPE)
    set(TOVARN_CHECK_${name} ${arg_CHECK} PARENT_SCOPE)
    set(TOVARN_NEEDS_${name} "${arg_NEEDS}" PARENT_SCOPE)
    set(TOVARN_CONFLICTS_${name} "${arg_CONFLICTS}" PARENT_SCOPE)
    set(TOVARN_WARN_${name} "${arg_WARN}" PARENT_SCOPE)
    set(TOVARN_SETTING_${name} "${arg_SETTING}" PARENT_SCOPE)
    if(DEFINED arg_CONSOLE_DEFAULT)
        set(TOVARN_CONSOLE_DEFAULT_${name} "${arg_CONSOLE_DEFAULT}" PARENT_SCOPE)
        if(DEFINED CACHE{${name}})
            # A value given without a type (-D X=ON) gets the input's type and help.
            set(${name} "$CACHE{${name}}" CACHE ${type} "${help}")
        endif()
        set(TOVARN_VARIANT_INPUTS ${TOVARN_VARIANT_INPUTS} ${name} PARENT_SCOPE)
    else()
        set(${name} "${default}" CACHE ${type} "${help}")
    endif()
    set(TOVARN_INPUTS ${TOVARN_INPUTS} ${name} PARENT_SCOPE)
    set(TOVARN_FOLDER_SETTINGS ${TOVARN_FOLDER_SETTINGS} ${name} PARENT_SCOPE)
endfunction()

# Declares a check of the release as a whole, <function>(), made once every input has passed
# its own.
function(tovarn_release_check check)
    set(TOVARN_RELEASE_CHECKS ${TOVARN_RELEASE_CHECKS} ${check} PARENT_SCOPE)
endfunction()

# --- Values -----------------------------------------------------------------------------

# The default of a variant input for the form this configure builds: the console launcher
# when TOVARN_CONSOLE says so, or, while TOVARN_CONSOLE is not a boolean (and about to be
# refused), when the value that stays for it does.
function(tovarn_variant_default out variable)
    set(console "${${TOVARN_FORM_INPUT}}")
    tovarn_is_boolean(boolean "${console}")
    if(NOT boolean)
        tovarn_fallback(console ${TOVARN_FORM_INPUT})
    endif()
    if(console)
        set(${out} "${TOVARN_CONSOLE_DEFAULT_${variable}}" PARENT_SCOPE)
    else()
        set(${out} "${TOVARN_DEFAULT_${variable}}" PARENT_SCOPE)
    endif()
endfunction()

# The value that a refused input falls back to: the one that the last configure of this
# build folder accepted, or the default when none has (for a variant input, the default of
# the form that stays).
function(tovarn_fallback out variable)
    if(DEFINED CACHE{TOVARN_ACCEPTED_${variable}})
        set(${out} "$CACHE{TOVARN_ACCEPTED_${variable}}" PARENT_SCOPE)
    elseif(variable IN_LIST TOVARN_VARIANT_INPUTS)
        tovarn_fallback(console ${TOVARN_FORM_INPUT})
        if(console)
            set(${out} "${TOVARN_CONSOLE_DEFAULT_${variable}}" PARENT_SCOPE)
        else()
            set(${out} "${TOVARN_DEFAULT_${variable}}" PARENT_SCOPE)
        endif()
    else()
        set(${out} "${TOVARN_DEFAULT_${variable}}" PARENT_SCOPE)
    endif()
endfunction()

# Whether an input holds its default: the same text, the same truth for a boolean, the same
# file for a file's path (a relative one is taken from the source folder).
function(tovarn_input_at_default out variable)
    set(value "${${variable}}")
    if(variable IN_LIST TOVARN_VARIANT_INPUTS)
        tovarn_variant_default(default ${variable})
    else()
        set(default "${TOVARN_DEFAULT_${variable}}")
    endif()
    set(same FALSE)
    if(TOVARN_TYPE_${variable} STREQUAL "BOOL")
        if((value AND default) OR (NOT value AND NOT default))
            set(same TRUE)
        endif()
    elseif(TOVARN_TYPE_${variable} STREQUAL "FILEPATH")
        get_filename_component(value "${value}" REALPATH BASE_DIR "${CMAKE_SOURCE_DIR}")
        get_filename_component(default "${default}" REALPATH BASE_DIR "${CMAKE_SOURCE_DIR}")
        if(value STREQUAL default)
            set(same TRUE)
        endif()
    elseif(value STREQUAL default)
        set(same TRUE)
    endif()
    set(${out} ${same} PARENT_SCOPE)
endfunction()

# Whether this configure gives an input another value than the last one accepted (every value
# of a first configure is new). A variant input left unset is unchanged while the last
# configure left it unset too.
function(tovarn_input_changed out variable)
    set(changed TRUE)
    if(DEFINED CACHE{TOVARN_ACCEPTED_${variable}})
        if(DEFINED CACHE{${variable}} AND "$CACHE{${variable}}" STREQUAL "$CACHE{TOVARN_ACCEPTED_${variable}}")
            set(changed FALSE)
        endif()
    elseif(DEFINED CACHE{TOVARN_ACCEPTED_${TOVARN_FORM_INPUT}} AND variable IN_LIST TOVARN_VARIANT_INPUTS
            AND NOT DEFINED CACHE{${variable}})
        set(changed FALSE)
    endif()
    set(${out} ${changed} PARENT_SCOPE)
endfunction()

# Whether only a later step reads an input (its NEEDS names a make target): it does not reach
# the launcher.
function(tovarn_input_for_later_step out variable)
    set(later FALSE)
    foreach(need IN LISTS TOVARN_NEEDS_${variable})
        if(NOT need MATCHES "^TOVARN_")
            set(later TRUE)
        endif()
    endforeach()
    set(${out} ${later} PARENT_SCOPE)
endfunction()

# --- Refusing, warning ------------------------------------------------------------------

# Sets every input of the build folder back to the value that the last configure accepted,
# as tovarn_fallback gives it; a variant input that was unset then is unset again, so that
# it goes on following the form.
function(tovarn_restore_folder_settings)
    foreach(setting IN LISTS TOVARN_FOLDER_SETTINGS)
        if(setting IN_LIST TOVARN_VARIANT_INPUTS AND NOT DEFINED CACHE{TOVARN_ACCEPTED_${setting}})
            unset(${setting} CACHE)
        elseif(DEFINED CACHE{${setting}})
            tovarn_fallback(value ${setting})
            set_property(CACHE ${setting} PROPERTY VALUE "${value}")
        endif()
    endforeach()
endfunction()

# Stops the configure step with the one line that names the input, the value refused (the
# input's value, one element of a list, or a value as typed), the fault and the value that
# stays, after setting every input back (tovarn_restore_folder_settings). (An accepted value
# that is refused now, such as the name of an icon file that has changed since, stays as it
# is: it is refused again until it is mended, rather than replaced by a default in silence.)
# CMake reflows a message's text at 80 columns unless the line starts with a space, so the
# line starts with one and reaches the terminal whole.
function(tovarn_refuse variable value what)
    tovarn_fallback(stays ${variable})
    tovarn_restore_folder_settings()
    tovarn_shown(shown "${value}")
    tovarn_shown(shown_stays "${stays}")
    message(FATAL_ERROR " ${variable} \"${shown}\": ${what}; ${variable} stays \"${shown_stays}\"")
endfunction()

# Prints one line about an accepted value, which the configure step goes on with.
function(tovarn_warn variable value what)
    tovarn_shown(shown "${value}")
    message(WARNING " ${variable} \"${shown}\": ${what}")
endfunction()

# --- Between inputs ---------------------------------------------------------------------

# Whether the condition of a NEEDS or CONFLICTS entry holds: <input> is set (a boolean true,
# anything else not empty), or <input>=<value> holds that value (a boolean the same truth).
# Sets <input_out> to the input it names.
function(tovarn_condition_holds out input_out condition)
    string(REGEX MATCH "^([^=]*)(=(.*))?$" ignored "${condition}")
    set(input ${CMAKE_MATCH_1})
    set(has_value "${CMAKE_MATCH_2}")
    set(wanted "${CMAKE_MATCH_3}")
    set(value "${${input}}")
    set(holds FALSE)
    if(has_value STREQUAL "")
        if((TOVARN_TYPE_${input} STREQUAL "BOOL" AND value)
                OR (NOT TOVARN_TYPE_${input} STREQUAL "BOOL" AND NOT value STREQUAL ""))
            set(holds TRUE)
        endif()
    elseif(TOVARN_TYPE_${input} STREQUAL "BOOL")
        if((value AND wanted) OR (NOT value AND NOT wanted))
            set(holds TRUE)
        endif()
    elseif(value STREQUAL wanted)
        set(holds TRUE)
    endif()
    set(${out} ${holds} PARENT_SCOPE)
    set(${input_out} ${input} PARENT_SCOPE)
endfunction()

# Refuses <variable> for a fault that it has only together with the value of another input,
# <other>: the line names <variable>, unless only <other> changed in this configure; then it
# names <other>, whose change is what is refused, as tovarn_check_relations does.
function(tovarn_refuse_between variable other what)
    tovarn_input_changed(changed ${variable})
    tovarn_input_changed(other_changed ${other})
    if(other_changed AND NOT changed)
        tovarn_shown(shown "${${variable}}")
        tovarn_refuse(${other} "${${other}}" "cannot go with ${variable} \"${shown}\", which ${what}")
    endif()
    tovarn_refuse(${variable} "${${variable}}" "${what}")
endfunction()

# Refuses an input other than its default that lacks what it needs, or that goes with what it
# cannot go with. The line names the input itself unless only the other one changed in this
# configure: then it names the other, whose change is what is refused.
function(tovarn_check_relations)
    foreach(variable IN LISTS TOVARN_INPUTS)
        tovarn_input_at_default(at_default ${variable})
        if(at_default)
            continue()
        endif()
        tovarn_input_changed(changed ${variable})
        tovarn_shown(shown "${${variable}}")
        foreach(need IN LISTS TOVARN_NEEDS_${variable})
            if(NOT need MATCHES "^TOVARN_")
                continue()  # a later step, not an input
            endif()
            tovarn_condition_holds(holds other "${need}")
            if(holds)
                continue()
            endif()
            tovarn_input_changed(other_changed ${other})
            if(other_changed AND NOT changed)
                tovarn_refuse(${other} "${${other}}"
                    "would take the effect away from ${variable} \"${shown}\", which has none without ${need}")
            endif()
            tovarn_refuse(${variable} "${${variable}}" "has no effect without ${need}")
        endforeach()
        set(conflicts ${TOVARN_CONFLICTS_${variable}})
        while(conflicts)
            list(POP_FRONT conflicts condition why)
            tovarn_condition_holds(holds other "${condition}")
            if(NOT holds)
                continue()
            endif()
            tovarn_input_changed(other_changed ${other})
            if(other_changed AND NOT changed)
                tovarn_refuse(${other} "${${other}}" "cannot go with ${variable} \"${shown}\", which ${why}")
            endif()
            tovarn_refuse(${variable} "${${variable}}" "${why}")
        endwhile()
    endforeach()
endfunction()

# --- The walk ---------------------------------------------------------------------------

# Checks every input, in this order: the values as typed on the configure step's and make's
# command lines; the form, which decides the defaults of the variant inputs left unset; each
# input by its CHECK, in the table's order; the rules between inputs; the checks of the
# release as a whole. Then the warnings, and every value is recorded as accepted. A macro, so
# that what the checks found out is there for the generated files.
macro(tovarn_check_release_inputs)
    tovarn_check_command_lines()
    cmake_language(CALL ${TOVARN_CHECK_${TOVARN_FORM_INPUT}}
        ${TOVARN_FORM_INPUT} "${${TOVARN_FORM_INPUT}}")
    foreach(tovarn_walked IN LISTS TOVARN_VARIANT_INPUTS)
        if(NOT DEFINED CACHE{${tovarn_walked}})
            tovarn_variant_default(${tovarn_walked} ${tovarn_walked})
        endif()
    endforeach()
    foreach(tovarn_walked IN LISTS TOVARN_INPUTS)
        if(NOT tovarn_walked STREQUAL TOVARN_FORM_INPUT)
            cmake_language(CALL ${TOVARN_CHECK_${tovarn_walked}} ${tovarn_walked} "${${tovarn_walked}}")
        endif()
    endforeach()
    tovarn_check_relations()
    foreach(tovarn_walked IN LISTS TOVARN_RELEASE_CHECKS)
        cmake_language(CALL ${tovarn_walked})
    endforeach()
    foreach(tovarn_walked IN LISTS TOVARN_INPUTS)
        if(TOVARN_WARN_${tovarn_walked})
            cmake_language(CALL ${TOVARN_WARN_${tovarn_walked}} ${tovarn_walked} "${${tovarn_walked}}")
        endif()
    endforeach()
    tovarn_accept_folder_settings()
endmacro()

# Every input has passed its checks: these are the values that a later refusal in this build
# folder falls back to.
function(tovarn_accept_folder_settings)
    foreach(setting IN LISTS TOVARN_FOLDER_SETTINGS)
        if(setting IN_LIST TOVARN_VARIANT_INPUTS AND NOT DEFINED CACHE{${setting}})
            # Unset, and so it stays after a refusal: it follows the form.
            unset(TOVARN_ACCEPTED_${setting} CACHE)
        else()
            set(TOVARN_ACCEPTED_${setting} "${${setting}}" CACHE INTERNAL "")
        endif()
    endforeach()
endfunction()

# --- Values as typed --------------------------------------------------------------------

# The arguments of a process, from its /proc/<pid>/cmdline, each as the hexadecimal digits
# of its bytes. Each argument ends with a NUL byte. A comma after every byte pair keeps a 00
# on a byte's bounds, and each pair is matched on its own: a repeated group would make
# CMake's regex engine recurse once for each byte and overflow its stack on a long value.
function(tovarn_process_arguments out file)
    file(READ "${file}" arguments HEX)
    string(REGEX REPLACE "(..)" "\\1," arguments "${arguments}")
    string(REPLACE "00," ";" arguments "${arguments}")
    string(REPLACE "," "" arguments "${arguments}")
    set(${out} "${arguments}" PARENT_SCOPE)
endfunction()

# The text of an argument from its hexadecimal digits.
function(tovarn_argument_text out hex)
    string(REGEX MATCHALL ".." bytes "${hex}")
    set(text "")
    foreach(byte IN LISTS bytes)
        math(EXPR byte "0x${byte}")
        string(ASCII ${byte} character)
        string(APPEND text "${character}")
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The values as typed, where the configure step would otherwise see them changed. CMake reads
# a -D value with the parser of its cache file's lines, which drops blanks (spaces, tabs,
# carriage returns) at the value's end and a pair of single quotes around it (the cache file
# writes such a value in quotes). make drops white space at the start of a value given on its
# command line before its own variables, and so the configure line it writes, hold it. So
# that white space is refused there as it is everywhere else, the -D arguments are read
# again from this process's own command line, and the assignments on make's from that of the
# make process that runs the configure step (TOVARN_MAKE_PROCESS, its process id, which the
# Makefile sets). Presets and initial-cache scripts set a value as it is. On a host that has
# no /proc, a value keeps CMake's and make's reading.
function(tovarn_check_command_lines)
    if(EXISTS /proc/self/cmdline)
        tovarn_process_arguments(arguments /proc/self/cmdline)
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
            tovarn_argument_text(text "${argument}")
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
    endif()
    set(make_arguments /proc/$ENV{TOVARN_MAKE_PROCESS}/cmdline)
    if(NOT "$ENV{TOVARN_MAKE_PROCESS}" MATCHES "^[0-9]+$" OR NOT EXISTS ${make_arguments})
        return()
    endif()
    tovarn_process_arguments(arguments ${make_arguments})
    foreach(argument IN LISTS arguments)
        if(NOT argument MATCHES "^(20|09)*544f5641524e5f")  # TOVARN_, after blanks
            continue()
        endif()
        tovarn_argument_text(text "${argument}")
        # make's assignments: =, := and ::=, with blanks before the name and the operator,
        # which make takes as it takes none.
        if(NOT text MATCHES "^[ \t]*(TOVARN_[A-Z0-9_]+)[ \t]*(::?)?=(.*)$")
            continue()
        endif()
        set(variable "${CMAKE_MATCH_1}")
        set(value "${CMAKE_MATCH_3}")
        if(variable IN_LIST TOVARN_INPUTS AND value MATCHES "^(${TOVARN_WHITE_SPACE})")
            tovarn_refuse(${variable} "${value}" "starts with white space")
        endif()
    endforeach()
endfunction()
