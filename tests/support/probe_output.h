#pragma once
// What a windowed probe hands to the test that runs it: lines on standard output, flushed at
// once so that a test waiting for one sees it, and the window's frame as a file. For programs
// that draw with the core and link OpenGL.

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ofAppRunner.h"

namespace test_support {

inline void report(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Reads the frame being drawn back from the window and writes it as a binary PPM (P6, 255),
// rows top to bottom, the form window_harness::SavedFrame reads. The file is complete when
// this returns, so a line reported after it may tell the test to read it.
inline void save_window_frame(const std::filesystem::path& path) {
    const int width = ofGetWidth(), height = ofGetHeight();
    std::vector<std::uint8_t> bottom_up(std::size_t(width) * std::size_t(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << width << " " << height << "\n255\n";
    const std::size_t row_bytes = std::size_t(width) * 3;
    for (int row = height - 1; row >= 0; --row)
        file.write(reinterpret_cast<const char*>(bottom_up.data() + std::size_t(row) * row_bytes),
                   std::streamsize(row_bytes));
}

}  // namespace test_support
