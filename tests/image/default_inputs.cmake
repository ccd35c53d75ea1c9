# Run with cmake -P: reads the release inputs' file as a build folder that sets none reads
# it, and writes the default of each input named in VARIABLES (a list) to OUTPUT as set()
# lines naming default_<input>, for the image test's configure step to compare with the
# values of its own build.
foreach(variable SOURCE_DIR OUTPUT VARIABLES)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "default_inputs: ${variable} is not set")
    endif()
endforeach()

# Without a cache, as in a script, each input's cache entry is a plain variable that holds
# its default.
include(${SOURCE_DIR}/cmake/release_inputs.cmake)
set(text "")
foreach(variable IN LISTS VARIABLES)
    string(APPEND text "set(default_${variable} [==[${${variable}}]==])\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
