# Builds the launcher from SOURCE_DIR a second time, in BUILD_DIR, and compares it byte
# for byte with REFERENCE. A different build folder also shows build paths that leak into
# the image. INPUTS, an initial-cache script, gives the second build the release inputs of
# the first.
foreach(variable SOURCE_DIR BUILD_DIR GENERATOR TOOLCHAIN_FILE BUILD_TYPE REFERENCE)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "rebuild_and_compare: ${variable} is not set")
    endif()
endforeach()

set(dist ${BUILD_DIR}/dist)
set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DTOVARN_BUILD_TESTS=OFF
    -DTOVARN_DIST_DIR=${dist})
if(INPUTS)
    list(APPEND configure -C ${INPUTS})
endif()
if(MAKE_PROGRAM)
    list(APPEND configure -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()
execute_process(COMMAND ${configure} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring the second build in ${BUILD_DIR} failed: ${status}\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target TovarnLauncher
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the second build failed: ${status}\n${output}")
endif()

get_filename_component(name ${REFERENCE} NAME)
set(second ${dist}/${name})
file(SIZE ${REFERENCE} reference_size)
file(SIZE ${second} second_size)
file(SHA256 ${REFERENCE} reference_hash)
file(SHA256 ${second} second_hash)
if(NOT reference_hash STREQUAL second_hash)
    # The first differing byte tells a time stamp from a path or a code change.
    set(first "")
    find_program(CMP cmp)
    if(CMP)
        execute_process(COMMAND ${CMP} ${REFERENCE} ${second}
            OUTPUT_VARIABLE first ERROR_VARIABLE first OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    message(FATAL_ERROR "a second build differs from ${REFERENCE}\n"
        "  reference: ${reference_size} bytes, SHA-256 ${reference_hash}\n"
        "  ${second}: ${second_size} bytes, SHA-256 ${second_hash}\n"
        "  ${first}")
endif()
message(STATUS "${second} is byte for byte ${REFERENCE} (${reference_size} bytes)")
