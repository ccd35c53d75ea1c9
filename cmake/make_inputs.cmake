# The release inputs given on make's command line, for cmake -C: make names them in
# TOVARN_GIVEN_INPUTS and puts each one's value, exactly as typed, into the environment.
#
# Each is set as cmake -D<name>=<value> sets a variable (no type, so that the project's own
# declaration gives it its type and help, and a relative path is made absolute from the
# current folder), but with the value as it is: -D would drop a trailing space, and the
# quotes of a value that starts and ends with a single quote.
separate_arguments(tovarn_given UNIX_COMMAND "$ENV{TOVARN_GIVEN_INPUTS}")
foreach(variable IN LISTS tovarn_given)
    if(NOT variable MATCHES "^TOVARN_[A-Z0-9_]+$" OR NOT DEFINED ENV{${variable}})
        message(FATAL_ERROR "make_inputs: ${variable} is not a release input in the environment")
    endif()
    set(${variable} "$ENV{${variable}}" CACHE UNINITIALIZED
        "No help, variable specified on the command line." FORCE)
endforeach()
