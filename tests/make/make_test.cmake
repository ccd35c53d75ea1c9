# make's command line and the build folders, by configure steps alone (nothing is compiled):
#   - make knows every release input that the configure step declares;
#   - a release input given as make VAR=value reaches the build's cache exactly as typed,
#     whatever make or the shell would make of it;
#   - each build folder owns its output: build/windows writes dist/, any other build
#     <build>/dist, and the worked example's two builds named Zolw (doc/release-inputs.md) write two files;
#   - a dist folder that another build writes is refused with one line, and the refused
#     value is not kept;
#   - a build removes the launcher it made before when the launcher's name or folder
#     changes, and nothing else;
#   - <build>/launcher.info names the launcher.
#
# Usage: cmake -D SOURCE_DIR=<source folder> -D WORK_DIR=<scratch folder> [-D MAKE=make]
#              -P make_test.cmake
# WORK_DIR is emptied first.
cmake_minimum_required(VERSION 3.25)

foreach(variable SOURCE_DIR WORK_DIR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "make_test: ${variable} is not set")
    endif()
endforeach()
if(NOT MAKE)
    set(MAKE make)
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(REAL_PATH "${WORK_DIR}" work)
# find_line, the check of a refusal's line that the tables of refused inputs use.
include(${CMAKE_CURRENT_LIST_DIR}/../config/configure_cases.cmake)

set(failures "")
set(checks 0)
# check(<what> <condition...>): records a failure when the condition, an if() expression of
# variable names and plain words, does not hold. Called from a function, that function
# passes checks and failures on to its caller.
function(check what)
    math(EXPR checks "${checks} + 1")
    if(${ARGN})
        message(STATUS "ok - ${what}")
    else()
        message(STATUS "FAIL - ${what}")
        string(APPEND failures "\n  ${what}")
    endif()
    set(checks ${checks} PARENT_SCOPE)
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Runs make configure BUILD=<build> [<assignment>] in the source folder, as a shell would
# start it afresh: no variable, flag or job server of a make that runs this test is passed
# on. The assignment is one argument of make, whatever it holds, with no shell between.
function(make_configure status_out output_out build)
    set(command ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
        ${MAKE} --no-print-directory -C "${SOURCE_DIR}" configure "BUILD=${build}")
    if(ARGC GREATER 3)
        execute_process(COMMAND ${command} "${ARGV3}"
            RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    else()
        execute_process(COMMAND ${command}
            RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    endif()
    set(${status_out} "${status}" PARENT_SCOPE)
    set(${output_out} "${output}" PARENT_SCOPE)
endfunction()

# cmake itself, in the source folder (where the presets are), with these arguments.
function(cmake_configure status_out output_out)
    execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} WORKING_DIRECTORY "${SOURCE_DIR}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${status_out} "${status}" PARENT_SCOPE)
    set(${output_out} "${output}" PARENT_SCOPE)
endfunction()

# The launcher that <build>/launcher.info names.
function(launcher_of out build)
    set(launcher "")
    if(EXISTS "${build}/launcher.info")
        file(READ "${build}/launcher.info" info)
        if(info MATCHES "(^|\n)launcher=([^\n]*)\n")
            set(launcher "${CMAKE_MATCH_2}")
        endif()
    endif()
    set(${out} "${launcher}" PARENT_SCOPE)
endfunction()

# Whether <output> holds <line> as a line of its own, and exactly one error.
function(has_one_error_line out output line)
    find_line(found errors "${output}" "${line}")
    if(found AND errors EQUAL 1)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# --- The inputs that make knows -------------------------------------------------------------
# make takes the inputs' names from their declarations in cmake/release_inputs.cmake; it must
# know each input that the configure step declares, or it would drop a value given for one
# without a word. The configure step's own list is read by including the file in a script,
# where each input holds its default.
file(WRITE "${work}/declared_inputs.cmake"
    "cmake_minimum_required(VERSION 3.25)\n"
    "include([==[${SOURCE_DIR}/cmake/release_inputs.cmake]==])\n"
    "message(\"\${TOVARN_INPUTS}\")\n")
execute_process(COMMAND ${CMAKE_COMMAND} -P "${work}/declared_inputs.cmake"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE declared ERROR_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
        ${MAKE} --no-print-directory -s -C "${SOURCE_DIR}"
        "--eval=tovarn-release-inputs: ; @echo $(RELEASE_INPUTS)" tovarn-release-inputs
    RESULT_VARIABLE make_status OUTPUT_VARIABLE known ERROR_VARIABLE make_error
    OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE " " ";" known "${known}")
check("make knows every release input that the configure step declares, in its order (declared: ${declared}; make: ${known}${make_error})"
    status EQUAL 0 AND make_status EQUAL 0 AND declared MATCHES "^TOVARN_" AND known STREQUAL declared)

# --- Values through make's command line ---------------------------------------------------
# make expands $ in a variable (org.example.App$Main became org.example.Appain, and $(CURDIR)
# the source folder); the shell would read quotes, backslashes and ; . Each value is given
# as the single argument VAR=value and read back from the cache.
set(values "${work}/values")
function(through_make variable value)
    make_configure(status output "${values}" "${variable}=${value}")
    set(cached_${variable} "<not in the cache>")
    load_cache("${values}" READ_WITH_PREFIX cached_ ${variable})
    set(cached "${cached_${variable}}")
    check("make '${variable}=${value}' reaches the cache as typed (status ${status}, cached: ${cached})"
        status EQUAL 0 AND cached STREQUAL value)
    if(NOT status EQUAL 0)
        message(STATUS "${output}")
    endif()
    set(checks ${checks} PARENT_SCOPE)
    set(failures "${failures}" PARENT_SCOPE)
endfunction()
through_make(TOVARN_MAIN_CLASS "org.example.App$Main")
through_make(TOVARN_COPYRIGHT "$HOME")
through_make(TOVARN_COPYRIGHT "$$5, $$$$")
through_make(TOVARN_COPYRIGHT "$(CURDIR) \${CURDIR} $(shell id)")
through_make(TOVARN_COPYRIGHT "100% Kruk, %s %%")
through_make(TOVARN_COPYRIGHT "Spółka \"Kruk\" i 'Wróbel'")
through_make(TOVARN_COPYRIGHT "C:\\Kruk\\ \\\\server\\share\\")
through_make(TOVARN_CONSOLE "ON")
through_make(TOVARN_EXIT_STATUS "runtime")
through_make(TOVARN_RESTART_EXIT_CODE "0xC0DE0001")
through_make(TOVARN_COPYRIGHT "Kruk; Wróbel # `id` * ?")
through_make(TOVARN_RUNTIME_OPTIONS "-Dapp.home=$(HOME);-Dapp.cost=$$5;-Xmx512m")
through_make(TOVARN_PRODUCT_NAME "Żółw \"Edytor\" \\")
through_make(TOVARN_PRODUCT_URL "https://zolw.example.com/edytor?wersja=2&jezyk=pl#pobierz")

# launcher.info carries the product name and the URL on to the signing.
file(READ "${values}/launcher.info" info)
set(expected "description=Żółw \"Edytor\" \\\nurl=https://zolw.example.com/edytor?wersja=2&jezyk=pl#pobierz\n")
string(FIND "${info}" "${expected}" at)
check("launcher.info names the product name and the URL" NOT at EQUAL -1)

# A relative icon path is taken from make's folder, the source folder, as cmake -D takes it
# from the current one.
make_configure(status output "${values}" "TOVARN_ICON=tests/config/icons/square-48.png")
set(cached_TOVARN_ICON "<not in the cache>")
load_cache("${values}" READ_WITH_PREFIX cached_ TOVARN_ICON)
set(expected "${SOURCE_DIR}/tests/config/icons/square-48.png")
check("make TOVARN_ICON=<relative path> is taken from the source folder (status ${status}, cached: ${cached_TOVARN_ICON})"
    status EQUAL 0 AND cached_TOVARN_ICON STREQUAL expected)

# A trailing space, which cmake -D drops: either the value is taken as it is, or the input
# checks refuse it in a line that shows it with its space. Either way it reached the
# configure step whole.
set(value "Kruk ")
make_configure(status output "${values}" "TOVARN_COPYRIGHT=${value}")
set(cached_TOVARN_COPYRIGHT "<not in the cache>")
load_cache("${values}" READ_WITH_PREFIX cached_ TOVARN_COPYRIGHT)
set(arrived FALSE)
if(status EQUAL 0 AND cached_TOVARN_COPYRIGHT STREQUAL value)
    set(arrived TRUE)
elseif(NOT status EQUAL 0 AND output MATCHES "TOVARN_COPYRIGHT \"${value}\": ")
    set(arrived TRUE)
endif()
check("make 'TOVARN_COPYRIGHT=${value}' reaches the configure step with its trailing space (status ${status}, cached: ${cached_TOVARN_COPYRIGHT})"
    arrived)

# White space at a value's start, which make drops before any makefile sees the value: the
# configure step reads the value from make's own command line and refuses it, as it does
# everywhere else, and the folder keeps what it had.
set(blanks "${work}/blanks")
foreach(case "TOVARN_PRODUCT_NAME=  Leading|  Leading|TovarnLauncher"
        "TOVARN_RESTART_EXIT_CODE= 75| 75|" "TOVARN_COPYRIGHT:=\tKruk|<U+0009>Kruk|"
        "TOVARN_COPYRIGHT=\nKruk|<U+000A>Kruk|"
        # make takes an assignment with blanks before its name too.
        " TOVARN_COPYRIGHT= Kruk| Kruk|")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 assignment)
    list(GET case 1 shown)
    list(GET case 2 stays)
    string(REGEX MATCH "TOVARN_[A-Z_]+" variable "${assignment}")
    make_configure(status output "${blanks}" "${assignment}")
    has_one_error_line(refused "${output}"
        "${variable} \"${shown}\": starts with white space; ${variable} stays \"${stays}\"")
    set(cached_${variable} "<not in the cache>")
    load_cache("${blanks}" READ_WITH_PREFIX cached_ ${variable})
    # (load_cache leaves the variable unset for an empty value.)
    set(kept FALSE)
    if("${cached_${variable}}" STREQUAL "${stays}")
        set(kept TRUE)
    endif()
    check("make '${assignment}' is refused for the white space at its start, in one line, and the cache keeps ${variable}=${stays} (status ${status}, cached: ${cached_${variable}})"
        NOT status EQUAL 0 AND refused AND kept)
    if(NOT refused)
        message(STATUS "${output}")
    endif()
endforeach()

# A change refused for the value it cannot go with names that change, and the folder keeps
# every value it had: make's next build of the folder configures it again and goes through.
set(pair "${work}/pair")
make_configure(status_log output "${pair}" "TOVARN_RUNTIME_LOG={app}\\x.log")
make_configure(status_dialog output "${pair}" "TOVARN_FAILURE_DIALOG=ON")
make_configure(status output "${pair}" "TOVARN_CONSOLE=ON")
has_one_error_line(refused "${output}"
    "TOVARN_CONSOLE \"ON\": cannot go with TOVARN_RUNTIME_LOG \"{app}\\x.log\", which is for the windowed launcher: the console launcher (TOVARN_CONSOLE) hands its own output streams to the runtime; TOVARN_CONSOLE stays \"OFF\"")
set(cached_TOVARN_CONSOLE "<not in the cache>")
load_cache("${pair}" READ_WITH_PREFIX cached_ TOVARN_CONSOLE)
execute_process(COMMAND ${CMAKE_COMMAND} --build "${pair}" --target help
    RESULT_VARIABLE build_status OUTPUT_QUIET ERROR_VARIABLE build_output)
check("make TOVARN_CONSOLE=ON after a log is refused, naming TOVARN_CONSOLE; the cache keeps TOVARN_CONSOLE=OFF and the next build configures the folder again (statuses ${status_log} ${status_dialog} ${status}, cached: ${cached_TOVARN_CONSOLE}, build ${build_status})"
    status_log EQUAL 0 AND status_dialog EQUAL 0 AND NOT status EQUAL 0 AND refused
    AND cached_TOVARN_CONSOLE STREQUAL "OFF" AND build_status EQUAL 0)
if(NOT refused OR NOT build_status EQUAL 0)
    message(STATUS "${output}${build_output}")
endif()

make_configure(status output "")
check("make BUILD= is refused in one line" NOT status EQUAL 0 AND
    output MATCHES "BUILD is empty: name a build folder, or leave BUILD out for build/windows")

# --- Each build folder owns its output ----------------------------------------------------
# The default build and the worked example's user preset, both named Zolw, in a copy of the sources
# (the default is build/windows of the source folder, which this test does not touch).
set(copy "${work}/source")
file(MAKE_DIRECTORY "${copy}/art")
file(COPY "${SOURCE_DIR}/CMakeLists.txt" "${SOURCE_DIR}/CMakePresets.json"
    "${SOURCE_DIR}/cmake" "${SOURCE_DIR}/res" "${SOURCE_DIR}/src" DESTINATION "${copy}")
file(COPY "${SOURCE_DIR}/tools/check-icon" DESTINATION "${copy}/tools")  # the configure step's icon check
file(COPY_FILE "${SOURCE_DIR}/tests/config/icons/two-images.ico" "${copy}/art/zolw.ico")
file(WRITE "${copy}/CMakeUserPresets.json" [=[
{
  "version": 6,
  "configurePresets": [
    {
      "name": "zolw",
      "inherits": "windows",
      "binaryDir": "${sourceDir}/build/zolw",
      "cacheVariables": {
        "TOVARN_VERSION": "2.4.1",
        "TOVARN_PRODUCT_NAME": "Żółw Edytor",
        "TOVARN_ICON": "${sourceDir}/art/zolw.ico",
        "TOVARN_OUTPUT_NAME": "Zolw"
      }
    }
  ]
}
]=])
execute_process(COMMAND ${CMAKE_COMMAND} --preset windows -DTOVARN_BUILD_TESTS=OFF
        -DTOVARN_VERSION=2.4.2 -DTOVARN_ICON=art/zolw.ico -DTOVARN_OUTPUT_NAME=Zolw
    WORKING_DIRECTORY "${copy}" RESULT_VARIABLE status_default OUTPUT_QUIET ERROR_VARIABLE output)
if(NOT status_default EQUAL 0)
    message(STATUS "${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --preset zolw -DTOVARN_BUILD_TESTS=OFF
    WORKING_DIRECTORY "${copy}" RESULT_VARIABLE status_preset OUTPUT_QUIET ERROR_VARIABLE output)
if(NOT status_preset EQUAL 0)
    message(STATUS "${output}")
endif()
launcher_of(default_launcher "${copy}/build/windows")
launcher_of(preset_launcher "${copy}/build/zolw")
check("build/windows writes dist/Zolw.exe (status ${status_default}, launcher.info: ${default_launcher})"
    status_default EQUAL 0 AND default_launcher STREQUAL "${copy}/dist/Zolw.exe")
check("the user preset build/zolw writes build/zolw/dist/Zolw.exe (status ${status_preset}, launcher.info: ${preset_launcher})"
    status_preset EQUAL 0 AND preset_launcher STREQUAL "${copy}/build/zolw/dist/Zolw.exe")

# Any other folder, configured through make.
set(one "${work}/one")
make_configure(status output "${one}")
launcher_of(launcher "${one}")
file(READ "${one}/dist/.tovarn-build" marker)
check("make BUILD=<folder> configures it to write <folder>/dist (status ${status}, launcher.info: ${launcher})"
    status EQUAL 0 AND launcher STREQUAL "${one}/dist/TovarnLauncher.exe")
check("<folder>/dist is marked as the folder's" marker STREQUAL "${one}\n")

# Another build that names the same dist folder is refused; the refused value is not kept,
# so that the next configure step goes through.
set(two "${work}/two")
cmake_configure(status output --preset windows -B "${two}" -DTOVARN_BUILD_TESTS=OFF
    "-DTOVARN_DIST_DIR=${one}/dist")
has_one_error_line(refused "${output}" "TOVARN_DIST_DIR \"${one}/dist\": is the output folder of the build in ${one}, and each build needs a folder of its own; TOVARN_DIST_DIR stays \"${two}/dist\"")
check("a second build is refused the first one's dist folder, in one line" NOT status EQUAL 0 AND refused)
if(NOT refused)
    message(STATUS "${output}")
endif()
file(READ "${one}/dist/.tovarn-build" marker)
check("the refused build leaves the folder's marker as it was" marker STREQUAL "${one}\n")
cmake_configure(status output "${two}")
launcher_of(launcher "${two}")
check("the refused build configures again with its own folder (status ${status}, launcher.info: ${launcher})"
    status EQUAL 0 AND launcher STREQUAL "${two}/dist/TovarnLauncher.exe")

# A folder that CMake would not take as it stands is refused, and the build's marker and
# launcher.info stay with the folder it has.
foreach(case "@is empty" "${work}/a;${work}/b@holds a ;, which CMake reads as a list separator"
        "${work}/x/$<1:genex-evaluated>@holds $<, which CMake reads as a generator expression in a path of the build; name a folder without $<"
        "${work}/x/$(y)@holds $, which the build writes unescaped into its build.ninja, so that ninja would refuse the folder")
    string(FIND "${case}" "@" at)
    string(SUBSTRING "${case}" 0 ${at} value)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${case}" ${at} -1 what)
    # (An argument of its own: cmake_configure would split it at the ;.)
    execute_process(COMMAND ${CMAKE_COMMAND} "${two}" "-DTOVARN_DIST_DIR=${value}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    has_one_error_line(refused "${output}"
        "TOVARN_DIST_DIR \"${value}\": ${what}; TOVARN_DIST_DIR stays \"${two}/dist\"")
    launcher_of(launcher "${two}")
    set(marker "")
    if(EXISTS "${two}/dist/.tovarn-build")
        file(READ "${two}/dist/.tovarn-build" marker)
    endif()
    check("TOVARN_DIST_DIR \"${value}\" is refused in one line, and launcher.info and the marker stay with ${two}/dist (launcher.info: ${launcher})"
        NOT status EQUAL 0 AND refused AND launcher STREQUAL "${two}/dist/TovarnLauncher.exe"
        AND marker STREQUAL "${two}\n" AND NOT EXISTS "${work}/x")
    if(NOT refused)
        message(STATUS "${output}")
    endif()
endforeach()
cmake_configure(status output "${two}" "-DTOVARN_DIST_DIR=${two}/dist")

# A new output name: the build's earlier launcher and its signed copy go; files it did not
# make stay, and so does another build's launcher of the old name. (Empty files stand for
# the launchers that a build would have made.)
file(MAKE_DIRECTORY "${one}/dist/signed" "${two}/dist")
file(TOUCH "${one}/dist/TovarnLauncher.exe" "${one}/dist/signed/TovarnLauncher.exe"
    "${one}/dist/notes.txt" "${one}/dist/signed/Other.exe" "${two}/dist/TovarnLauncher.exe")
make_configure(status output "${one}" TOVARN_OUTPUT_NAME=Zolw)
launcher_of(launcher "${one}")
check("a renamed build names its new launcher (status ${status}, launcher.info: ${launcher})"
    status EQUAL 0 AND launcher STREQUAL "${one}/dist/Zolw.exe")
check("the renamed build's earlier launcher is gone" NOT EXISTS "${one}/dist/TovarnLauncher.exe")
check("the renamed build's earlier signed launcher is gone" NOT EXISTS "${one}/dist/signed/TovarnLauncher.exe")
check("files the build did not make stay"
    EXISTS "${one}/dist/notes.txt" AND EXISTS "${one}/dist/signed/Other.exe")
check("another build's launcher of the old name stays" EXISTS "${two}/dist/TovarnLauncher.exe")

# A new dist folder: the launcher in the old one goes, and the old folder is free again.
file(TOUCH "${one}/dist/Zolw.exe")
cmake_configure(status output "${one}" "-DTOVARN_DIST_DIR=${work}/shipping")
launcher_of(launcher "${one}")
check("a build moved to another dist folder names its launcher there (status ${status}, launcher.info: ${launcher})"
    status EQUAL 0 AND launcher STREQUAL "${work}/shipping/Zolw.exe")
check("the launcher in the old folder is gone" NOT EXISTS "${one}/dist/Zolw.exe")
cmake_configure(status output "${two}" "-DTOVARN_DIST_DIR=${one}/dist")
check("another build may take the folder that was left (status ${status})" status EQUAL 0)

# A build folder that is deleted leaves its marker behind, which claims nothing.
file(REMOVE_RECURSE "${two}")
set(three "${work}/three")
cmake_configure(status output --preset windows -B "${three}" -DTOVARN_BUILD_TESTS=OFF
    "-DTOVARN_DIST_DIR=${one}/dist")
file(READ "${one}/dist/.tovarn-build" marker)
check("the dist folder of a deleted build may be taken (status ${status})"
    status EQUAL 0 AND marker STREQUAL "${three}\n")

# --- A windowed and a console launcher of one application -------------------------------
# The console launcher's two user presets (doc/release-inputs.md), both inheriting windows, in a copy of the sources: two
# build folders, two launchers, one of each form.
set(forms "${work}/forms")
file(MAKE_DIRECTORY "${forms}")
file(COPY "${SOURCE_DIR}/CMakeLists.txt" "${SOURCE_DIR}/CMakePresets.json"
    "${SOURCE_DIR}/cmake" "${SOURCE_DIR}/res" "${SOURCE_DIR}/src" DESTINATION "${forms}")
file(COPY "${SOURCE_DIR}/tools/check-icon" DESTINATION "${forms}/tools")
file(WRITE "${forms}/CMakeUserPresets.json" [=[
{
  "version": 6,
  "configurePresets": [
    {
      "name": "zolw",
      "inherits": "windows",
      "binaryDir": "${sourceDir}/build/zolw",
      "cacheVariables": {
        "TOVARN_VERSION": "2.4.1",
        "TOVARN_PRODUCT_NAME": "Żółw Edytor",
        "TOVARN_MAIN_CLASS": "org.example.zolw.Main",
        "TOVARN_OUTPUT_NAME": "Zolw"
      }
    },
    {
      "name": "zolw-cli",
      "inherits": "windows",
      "binaryDir": "${sourceDir}/build/zolw-cli",
      "cacheVariables": {
        "TOVARN_VERSION": "2.4.1",
        "TOVARN_PRODUCT_NAME": "Żółw Edytor",
        "TOVARN_FILE_DESCRIPTION": "Żółw Edytor, wiersz poleceń",
        "TOVARN_MAIN_CLASS": "org.example.zolw.Cli",
        "TOVARN_CONSOLE": "ON",
        "TOVARN_OUTPUT_NAME": "zolwc"
      }
    }
  ]
}
]=])
foreach(preset zolw zolw-cli)
    execute_process(COMMAND ${CMAKE_COMMAND} --preset ${preset} -DTOVARN_BUILD_TESTS=OFF
        WORKING_DIRECTORY "${forms}" RESULT_VARIABLE status_${preset} OUTPUT_QUIET ERROR_VARIABLE output)
    if(NOT status_${preset} EQUAL 0)
        message(STATUS "${output}")
    endif()
    launcher_of(launcher_${preset} "${forms}/build/${preset}")
    set(settings_${preset} "")
    if(EXISTS "${forms}/build/${preset}/generated/release_settings.cpp")
        file(READ "${forms}/build/${preset}/generated/release_settings.cpp" settings_${preset})
    endif()
endforeach()
check("the windowed preset writes build/zolw/dist/Zolw.exe, a windowed launcher (status ${status_zolw}, launcher.info: ${launcher_zolw})"
    status_zolw EQUAL 0 AND launcher_zolw STREQUAL "${forms}/build/zolw/dist/Zolw.exe"
    AND settings_zolw MATCHES "\.console_control = nullptr,")
check("the console preset writes build/zolw-cli/dist/zolwc.exe, a console launcher that passes its arguments on and ends with the runtime's status (status ${status_zolw-cli}, launcher.info: ${launcher_zolw-cli})"
    status_zolw-cli EQUAL 0 AND launcher_zolw-cli STREQUAL "${forms}/build/zolw-cli/dist/zolwc.exe"
    AND settings_zolw-cli MATCHES "\.console_control = &shared_console_control,"
    AND settings_zolw-cli MATCHES "\.forwarded_arguments = launcher_arguments,"
    AND settings_zolw-cli MATCHES "\.exit_status = ExitStatus::Runtime,")

if(failures)
    message(FATAL_ERROR "make_test: these checks failed:${failures}")
endif()
message(STATUS "make_test: all checks passed")
