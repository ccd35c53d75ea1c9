# The release inputs that reach the launcher's code, and the one source generated from them:
# <build>/generated/release_settings.cpp, which defines the release's settings value (its
# type is src/launch_settings.hpp). Included by release_inputs.cmake after its own checks and
# before the accepted values are recorded; the inputs are declared there with the others.
#
# Templates: TOVARN_RUNTIME_OPTIONS, TOVARN_USER_OPTIONS_FILES, TOVARN_WORKING_FOLDER and
# TOVARN_RUNTIME_LOG may name places known only at run time: {app} is the launcher's folder, {env:NAME} an
# environment variable of the launcher, {{ and }} a literal brace.

# --- Templates --------------------------------------------------------------------------

# Checks the braces of one template and refuses a fault with the input's line. Sets <out> to
# the literal text before the first token (the whole text, its braces written once, when it
# has no token) and <has_token> to whether a token follows that text.
function(tovarn_check_template out has_token variable value)
    set(rest "${value}")
    set(start "")
    set(token_seen FALSE)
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
endfunction()

# A template of a path that the launcher tests or hands to Windows: it must be able to give
# an absolute path, one that names the same place whatever the current folder. A relative
# one would name one place for the launcher and another for the runtime in its own folder.
function(tovarn_check_path_template variable value)
    tovarn_utf16_units(units ${variable} "${value}")
    tovarn_check_ends(${variable} "${value}")
    tovarn_check_template(start has_token ${variable} "${value}")
    if(start STREQUAL "" AND has_token)
        return()  # {app}, or a variable that may hold an absolute path
    endif()
    if(NOT start MATCHES "^[A-Za-z]:[\\/]" AND NOT start MATCHES "^[\\/][\\/]")
        tovarn_refuse(${variable} "${value}"
            "cannot give an absolute path: start it with {app}, {env:NAME}, a drive and \\ or \\\\server\\share")
    endif()
endfunction()

# Runtime options (their other checks are in release_inputs.cmake). A token may not stand
# where its value could turn the option into one that the checks there refuse: the text
# before the first token must already tell the option apart from each of those.
foreach(option IN LISTS TOVARN_RUNTIME_OPTIONS)
    tovarn_check_template(start has_token TOVARN_RUNTIME_OPTIONS "${option}")
    if(has_token)
        foreach(refused -cp -classpath --class-path -Djava.class.path= -jar -m --module)
            string(FIND "${refused}" "${start}" at)
            if(at EQUAL 0)
                tovarn_refuse(TOVARN_RUNTIME_OPTIONS "${option}"
                    "could become ${refused}, which the launcher refuses, once its token is expanded")
            endif()
        endforeach()
    endif()
endforeach()

foreach(file IN LISTS TOVARN_USER_OPTIONS_FILES)
    if(file STREQUAL "")
        tovarn_refuse(TOVARN_USER_OPTIONS_FILES "" "is empty")
    endif()
    tovarn_check_path_template(TOVARN_USER_OPTIONS_FILES "${file}")
endforeach()

if(NOT TOVARN_WORKING_FOLDER STREQUAL "")
    tovarn_check_path_template(TOVARN_WORKING_FOLDER "${TOVARN_WORKING_FOLDER}")
endif()

# The runtime's log: a path that names a file. Its last component is checked as far as the
# template spells it out; a device that a variable brings in is refused at run time, where
# the runtime's output then goes to the null device.
if(NOT TOVARN_RUNTIME_LOG STREQUAL "")
    # The console launcher hands its own standard output and error to the runtime, on the
    # console or wherever its starter sent them: there are none left for a log.
    if(TOVARN_CONSOLE)
        tovarn_refuse(TOVARN_RUNTIME_LOG "${TOVARN_RUNTIME_LOG}"
            "is for the windowed launcher: the console launcher (TOVARN_CONSOLE) hands its own output streams to the runtime")
    endif()
    tovarn_check_path_template(TOVARN_RUNTIME_LOG "${TOVARN_RUNTIME_LOG}")
    if(TOVARN_RUNTIME_LOG MATCHES "[\\/]$")
        tovarn_refuse(TOVARN_RUNTIME_LOG "${TOVARN_RUNTIME_LOG}"
            "ends with a separator and names a folder: give the log file's name after it")
    elseif(TOVARN_RUNTIME_LOG MATCHES "{app}$")
        tovarn_refuse(TOVARN_RUNTIME_LOG "${TOVARN_RUNTIME_LOG}"
            "ends with {app}, the launcher's folder: give the log file's name after it, as in {app}\\runtime.log")
    elseif(TOVARN_RUNTIME_LOG MATCHES "[. ]$")
        tovarn_refuse(TOVARN_RUNTIME_LOG "${TOVARN_RUNTIME_LOG}"
            "ends with a dot or a space, which Windows drops from a file name")
    endif()
    # Characters that Windows allows in no file or folder name, as far as the template spells
    # the names out (a literal brace aside, and the verbatim mark \\?\ at its start): the log
    # could never be made.
    string(ASCII 1 brace)
    string(REPLACE "{{" "${brace}" spelled "${TOVARN_RUNTIME_LOG}")
    string(REPLACE "}}" "${brace}" spelled "${spelled}")
    string(REGEX REPLACE "{[^}]*}" "" spelled "${spelled}")
    string(REGEX REPLACE "^[\\/][\\/][?][\\/]" "" spelled "${spelled}")
    string(REGEX MATCH "[<>\"|?*]" forbidden "${spelled}")
    if(NOT forbidden STREQUAL "")
        tovarn_refuse(TOVARN_RUNTIME_LOG "${TOVARN_RUNTIME_LOG}"
            "holds ${forbidden}, which Windows allows in no file or folder name")
    endif()
    # Each component as Windows reads it for a device name: the name before its first dot,
    # without the spaces at its end, as far as the template spells it out before a token.
    # (A ; stands in for a list separator while the components are taken apart.)
    string(ASCII 1 semicolon)
    string(REPLACE ";" "${semicolon}" components "${TOVARN_RUNTIME_LOG}")
    string(REGEX REPLACE "[\\/]" ";" components "${components}")
    foreach(component IN LISTS components)
        string(REPLACE "${semicolon}" ";" component "${component}")
        string(REGEX MATCH "^([^{}]|{{|}})+" literal "${component}")
        if(NOT literal STREQUAL component AND NOT literal MATCHES "\\.")
            continue()  # the name's end comes from a token
        endif()
        string(REPLACE "{{" "{" literal "${literal}")
        string(REPLACE "}}" "}" literal "${literal}")
        string(REGEX REPLACE "\\..*$" "" device "${literal}")
        string(REGEX REPLACE " +$" "" device "${device}")
        string(TOUPPER "${device}" device)
        if(device MATCHES "^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$)$" OR device MATCHES "^(COM|LPT)([1-9]|¹|²|³)$")
            tovarn_refuse(TOVARN_RUNTIME_LOG "${TOVARN_RUNTIME_LOG}"
                "goes through ${component}, which Windows takes for the device ${device}, not a file")
        endif()
    endforeach()
endif()

# --- The generated source ---------------------------------------------------------------

# A CMake list as the lines of a C++ array of UTF-16 literals named <name>, appended to the
# variable named <arrays>; <member> is set to how the settings refer to it ({} for an empty
# list).
function(tovarn_settings_list arrays member name)
    if(ARGC EQUAL 3)
        set(${member} "{}" PARENT_SCOPE)
        return()
    endif()
    set(text "${${arrays}}\nconstexpr std::u16string_view ${name}[] = {\n")
    foreach(item IN LISTS ARGN)
        tovarn_u16_literal(literal "${item}")
        string(APPEND text "    ${literal},\n")
    endforeach()
    string(APPEND text "};\n")
    set(${arrays} "${text}" PARENT_SCOPE)
    set(${member} "${name}" PARENT_SCOPE)
endfunction()

# Writes <source>, the definition of release_settings. configure_file leaves the file alone
# when its text is the same, so a configure step that changes no input recompiles nothing.
function(tovarn_generate_release_settings source)
    set(TOVARN_SETTINGS_INCLUDES "")
    set(settings_arrays "")
    tovarn_settings_list(settings_arrays runtime_options runtime_options ${TOVARN_RUNTIME_OPTIONS})
    tovarn_settings_list(settings_arrays user_options_files user_options_files
        ${TOVARN_USER_OPTIONS_FILES})
    # The restart code, and the clock that measures the runs, in a release that restarts.
    if(TOVARN_RESTART_CODE_VALUE STREQUAL "")
        set(restarts nullptr)
    else()
        string(APPEND TOVARN_SETTINGS_INCLUDES "#include \"platform/run_clock.hpp\"\n")
        string(APPEND settings_arrays
            "\nconstexpr Restarts restarts{.exit_code = ${TOVARN_RESTART_CODE_VALUE}u, .clock_ms = run_clock_ms};\n")
        set(restarts &restarts)
    endif()
    if(settings_arrays STREQUAL "")
        set(TOVARN_SETTINGS_LISTS "")
    else()
        set(TOVARN_SETTINGS_LISTS "\nnamespace {\n${settings_arrays}\n}  // namespace\n")
    endif()
    if(TOVARN_FORWARD_ARGUMENTS)
        string(APPEND TOVARN_SETTINGS_INCLUDES "#include \"platform/launcher_arguments.hpp\"\n")
        set(forwarded launcher_arguments)
    else()
        set(forwarded nullptr)
    endif()
    # The console launcher starts java.exe with its own standard handles and keeps itself
    # waiting through Ctrl+C; only its image holds the code of console control.
    if(TOVARN_CONSOLE)
        string(APPEND TOVARN_SETTINGS_INCLUDES "#include \"platform/console_control.hpp\"\n")
        set(program console_program_file_name)
        set(runtime_output StreamChoice::Inherit)
        set(console_control &shared_console_control)
    elseif(NOT TOVARN_RUNTIME_LOG STREQUAL "")
        # The windowed launcher that keeps the runtime's log hands both streams to it.
        set(program windowed_program_file_name)
        set(runtime_output StreamChoice::Log)
        set(console_control nullptr)
    else()
        set(program windowed_program_file_name)
        set(runtime_output StreamChoice::Null)
        set(console_control nullptr)
    endif()
    if(TOVARN_EXIT_STATUS STREQUAL "runtime")
        set(exit_status ExitStatus::Runtime)
    else()
        set(exit_status ExitStatus::Zero)
    endif()
    # Short paths: the plan that gives them, which only such an image holds.
    if(TOVARN_SHORT_PATHS)
        string(APPEND TOVARN_SETTINGS_INCLUDES "#include \"readable_plan.hpp\"\n")
        string(APPEND TOVARN_SETTINGS_LISTS
            "\nPlanOutcome release_readable_plan(const NativePath& executable_path, const PlanQueries& system,\n"
            "                                  const LaunchSettings& settings)\n"
            "{\n"
            "    return plan_with_readable_paths(executable_path, system, settings);\n"
            "}\n")
        set(short_paths true)
    else()
        set(short_paths false)
    endif()
    # A command line that holds more than the launcher's folder can pass what CreateProcessW
    # takes: the launcher then refuses it itself, as Windows does, where Wine would cut it.
    if(NOT TOVARN_RUNTIME_OPTIONS STREQUAL "" OR NOT TOVARN_USER_OPTIONS_FILES STREQUAL ""
            OR TOVARN_FORWARD_ARGUMENTS OR NOT TOVARN_MAIN_CLASS STREQUAL TOVARN_DEFAULT_TOVARN_MAIN_CLASS)
        set(limit_command_line true)
    else()
        set(limit_command_line false)
    endif()
    tovarn_u16_literal(main_class "${TOVARN_MAIN_CLASS}")
    tovarn_u16_literal(working_folder "${TOVARN_WORKING_FOLDER}")
    set(TOVARN_SETTINGS_MEMBERS "")
    string(APPEND TOVARN_SETTINGS_MEMBERS
        "    .main_class = ${main_class},\n"
        "    .runtime_options = ${runtime_options},\n"
        "    .forwarded_arguments = ${forwarded},\n"
        "    .user_options_files = ${user_options_files},\n"
        "    .working_folder = ${working_folder},\n"
        "    .program_file_name = ${program},\n"
        "    .runtime_stdout = ${runtime_output},\n"
        "    .runtime_stderr = ${runtime_output},\n"
        "    .console_control = ${console_control},\n"
        "    .exit_status = ${exit_status},\n"
        "    .short_paths = ${short_paths},\n"
        "    .limit_command_line = ${limit_command_line},\n"
        "    .restarts = ${restarts},\n")
    # The message boxes and the log: a value of their own, and their code named, only when
    # the release asks for one of them, so that any other image holds none of it.
    if(TOVARN_FAILURE_DIALOG OR NOT TOVARN_RUNTIME_MISSING_TEXT STREQUAL ""
            OR NOT TOVARN_RUNTIME_LOG STREQUAL "")
        string(APPEND TOVARN_SETTINGS_INCLUDES "#include \"visible_run.hpp\"\n")
        tovarn_u16_literal(product_name "${TOVARN_PRODUCT_NAME}")
        if(TOVARN_FAILURE_DIALOG)
            set(failure_dialog true)
            tovarn_u16_literal(failure_text "${TOVARN_FAILURE_TEXT}")
        else()
            set(failure_dialog false)
            set(failure_text "{}")
        endif()
        tovarn_u16_literal(runtime_missing_text "${TOVARN_RUNTIME_MISSING_TEXT}")
        tovarn_u16_literal(runtime_log "${TOVARN_RUNTIME_LOG}")
        string(APPEND TOVARN_SETTINGS_LISTS
            "\nconstexpr VisibleSettings visible_settings{\n"
            "    .product_name = ${product_name},\n"
            "    .failure_dialog = ${failure_dialog},\n"
            "    .failure_text = ${failure_text},\n"
            "    .runtime_missing_text = ${runtime_missing_text},\n"
            "    .runtime_log = ${runtime_log},\n"
            "    .runtime_log_limit = ${TOVARN_RUNTIME_LOG_LIMIT_BYTES}u,\n"
            "    .run = &visible_run,\n"
            "};\n")
        string(APPEND TOVARN_SETTINGS_MEMBERS "    .visible = &visible_settings,\n")
    endif()
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/release_settings.cpp.in ${source} @ONLY)
endfunction()
