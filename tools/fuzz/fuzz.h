// What the fuzz targets share: a property that must hold for every input, checked in every build.
// A broken one aborts, which both libFuzzer and the replay driver report with the input.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond, what)                                                   \
    do {                                                                         \
        if (!(cond)) {                                                           \
            std::fprintf(stderr, "fuzz: %s:%d: %s\n", __FILE__, __LINE__, what); \
            std::abort();                                                        \
        }                                                                        \
    } while (0)
