# Where a build puts the launcher, and how the steps after the build (make's size line, the
# demo, the signing) learn where that is.
#
# Each build folder owns its output, so that two builds never write the same file. The
# default build, build/windows, writes dist/; every other build writes <build>/dist; and
# TOVARN_DIST_DIR names any other folder. A dist folder holds a marker, .tovarn-build, with
# the build folder that writes it, and the configure step refuses a folder that another
# build still writes. A build that changes its output name or its folder removes the
# launcher it made before (and the signed copy of it), so that no stale launcher stays
# beside the new one.
#
# <build>/launcher.info tells the others what the build makes, one key=value line each:
#   launcher=     the launcher's full path
#   description=  the product name, which the signature shows as the program's name
#   url=          TOVARN_PRODUCT_URL, the signature's link (empty: none)
# Every value is one line: the checks refuse control characters in all of them.

file(REAL_PATH "${CMAKE_BINARY_DIR}" TOVARN_BUILD_FOLDER)
file(REAL_PATH "${CMAKE_SOURCE_DIR}/build/windows" tovarn_default_build)
if(TOVARN_BUILD_FOLDER STREQUAL tovarn_default_build)
    set(tovarn_default_dist "${CMAKE_SOURCE_DIR}/dist")
else()
    set(tovarn_default_dist "${CMAKE_BINARY_DIR}/dist")
endif()
set(TOVARN_DIST_DIR "${tovarn_default_dist}" CACHE PATH
    "Folder that receives the launcher, <TOVARN_OUTPUT_NAME>.exe (default: dist/ for build/windows, <build>/dist for any other build)")
# A refusal sets the folder back as it does the release inputs (tovarn_refuse): to the folder
# that the last configure accepted, or the default.
set(TOVARN_DEFAULT_TOVARN_DIST_DIR "${tovarn_default_dist}")
list(APPEND TOVARN_FOLDER_SETTINGS TOVARN_DIST_DIR)

set(TOVARN_DIST_MARKER_NAME .tovarn-build)
set(TOVARN_LAUNCHER_INFO "${CMAKE_BINARY_DIR}/launcher.info")

# The build folder that writes <dist>, as the marker there names it; empty when none does:
# there is no marker, or the folder it names is no longer a build, or that build now writes
# another folder (a marker left behind by a build folder that was deleted claims nothing).
function(tovarn_dist_owner out dist)
    set(owner "")
    set(marker "${dist}/${TOVARN_DIST_MARKER_NAME}")
    if(EXISTS "${marker}" AND NOT IS_DIRECTORY "${marker}")
        file(READ "${marker}" owner)
        string(REGEX REPLACE "\n$" "" owner "${owner}")
        if(NOT owner STREQUAL TOVARN_BUILD_FOLDER)
            if(owner STREQUAL "" OR NOT EXISTS "${owner}/CMakeCache.txt")
                set(owner "")
            else()
                load_cache("${owner}" READ_WITH_PREFIX owner_ TOVARN_DIST_DIR)
                file(REAL_PATH "${owner_TOVARN_DIST_DIR}" owner_dist BASE_DIRECTORY "${owner}")
                if(NOT owner_dist STREQUAL dist)
                    set(owner "")
                endif()
            endif()
        endif()
    endif()
    set(${out} "${owner}" PARENT_SCOPE)
endfunction()

# The launcher that the last accepted configuration of this build made, from its
# launcher.info; empty when there is none.
function(tovarn_previous_launcher out)
    set(previous "")
    if(EXISTS "${TOVARN_LAUNCHER_INFO}")
        file(READ "${TOVARN_LAUNCHER_INFO}" info)
        if(info MATCHES "(^|\n)launcher=([^\n]*)")
            set(previous "${CMAKE_MATCH_2}")
        endif()
    endif()
    set(${out} "${previous}" PARENT_SCOPE)
endfunction()

# Checks TOVARN_DIST_DIR with the release inputs, before anything is written: a folder that
# another build writes is refused, and so is a path that CMake would not take as it stands.
# Sets TOVARN_DIST_FOLDER to the folder's full path.
function(tovarn_check_dist_dir)
    set(given "${TOVARN_DIST_DIR}")
    if(given STREQUAL "")
        tovarn_refuse(TOVARN_DIST_DIR "" "is empty")
    endif()
    tovarn_utf16_units(units TOVARN_DIST_DIR "${given}")
    if(given MATCHES ";")
        tovarn_refuse(TOVARN_DIST_DIR "${given}" "holds a ;, which CMake reads as a list separator")
    endif()
    tovarn_check_literal_path(TOVARN_DIST_DIR "${given}")
    if(given MATCHES "[$]")
        # CMake's Ninja generator writes the launcher's path into build.ninja without escaping
        # a $ in places, and ninja refuses the file.
        tovarn_refuse(TOVARN_DIST_DIR "${given}"
            "holds $, which the build writes unescaped into its build.ninja, so that ninja would refuse the folder")
    endif()
    file(REAL_PATH "${given}" dist BASE_DIRECTORY "${CMAKE_BINARY_DIR}")
    tovarn_dist_owner(owner "${dist}")
    if(NOT owner STREQUAL "" AND NOT owner STREQUAL TOVARN_BUILD_FOLDER)
        tovarn_refuse(TOVARN_DIST_DIR "${given}"
            "is the output folder of the build in ${owner}, and each build needs a folder of its own")
    endif()
    set(TOVARN_DIST_FOLDER "${dist}" PARENT_SCOPE)
endfunction()
tovarn_release_check(tovarn_check_dist_dir)

# Takes the dist folder for this build, once every input is accepted: removes this build's
# earlier launcher when the launcher's path changes, marks the folder as this build's and
# writes launcher.info. Sets TOVARN_DIST_DIR to the folder's full path. Called by a build that
# makes the launcher.
function(tovarn_take_dist_dir)
    set(dist "${TOVARN_DIST_FOLDER}")
    set(launcher "${dist}/${TOVARN_OUTPUT_NAME}.exe")
    tovarn_previous_launcher(previous)

    # The earlier launcher goes when it is no longer this build's output, but only from a
    # folder that this build still owns: the file there is the one it wrote.
    if(NOT previous STREQUAL "" AND NOT previous STREQUAL launcher)
        get_filename_component(previous_dist "${previous}" DIRECTORY)
        get_filename_component(previous_file "${previous}" NAME)
        tovarn_dist_owner(previous_owner "${previous_dist}")
        if(previous_owner STREQUAL TOVARN_BUILD_FOLDER)
            file(REMOVE "${previous}" "${previous_dist}/signed/${previous_file}")
            if(NOT previous_dist STREQUAL dist)
                file(REMOVE "${previous_dist}/${TOVARN_DIST_MARKER_NAME}")
            endif()
        endif()
    endif()

    set(marker "${dist}/${TOVARN_DIST_MARKER_NAME}")
    set(marked "")
    if(EXISTS "${marker}" AND NOT IS_DIRECTORY "${marker}")
        file(READ "${marker}" marked)
    endif()
    if(NOT marked STREQUAL "${TOVARN_BUILD_FOLDER}\n")
        file(WRITE "${marker}" "${TOVARN_BUILD_FOLDER}\n")
    endif()

    file(WRITE "${TOVARN_LAUNCHER_INFO}"
        "# What this build makes, written by its configure step (cmake/build_output.cmake).\n"
        "launcher=${launcher}\n"
        "description=${TOVARN_PRODUCT_NAME}\n"
        "url=${TOVARN_PRODUCT_URL}\n")
    set(TOVARN_DIST_DIR "${dist}" PARENT_SCOPE)
endfunction()
