# Builds the launcher from SOURCE_DIR again in BUILD_DIR with the release inputs of INPUTS (an
# initial-cache script) but without the message boxes, the runtime's log and short paths, and
# compares the two images' import tables: DLL by DLL, function by function, in order. The
# boxes' user32 and the few kernel32 functions that only they, the log and short paths call
# are found at run time, so a release that asks for them imports exactly what one without
# them does.
foreach(variable SOURCE_DIR BUILD_DIR GENERATOR TOOLCHAIN_FILE BUILD_TYPE INPUTS REFERENCE OBJDUMP)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "imports_without_visible: ${variable} is not set")
    endif()
endforeach()

file(READ ${INPUTS} inputs)
string(APPEND inputs "# Without the message boxes, the log and short paths:\n")
foreach(variable TOVARN_FAILURE_DIALOG TOVARN_FAILURE_TEXT TOVARN_RUNTIME_MISSING_TEXT TOVARN_RUNTIME_LOG
        TOVARN_RUNTIME_LOG_LIMIT TOVARN_SHORT_PATHS)
    string(APPEND inputs "unset(${variable} CACHE)\n")
endforeach()
file(MAKE_DIRECTORY ${BUILD_DIR})
file(WRITE ${BUILD_DIR}/inputs.cmake "${inputs}")

set(dist ${BUILD_DIR}/dist)
set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR}/build -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DTOVARN_BUILD_TESTS=OFF
    -DTOVARN_DIST_DIR=${dist} -C ${BUILD_DIR}/inputs.cmake)
if(MAKE_PROGRAM)
    list(APPEND configure -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
execute_process(COMMAND ${configure} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring the build without them in ${BUILD_DIR} failed: ${status}\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR}/build --target TovarnLauncher
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the build without them failed: ${status}\n${output}")
endif()
file(READ ${BUILD_DIR}/build/generated/release_settings.cpp settings)
if(settings MATCHES "visible|release_readable_plan")
    message(FATAL_ERROR "the build without them still names them:\n${settings}")
endif()

# "KERNEL32.dll: AcquireSRWLockExclusive, ..." for each DLL, from objdump's import tables.
function(import_table out image)
    execute_process(COMMAND ${OBJDUMP} -p ${image} RESULT_VARIABLE status OUTPUT_VARIABLE text)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} -p ${image} failed")
    endif()
    string(FIND "${text}" "The Import Tables" start)
    string(SUBSTRING "${text}" ${start} -1 text)
    string(FIND "${text}" "\n\n\n" end)
    string(SUBSTRING "${text}" 0 ${end} text)
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(table "")
    foreach(line IN LISTS lines)
        if(line MATCHES "DLL Name: (.+)$")
            string(APPEND table "\n${CMAKE_MATCH_1}:")
        elseif(line MATCHES "^\t[0-9a-f]+\t +[0-9]+  (.+)$")
            string(APPEND table " ${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(${out} "${table}" PARENT_SCOPE)
endfunction()

get_filename_component(name ${REFERENCE} NAME)
import_table(with ${REFERENCE})
import_table(without ${dist}/${name})
if(with STREQUAL "" OR NOT with MATCHES "KERNEL32.dll: ")
    message(FATAL_ERROR "no import table read from ${REFERENCE}")
endif()
if(NOT with STREQUAL without)
    message(FATAL_ERROR "the import tables differ\n  with the message boxes, the log and short paths (${REFERENCE}):${with}\n"
        "  without them:${without}")
endif()
file(SIZE ${REFERENCE} with_size)
file(SIZE ${dist}/${name} without_size)
message(STATUS "the same import table with the message boxes, the log and short paths (${with_size} bytes) as without (${without_size} bytes):${with}")
