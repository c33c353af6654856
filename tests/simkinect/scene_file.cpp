/*
 * Stores a scene as one binary file and loads it again: eight marker characters, then width,
 * height, channels and frame count as 32-bit words, then the frames back to back. putWord and
 * getWord fix the byte order by shifting, so files do not depend on the machine. Writer and reader
 * must keep the same field order. Frames are plain bytes here; depth values pass through the two
 * conversion functions first. Failures are reported as text, returned by writeScene (empty on
 * success) and put in error by readScene.
 */
#include "scene_file.h"

#include <array>
#include <fstream>

namespace {

constexpr std::array<char, 8> magic{'K', 'Z', 'S', 'C', 'E', 'N', 'E', '1'};

void putWord(std::ofstream& out, std::uint32_t value) {
    // Lowest byte first: 640, or 0x280, is written as 80 02 00 00.
    const std::array<char, 4> bytes{char(value & 0xff), char((value >> 8) & 0xff), char((value >> 16) & 0xff),
                                    char((value >> 24) & 0xff)};
    out.write(bytes.data(), bytes.size());
}

bool getWord(std::ifstream& in, std::uint32_t& value) {
    // Unsigned, so bytes from 0x80 up are not sign-extended when combined. A short read leaves
    // value untouched.
    std::array<unsigned char, 4> bytes{};
    if (!in.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) return false;
    value = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    return true;
}

}  // namespace

std::vector<std::uint8_t> depthFrameBytes(const std::vector<std::uint16_t>& millimetres) {
    std::vector<std::uint8_t> bytes(millimetres.size() * 2);
    for (std::size_t i = 0; i < millimetres.size(); ++i) {
        // Low byte first: 1500, or 0x05dc, becomes dc 05.
        bytes[2 * i] = std::uint8_t(millimetres[i] & 0xff);
        bytes[2 * i + 1] = std::uint8_t(millimetres[i] >> 8);
    }
    return bytes;
}

std::vector<std::uint16_t> depthFrameMillimetres(const std::vector<std::uint8_t>& bytes) {
    // An odd last byte is ignored.
    std::vector<std::uint16_t> millimetres(bytes.size() / 2);
    for (std::size_t i = 0; i < millimetres.size(); ++i) {
        millimetres[i] = std::uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    return millimetres;
}

std::string writeScene(const std::string& path, const Scene& scene) {
    // Checked before opening, which would already empty an existing file.
    if (scene.channels != 1 && scene.channels != 3) return "channels must be 1 (depth) or 3 (colour)";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + path;
    out.write(magic.data(), magic.size());
    putWord(out, std::uint32_t(scene.width));
    putWord(out, std::uint32_t(scene.height));
    putWord(out, std::uint32_t(scene.channels));
    putWord(out, std::uint32_t(scene.frames.size()));
    for (const auto& frame : scene.frames) {
        // Frames carry no length of their own, so one of another size would shift those after it.
        if (frame.size() != scene.frameBytes()) return "a frame of the wrong size";
        out.write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size()));
    }
    // Closing flushes the rest, and a stream keeps its failed state, so this one test covers the
    // earlier writes too.
    out.close();
    return out ? std::string() : "cannot write " + path;
}

std::optional<Scene> readScene(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::array<char, 8> header{};
    std::uint32_t width = 0, height = 0, channels = 0, count = 0;
    if (!in.read(header.data(), header.size()) || header != magic || !getWord(in, width) || !getWord(in, height) ||
        !getWord(in, channels) || !getWord(in, count)) {
        error = path + " is not a scene file";
        return std::nullopt;
    }
    Scene scene;
    scene.width = int(width);
    scene.height = int(height);
    scene.channels = int(channels);
    // Checked before the header's numbers are used to size a buffer.
    if ((channels != 1 && channels != 3) || width == 0 || height == 0 || width > 4096 || height > 4096 || count == 0) {
        error = path + " has an unusable header";
        return std::nullopt;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // Memory is taken frame by frame, so a count larger than the file holds fails at the first
        // missing frame.
        std::vector<std::uint8_t> frame(scene.frameBytes());
        if (!in.read(reinterpret_cast<char*>(frame.data()), std::streamsize(frame.size()))) {
            error = path + " ends inside frame " + std::to_string(i);
            return std::nullopt;
        }
        scene.frames.push_back(std::move(frame));
    }
    return scene;
}
