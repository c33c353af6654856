#pragma once
// What the fuzz targets share: a property that does not hold stops the run with its reason, so
// that libFuzzer reports the input that broke it and keeps it as a crash file.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_support {

[[noreturn]] inline void violated(const std::string& property) {
    std::fprintf(stderr, "\nproperty violated: %s\n", property.c_str());
    std::abort();
}

inline void require(bool holds, const char* property) {
    if (!holds) violated(property);
}

}  // namespace fuzz_support
