# string_table_text(<ts file> <key> <out var>): the translation of a key in one of the
# program's string tables, with XML's character references resolved.
function(string_table_text table key out_var)
    file(READ "${table}" text)
    string(REGEX MATCH "<message id=\"${key}\">[ \t\r\n]*<source>[^<]*</source>[ \t\r\n]*<translation>([^<]*)</translation>"
           found "${text}")
    if(NOT found OR CMAKE_MATCH_1 STREQUAL "")
        message(FATAL_ERROR "${table} has no text for ${key}")
    endif()
    set(value "${CMAKE_MATCH_1}")
    string(REPLACE "&lt;" "<" value "${value}")
    string(REPLACE "&gt;" ">" value "${value}")
    string(REPLACE "&quot;" "\"" value "${value}")
    string(REPLACE "&apos;" "'" value "${value}")
    string(REPLACE "&amp;" "&" value "${value}")
    set(${out_var} "${value}" PARENT_SCOPE)
endfunction()

# xml_text(<text> <out var>): the text escaped for XML character data.
function(xml_text text out_var)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
