# What the build is made from: the two files that the release inputs reach the launcher
# through, written once every input is accepted.
#   <build>/generated/release_settings.cpp   the release's settings value (its type is
#                                            src/launch_settings.hpp)
#   <build>/generated/launcher.rc            the resource script, beside a copy of the icon
# The members of the settings value come from the inputs' declarations (SETTING), in the
# table's order; what no declaration can say (the message boxes and the log, which several
# inputs make together) is written here.

# Whether the release shows message boxes or keeps the runtime's log, so that its image holds
# that code (and its tests check it).
if(TOVARN_FAILURE_DIALOG OR NOT TOVARN_RUNTIME_MISSING_TEXT STREQUAL "" OR NOT TOVARN_RUNTIME_LOG STREQUAL "")
    set(TOVARN_VISIBLE TRUE)
else()
    set(TOVARN_VISIBLE FALSE)
endif()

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

# --- The settings source ----------------------------------------------------------------

# The headers that a release's settings may name, in the order the source includes them, so
# that the source does not depend on the order in which the settings ask for them.
set(TOVARN_SETTINGS_HEADERS readable_plan.hpp platform/run_clock.hpp platform/launcher_arguments.hpp
    platform/console_control.hpp visible_run.hpp)

# For the macros that write a setting (SETTING FROM), which run in the scope of
# tovarn_generate_release_settings: a line of the settings value, a definition before it
# (of the source's own, or one that the rest of the launcher links to), a header that the
# source needs.
function(tovarn_settings_member member value)
    set(members "${members}    .${member} = ${value},\n" PARENT_SCOPE)
endfunction()
function(tovarn_settings_definition text)
    set(definitions "${definitions}${text}" PARENT_SCOPE)
endfunction()
function(tovarn_settings_external_definition text)
    set(externals "${externals}${text}" PARENT_SCOPE)
endfunction()
function(tovarn_settings_header header)
    set(headers ${headers} ${header} PARENT_SCOPE)
endfunction()

# A CMake list as a C++ array of UTF-16 literals named <name>, as a definition; <reference> is
# set to how the settings refer to it ({} for an empty list).
function(tovarn_settings_list reference name)
    if(ARGC EQUAL 2)
        set(${reference} "{}" PARENT_SCOPE)
        return()
    endif()
    set(text "\nconstexpr std::u16string_view ${name}[] = {\n")
    foreach(item IN LISTS ARGN)
        tovarn_u16_literal(literal "${item}")
        string(APPEND text "    ${literal},\n")
    endforeach()
    string(APPEND text "};\n")
    set(definitions "${definitions}${text}" PARENT_SCOPE)
    set(${reference} "${name}" PARENT_SCOPE)
endfunction()

# The members that a declaration names with SETTING FROM. Each is a macro, so that what it
# writes stays in the scope of tovarn_generate_release_settings.

# The arguments passed on after the main class: their source, in a release that passes them.
macro(tovarn_forwarding_setting)
    if(TOVARN_FORWARD_ARGUMENTS)
        tovarn_settings_header(platform/launcher_arguments.hpp)
        tovarn_settings_member(forwarded_arguments launcher_arguments)
    else()
        tovarn_settings_member(forwarded_arguments nullptr)
    endif()
endmacro()

# The console launcher starts java.exe with its own standard handles and keeps itself
# waiting through Ctrl+C; only its image holds the code of console control. The windowed
# launcher that keeps the runtime's log hands both streams to it.
macro(tovarn_form_settings)
    if(TOVARN_CONSOLE)
        tovarn_settings_header(platform/console_control.hpp)
        set(tovarn_program console_program_file_name)
        set(tovarn_output StreamChoice::Inherit)
        set(tovarn_console_control &shared_console_control)
    elseif(NOT TOVARN_RUNTIME_LOG STREQUAL "")
        set(tovarn_program windowed_program_file_name)
        set(tovarn_output StreamChoice::Log)
        set(tovarn_console_control nullptr)
    else()
        set(tovarn_program windowed_program_file_name)
        set(tovarn_output StreamChoice::Null)
        set(tovarn_console_control nullptr)
    endif()
    tovarn_settings_member(program_file_name ${tovarn_program})
    tovarn_settings_member(runtime_stdout ${tovarn_output})
    tovarn_settings_member(runtime_stderr ${tovarn_output})
    tovarn_settings_member(console_control ${tovarn_console_control})
endmacro()

macro(tovarn_exit_status_setting)
    if(TOVARN_EXIT_STATUS STREQUAL "runtime")
        tovarn_settings_member(exit_status ExitStatus::Runtime)
    else()
        tovarn_settings_member(exit_status ExitStatus::Zero)
    endif()
endmacro()

# Short paths: the plan that gives them, which only such an image holds (readable_plan.hpp
# declares it weak, and this is its definition). And whether the launcher itself refuses a
# command line longer than CreateProcessW takes, where Wine would cut it short: in a release
# whose line can hold more than the launcher's folder.
macro(tovarn_short_paths_setting)
    if(TOVARN_SHORT_PATHS)
        tovarn_settings_header(readable_plan.hpp)
        string(CONCAT tovarn_readable_plan
            "\nPlanOutcome release_readable_plan(const NativePath& executable_path, const PlanQueries& system,\n"
            "                                  const LaunchSettings& settings)\n"
            "{\n"
            "    return plan_with_readable_paths(executable_path, system, settings);\n"
            "}\n")
        tovarn_settings_external_definition("${tovarn_readable_plan}")
        tovarn_settings_member(short_paths true)
    else()
        tovarn_settings_member(short_paths false)
    endif()
    if(NOT TOVARN_RUNTIME_OPTIONS STREQUAL "" OR NOT TOVARN_USER_OPTIONS_FILES STREQUAL ""
            OR TOVARN_FORWARD_ARGUMENTS OR NOT TOVARN_MAIN_CLASS STREQUAL TOVARN_DEFAULT_TOVARN_MAIN_CLASS)
        tovarn_settings_member(limit_command_line true)
    else()
        tovarn_settings_member(limit_command_line false)
    endif()
endmacro()

# The restart code, and the clock that measures the runs, in a release that restarts.
macro(tovarn_restarts_setting)
    if(TOVARN_RESTART_CODE_VALUE STREQUAL "")
        tovarn_settings_member(restarts nullptr)
    else()
        tovarn_settings_header(platform/run_clock.hpp)
        tovarn_settings_definition(
            "\nconstexpr Restarts restarts{.exit_code = ${TOVARN_RESTART_CODE_VALUE}u, .clock_ms = run_clock_ms};\n")
        tovarn_settings_member(restarts &restarts)
    endif()
endmacro()

# The message boxes and the log: a value of their own, and their code named, only when the
# release asks for one of them, so that any other image holds none of it. Sets
# <definition> to that value's definition, which follows the others (empty: none).
macro(tovarn_visible_settings definition)
    set(${definition} "")
    if(TOVARN_VISIBLE)
        tovarn_settings_header(visible_run.hpp)
        tovarn_u16_literal(tovarn_product_name "${TOVARN_PRODUCT_NAME}")
        if(TOVARN_FAILURE_DIALOG)
            set(tovarn_failure_dialog true)
            tovarn_u16_literal(tovarn_failure_text "${TOVARN_FAILURE_TEXT}")
        else()
            set(tovarn_failure_dialog false)
            set(tovarn_failure_text "{}")
        endif()
        tovarn_u16_literal(tovarn_missing_text "${TOVARN_RUNTIME_MISSING_TEXT}")
        tovarn_u16_literal(tovarn_runtime_log "${TOVARN_RUNTIME_LOG}")
        # The reading order of each box, as its text's check found it (cmake/box_texts.cmake).
        set(tovarn_failure_right_to_left false)
        if(TOVARN_FAILURE_DIALOG AND TOVARN_FAILURE_TEXT_RIGHT_TO_LEFT)
            set(tovarn_failure_right_to_left true)
        endif()
        set(tovarn_missing_right_to_left false)
        if(TOVARN_RUNTIME_MISSING_TEXT_RIGHT_TO_LEFT)
            set(tovarn_missing_right_to_left true)
        endif()
        # The paths that the runtime gets as they are, for the log: only short paths note any.
        set(tovarn_unreadable_path "")
        if(TOVARN_SHORT_PATHS)
            set(tovarn_unreadable_path "    .unreadable_path = &note_unreadable_path,\n")
        endif()
        string(CONCAT ${definition}
            "\nconstexpr VisibleSettings visible_settings{\n"
            "    .product_name = ${tovarn_product_name},\n"
            "    .failure_dialog = ${tovarn_failure_dialog},\n"
            "    .failure_text_right_to_left = ${tovarn_failure_right_to_left},\n"
            "    .runtime_missing_text_right_to_left = ${tovarn_missing_right_to_left},\n"
            "    .failure_text = ${tovarn_failure_text},\n"
            "    .runtime_missing_text = ${tovarn_missing_text},\n"
            "    .runtime_log = ${tovarn_runtime_log},\n"
            "    .runtime_log_limit = ${TOVARN_RUNTIME_LOG_LIMIT_BYTES}u,\n"
            "    .run = &visible_run,\n"
            "${tovarn_unreadable_path}"
            "};\n")
        tovarn_settings_member(visible &visible_settings)
    endif()
endmacro()

# Writes <source>, the definition of release_settings: for each input with a SETTING, in the
# table's order, a text or a list as it is, or what its function writes; then the message
# boxes and the log. configure_file leaves the file alone when its text is the same, so a
# configure step that changes no input recompiles nothing.
function(tovarn_generate_release_settings source)
    set(members "")
    set(definitions "")
    set(externals "")
    set(headers "")
    foreach(variable IN LISTS TOVARN_INPUTS)
        set(setting ${TOVARN_SETTING_${variable}})
        if(NOT setting)
            continue()
        endif()
        list(POP_FRONT setting member kind)
        if(member STREQUAL "FROM")
            cmake_language(CALL ${kind})
        elseif(kind STREQUAL "LIST")
            tovarn_settings_list(value ${member} ${${variable}})
            tovarn_settings_member(${member} ${value})
        else()
            tovarn_u16_literal(value "${${variable}}")
            tovarn_settings_member(${member} ${value})
        endif()
    endforeach()
    tovarn_visible_settings(visible)

    set(TOVARN_SETTINGS_INCLUDES "")
    foreach(header IN LISTS TOVARN_SETTINGS_HEADERS)
        if(header IN_LIST headers)
            string(APPEND TOVARN_SETTINGS_INCLUDES "#include \"${header}\"\n")
        endif()
    endforeach()
    if(definitions STREQUAL "")
        set(TOVARN_SETTINGS_LISTS "")
    else()
        set(TOVARN_SETTINGS_LISTS "\nnamespace {\n${definitions}\n}  // namespace\n")
    endif()
    string(APPEND TOVARN_SETTINGS_LISTS "${externals}${visible}")
    set(TOVARN_SETTINGS_MEMBERS "${members}")
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/release_settings.cpp.in ${source} @ONLY)
endfunction()

# --- The resource script ----------------------------------------------------------------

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
