# Warnings and sanitizers for every target of the project (not for third-party code).
add_library(tov_compile_options INTERFACE)
target_compile_options(tov_compile_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Wold-style-cast -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(TOV_WERROR)
    target_compile_options(tov_compile_options INTERFACE -Werror)
endif()
if(TOV_SANITIZE)
    target_compile_options(tov_compile_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(tov_compile_options INTERFACE -fsanitize=address,undefined)
endif()

# tov_target(<target>): the project's compile options for one target.
function(tov_target target)
    target_link_libraries(${target} PRIVATE tov_compile_options)
endfunction()
