#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The entry point of every fuzz target: libFuzzer calls it with each input it makes, the corpus
// replay with each committed input. It returns 0; a finding aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Stops the run when the code under test breaks one of its promises, so that the fuzzer keeps
// the input as a finding and the corpus run fails. Active in every build type.
#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)
