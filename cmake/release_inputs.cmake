# What a team that ships an application with the launcher sets for each release: the table
# of release inputs, one declaration each (cmake/input_table.cmake says what a declaration
# holds). Every input is a cache variable whose default gives the launcher exactly as it is
# without one; a configured value reaches the code only through the files generated from
# the table (cmake/release_settings.cmake).
#
# Included before project(), and then walked by tovarn_check_release_inputs: every input is
# checked first, and a bad one stops the configure step with one line before any compiler is
# looked for. A script that only needs the table (its names, its defaults) includes this
# file alone.

include(${CMAKE_CURRENT_LIST_DIR}/input_table.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/input_checks.cmake)

cmake_path(SET tovarn_default_icon NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../res/icon.png")

# The version block.
tovarn_input(TOVARN_VERSION STRING "0.1.0" "Version: 1 to 4 dot-separated numbers, each 0-65535"
    CHECK tovarn_check_version)
tovarn_input(TOVARN_VERSION_TEXT STRING "" "FileVersion and ProductVersion of the version block (empty: the version)"
    CHECK tovarn_check_text)
tovarn_input(TOVARN_PRODUCT_NAME STRING "TovarnLauncher" "ProductName of the version block"
    CHECK tovarn_check_required_text)
tovarn_input(TOVARN_FILE_DESCRIPTION STRING "" "FileDescription of the version block (empty: the product name)"
    CHECK tovarn_check_text)
tovarn_input(TOVARN_COMPANY_NAME STRING "" "CompanyName of the version block (empty: none)"
    CHECK tovarn_check_text)
tovarn_input(TOVARN_COPYRIGHT STRING "" "LegalCopyright of the version block (empty: none)"
    CHECK tovarn_check_text)
tovarn_input(TOVARN_PRODUCT_URL STRING "" "https:// address of the product, for the signature and the package's uninstall entry (empty: none)"
    CHECK tovarn_check_url NEEDS sign package)

# What the launcher starts, and how.
tovarn_input(TOVARN_MAIN_CLASS STRING "qv.molvex.qv.zavodesktop.Launcher" "Main class the runtime starts"
    CHECK tovarn_check_class_name SETTING main_class)
tovarn_input(TOVARN_RUNTIME_OPTIONS STRING "" "Arguments for the runtime before -cp (a CMake list)"
    CHECK tovarn_check_runtime_options SETTING runtime_options LIST)
tovarn_input(TOVARN_OUTPUT_NAME STRING "TovarnLauncher" "File name of the launcher, without .exe"
    CHECK tovarn_check_file_name)
tovarn_input(TOVARN_FORWARD_ARGUMENTS BOOL OFF
    "Pass the launcher's own arguments on after the main class (unset: OFF, ON for the console launcher)"
    CONSOLE_DEFAULT ON CHECK tovarn_check_boolean SETTING FROM tovarn_forwarding_setting)
tovarn_input(TOVARN_USER_OPTIONS_FILES STRING ""
    "Options files for the runtime, passed as @<path> when they exist (a CMake list of templates)"
    CHECK tovarn_check_options_files SETTING user_options_files LIST)
tovarn_input(TOVARN_WORKING_FOLDER STRING ""
    "The folder the runtime starts in, a template (empty: the launcher's own current folder)"
    CHECK tovarn_check_working_folder SETTING working_folder)
tovarn_input(TOVARN_CONSOLE BOOL OFF
    "Build the console launcher: it starts java.exe on its own console and standard handles"
    CHECK tovarn_check_form SETTING FROM tovarn_form_settings)
tovarn_input(TOVARN_EXIT_STATUS STRING zero
    "The launcher's status once the runtime has ended: zero, or runtime (its exit code) (unset: zero, runtime for the console launcher)"
    CONSOLE_DEFAULT runtime CHECK tovarn_check_exit_status SETTING FROM tovarn_exit_status_setting)
tovarn_input(TOVARN_SHORT_PATHS BOOL OFF
    "Give the runtime the short form of a path it could not read (a letter outside its code page, a ;)"
    CHECK tovarn_check_boolean SETTING FROM tovarn_short_paths_setting)
tovarn_input(TOVARN_RESTART_EXIT_CODE STRING ""
    "The runtime's exit code on which the launcher starts it again (empty: none)"
    CHECK tovarn_check_restart_code SETTING FROM tovarn_restarts_setting)

# The message boxes and the runtime's log (their settings: cmake/release_settings.cmake).
tovarn_input(TOVARN_FAILURE_DIALOG BOOL OFF "Show a fatal failure's report in a message box too"
    CHECK tovarn_check_boolean)
tovarn_input(TOVARN_FAILURE_TEXT STRING "" "The text above the report in the failure message box"
    CHECK tovarn_check_box_text NEEDS TOVARN_FAILURE_DIALOG=ON)
tovarn_input(TOVARN_RUNTIME_MISSING_TEXT STRING ""
    "A message box's text when the runtime is absent (empty: none)"
    CHECK tovarn_check_box_text)
tovarn_input(TOVARN_RUNTIME_LOG STRING ""
    "The file the runtime's output is appended to, a template (empty: the null device)"
    CHECK tovarn_check_log_file WARN tovarn_warn_log_in_launcher_folder
    CONFLICTS TOVARN_CONSOLE=ON
        "is for the windowed launcher: the console launcher (TOVARN_CONSOLE) hands its own output streams to the runtime")
tovarn_input(TOVARN_RUNTIME_LOG_LIMIT STRING "10 MiB"
    "The log's size above which it is set aside as <name>.1 at start: a number and B, KiB, MiB, GiB, TiB, kB, MB or GB"
    CHECK tovarn_check_size NEEDS TOVARN_RUNTIME_LOG)

# The Windows Installer package that `make package` builds (tools/package), which also takes
# the product name, the company, the version, the product's address, the output name and the
# launcher's form from above. None of these reaches the launcher. A package needs its two
# folders and its upgrade code: each of the three needs the next, round the three, so that
# none has an effect without the other two and a refusal names the one missing. The others
# need the upgrade code, and with it the package.
tovarn_input(TOVARN_PACKAGE_RUNTIME PATH ""
    "The folder that becomes jre in the package: it holds bin/javaw.exe (bin/java.exe for the console launcher)"
    CHECK tovarn_check_package_runtime NEEDS TOVARN_PACKAGE_LIB package)
tovarn_input(TOVARN_PACKAGE_LIB PATH "" "The folder that becomes lib in the package: the application's archives"
    CHECK tovarn_check_package_folder NEEDS TOVARN_UPGRADE_CODE package)
tovarn_input(TOVARN_UPGRADE_CODE STRING ""
    "The product's upgrade code, a GUID kept for the product's whole life (required for make package)"
    CHECK tovarn_check_upgrade_code NEEDS TOVARN_PACKAGE_RUNTIME package)
tovarn_input(TOVARN_PACKAGE_SCOPE STRING machine
    "Who the package installs for: machine (Program Files), user (the user's own programs folder) or both (two packages)"
    CHECK tovarn_check_package_scope NEEDS TOVARN_UPGRADE_CODE package)
tovarn_input(TOVARN_INSTALL_FOLDER STRING "" "The install folder's name (empty: the product name)"
    CHECK tovarn_check_install_folder NEEDS TOVARN_UPGRADE_CODE package)
tovarn_input(TOVARN_DESKTOP_SHORTCUT BOOL OFF "Make a desktop shortcut as well as the Start-menu one"
    CHECK tovarn_check_boolean NEEDS TOVARN_UPGRADE_CODE package)
tovarn_input(TOVARN_FILE_TYPES STRING ""
    "File types the package registers to open with the launcher: a CMake list of .<extension>=<description>"
    CHECK tovarn_check_file_types NEEDS TOVARN_FORWARD_ARGUMENTS=ON TOVARN_UPGRADE_CODE package)
tovarn_input(TOVARN_HELP_URL STRING "" "https:// address of the product's help, for the package's uninstall entry (empty: none)"
    CHECK tovarn_check_url NEEDS TOVARN_UPGRADE_CODE package)

# The icon comes last: decoding it takes longer than any other check, and a fault elsewhere
# is found without it.
tovarn_input(TOVARN_ICON FILEPATH "${tovarn_default_icon}" "Application icon: a square 8-bit RGBA PNG, or an .ico file"
    CHECK tovarn_check_icon)

# The release as a whole.
tovarn_release_check(tovarn_check_version_block)
tovarn_release_check(tovarn_check_package)
