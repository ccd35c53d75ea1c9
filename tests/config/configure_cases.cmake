# What the tables of refused release inputs and templates share: a configure step of the
# source folder in a folder of its own, and the check of its refusal line. Included by
# bad_inputs.cmake and bad_templates.cmake, which set SOURCE_DIR, GENERATOR, TOOLCHAIN_FILE
# MAKE_PROGRAM, WORK_DIR and case_number; the make test takes find_line.

# Configures the build folder <folder>/build with the inputs of an initial-cache script
# and the further arguments of ARGN; gives the exit status, the standard error and the
# time taken in milliseconds.
function(configure_in folder inputs status_out error_out millis_out)
    file(MAKE_DIRECTORY ${folder})
    file(WRITE ${folder}/inputs.cmake "${inputs}")
    set(command ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${folder}/build -G ${GENERATOR}
        -C ${folder}/inputs.cmake
        -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}
        -DTOVARN_BUILD_TESTS=OFF
        -DTOVARN_DIST_DIR=${folder}/dist)
    if(MAKE_PROGRAM)
        list(APPEND command -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
    endif()
    string(TIMESTAMP start "%s%f")
    execute_process(COMMAND ${command} ${ARGN} RESULT_VARIABLE status
        OUTPUT_VARIABLE output ERROR_VARIABLE error)
    string(TIMESTAMP end "%s%f")
    math(EXPR millis "(${end} - ${start}) / 1000")
    set(${status_out} "${status}" PARENT_SCOPE)
    set(${error_out} "${error}" PARENT_SCOPE)
    set(${millis_out} ${millis} PARENT_SCOPE)
endfunction()

# The same in a new folder of its own for each case, numbered by case_number under WORK_DIR.
function(configure_with inputs status_out error_out millis_out)
    math(EXPR number "${case_number} + 1")
    set(case_number ${number} PARENT_SCOPE)
    set(folder ${WORK_DIR}/case-${number})
    file(REMOVE_RECURSE ${folder})
    configure_in(${folder} "${inputs}" status error millis ${ARGN})
    set(${status_out} "${status}" PARENT_SCOPE)
    set(${error_out} "${error}" PARENT_SCOPE)
    set(${millis_out} ${millis} PARENT_SCOPE)
endfunction()

# Sets <found_out> to whether <output> holds <line> as a line of its own (CMake indents a
# message's lines; that is stripped), and <errors_out> to the number of errors it reports.
# The lines are split as a list, in which a [ would keep the separators up to its ] from
# splitting: both brackets are compared as other characters.
function(find_line found_out errors_out output line)
    string(ASCII 1 opening)
    string(ASCII 2 closing)
    foreach(text output line)
        string(REPLACE "[" "${opening}" ${text} "${${text}}")
        string(REPLACE "]" "${closing}" ${text} "${${text}}")
    endforeach()
    string(REPLACE ";" "\\;" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    set(found FALSE)
    set(errors 0)
    foreach(text IN LISTS lines)
        string(REGEX REPLACE "^ +" "" text "${text}")
        if(text STREQUAL line)
            set(found TRUE)
        endif()
        if(text MATCHES "^CMake Error")
            math(EXPR errors "${errors} + 1")
        endif()
    endforeach()
    set(${found_out} ${found} PARENT_SCOPE)
    set(${errors_out} ${errors} PARENT_SCOPE)
endfunction()

# Whether the standard error of a configure step holds the line <expected>, alone, as the
# only error, and before the compiler checks; the fault in <fault_out>, empty if none.
function(check_refusal status error expected fault_out)
    find_line(found errors "${error}" "${expected}")
    set(fault "")
    if(status EQUAL 0)
        set(fault "the configure step succeeded")
    elseif(NOT found)
        set(fault "no line reads: ${expected}")
    elseif(NOT errors EQUAL 1)
        set(fault "${errors} errors instead of one")
    elseif(error MATCHES "compiler identification")
        set(fault "the refusal came after the compiler checks")
    endif()
    set(${fault_out} "${fault}" PARENT_SCOPE)
endfunction()
