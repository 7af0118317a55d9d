# Warnings and sanitizers for every target of the project (not for third-party code).
option(TOV_SANITIZE_THREAD "build with ThreadSanitizer" OFF)
option(TOV_FUZZ "build the fuzz targets with libFuzzer (clang), the project with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzzer's coverage" OFF)

add_library(project_options INTERFACE)
target_compile_options(project_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Wold-style-cast -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(TOV_WERROR)
    target_compile_options(project_options INTERFACE -Werror)
endif()
if(TOV_SANITIZE)
    target_compile_options(project_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()
if(TOV_SANITIZE_THREAD)
    target_compile_options(project_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12 reports copies inside std::vector::insert as out of bounds or as overreads once
        # the code is instrumented for threads; the same code is clean in the other builds.
        target_compile_options(project_options INTERFACE -Wno-array-bounds -Wno-stringop-overread)
    endif()
    target_link_options(project_options INTERFACE -fsanitize=thread)
endif()
if(TOV_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TOV_FUZZ needs clang (libFuzzer); use the fuzz preset")
    endif()
    # Coverage for the fuzzer in every library; only the fuzz targets link libFuzzer itself.
    target_compile_options(project_options INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

# use_project_options(<target>): the project's compile options for one target.
function(use_project_options target)
    target_link_libraries(${target} PRIVATE project_options)
endfunction()
