# What a team that ships an application with the launcher sets for each release. Every
# input is a cache variable whose default gives the launcher exactly as it is without one;
# a configured value reaches the code only through the files generated here.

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

# A text as a C++ UTF-16 literal: the source is UTF-8, so only the backslash and the
# quotation mark need escaping (control characters are refused before this).
function(tovarn_u16_literal out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${out} "u\"${text}\"" PARENT_SCOPE)
endfunction()

# The header that the launch plan reads its configured values from.
function(tovarn_generate_launch_inputs header)
    tovarn_u16_literal(TOVARN_MAIN_CLASS_CXX "${TOVARN_MAIN_CLASS}")
    set(TOVARN_RUNTIME_OPTIONS_CXX "")
    set(TOVARN_RUNTIME_OPTIONS_COUNT 0)
    foreach(option IN LISTS TOVARN_RUNTIME_OPTIONS)
        tovarn_u16_literal(literal "${option}")
        if(TOVARN_RUNTIME_OPTIONS_COUNT GREATER 0)
            string(APPEND TOVARN_RUNTIME_OPTIONS_CXX ", ")
        endif()
        string(APPEND TOVARN_RUNTIME_OPTIONS_CXX "${literal}")
        math(EXPR TOVARN_RUNTIME_OPTIONS_COUNT "${TOVARN_RUNTIME_OPTIONS_COUNT} + 1")
    endforeach()
    if(TOVARN_FORWARD_ARGUMENTS)
        set(TOVARN_FORWARD_ARGUMENTS_CXX true)
    else()
        set(TOVARN_FORWARD_ARGUMENTS_CXX false)
    endif()
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/release_inputs.hpp.in ${header} @ONLY)
endfunction()
