# The message boxes' texts, TOVARN_FAILURE_TEXT and TOVARN_RUNTIME_MISSING_TEXT: how long
# they may be, so that the box stays on the screen, and which way they read. Their check
# (tovarn_check_box_text, cmake/input_checks.cmake) uses these after the text's own checks
# (white space at its ends, UTF-8), which tovarn_code_points repeats.
#
# The box wraps its text at a width of its own (under Wine some 260 pixels, in Tahoma 8 pt,
# lines of 13 pixels) and grows downwards, and wider for a word too long for a line. Measured
# under Wine and Xvfb on a 1024 x 768 screen (doc/release-inputs.md, "The length of the texts";
# tools/box-limit-picture): with the failure box's longest report (a full backtrace, a
# runtime's path of 259 units), 800 characters of Polish prose make it 661 pixels high, and
# the same in capitals 733 (900 would take 769); 80 of the font's widest characters
# (11 pixels) in a row make it 954 pixels wide.

include(${CMAKE_CURRENT_LIST_DIR}/box_text_table.cmake)

# The most characters (code points) a box's text may have, and the most characters in a row
# it may have with no place where a line may break.
set(TOVARN_BOX_TEXT_LIMIT 800)
set(TOVARN_BOX_WORD_LIMIT 80)

# The value that the table <table> (BIDI or BREAK) of box_text_table.cmake gives <code>;
# <common> for a group of code points that it has no variable for.
function(tovarn_box_table_value out table common code)
    math(EXPR bucket "${code} >> ${TOVARN_BOX_BUCKET_BITS}")
    set(value "${common}")
    if(DEFINED TOVARN_BOX_${table}_${bucket})
        set(entries ${TOVARN_BOX_${table}_${bucket}})
        list(POP_FRONT entries value)
        list(LENGTH entries left)
        while(left GREATER 0)
            list(POP_FRONT entries from next)
            if(from GREATER code)
                break()
            endif()
            set(value "${next}")
            math(EXPR left "${left} - 2")
        endwhile()
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Refuses a text longer than the limit, or with a word longer than a line can be.
function(tovarn_check_box_text_length variable text)
    if(text STREQUAL "")
        return()
    endif()
    tovarn_code_points(points ${variable} "${text}")
    list(LENGTH points length)
    if(length GREATER TOVARN_BOX_TEXT_LIMIT)
        tovarn_refuse(${variable} "${text}"
            "is ${length} characters long, more than the ${TOVARN_BOX_TEXT_LIMIT} that keep a message box with its report on a 1024 x 768 screen")
    endif()
    # A text whose pieces between spaces all have few enough bytes has no longer word.
    string(REGEX MATCHALL "[^ ]+" pieces "${text}")
    set(long FALSE)
    foreach(piece IN LISTS pieces)
        string(LENGTH "${piece}" bytes)
        if(bytes GREATER TOVARN_BOX_WORD_LIMIT)
            set(long TRUE)
        endif()
    endforeach()
    if(NOT long)
        return()
    endif()
    set(word 0)
    set(longest 0)
    foreach(code IN LISTS points)
        tovarn_box_table_value(breaks BREAK 0 ${code})
        if(breaks)
            set(word 0)
        else()
            math(EXPR word "${word} + 1")
            if(word GREATER longest)
                set(longest ${word})
            endif()
        endif()
    endforeach()
    if(longest GREATER TOVARN_BOX_WORD_LIMIT)
        tovarn_refuse(${variable} "${text}"
            "has a word of ${longest} characters, more than the ${TOVARN_BOX_WORD_LIMIT} that a message box's line holds on a 1024 x 768 screen; a line can break at a space, a hyphen or a slash")
    endif()
endfunction()

# Sets <out> to whether a text reads from right to left: whether its first strong character
# (of the bidirectional classes L, R and AL), outside isolates and before a paragraph
# separator, is R or AL. A text with none reads from left to right.
function(tovarn_reads_right_to_left out variable text)
    set(${out} FALSE PARENT_SCOPE)
    # ASCII before a Latin letter holds no strong character, no isolate and no separator.
    if(text MATCHES "^[ -@[-`{-~]*[A-Za-z]" OR text STREQUAL "")
        return()
    endif()
    tovarn_code_points(points ${variable} "${text}")
    set(isolates 0)
    foreach(code IN LISTS points)
        tovarn_box_table_value(class BIDI L ${code})
        if(class STREQUAL "B")
            return()
        elseif(class STREQUAL "I")
            math(EXPR isolates "${isolates} + 1")
        elseif(class STREQUAL "P")
            if(isolates GREATER 0)
                math(EXPR isolates "${isolates} - 1")
            endif()
        elseif(isolates EQUAL 0 AND class STREQUAL "L")
            return()
        elseif(isolates EQUAL 0 AND class STREQUAL "R")
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()
