#pragma once
// Scene files that the simulated Kinect plays back: a short header, then frames back to back.
//
//   bytes 0-7    "KZSCENE1"
//   bytes 8-23   width, height, channels, frame count: four unsigned 32-bit little-endian numbers
//   then         frame count × width × height × (2 for channels 1, 3 for channels 3) bytes
//
// Channels 1 is a depth scene, one unsigned 16-bit little-endian distance in millimetres per
// pixel (0: no reading); channels 3 is a colour scene, three bytes R, G, B per pixel. Rows run
// top to bottom.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Scene {
    int width = 640;
    int height = 480;
    int channels = 1;
    std::vector<std::vector<std::uint8_t>> frames;  // each exactly frameBytes() long

    std::size_t bytesPerPixel() const { return channels == 1 ? 2 : 3; }
    std::size_t frameBytes() const { return std::size_t(width) * std::size_t(height) * bytesPerPixel(); }
};

// A depth frame as the bytes of a scene file.
std::vector<std::uint8_t> depthFrameBytes(const std::vector<std::uint16_t>& millimetres);
// The distances of one frame of a depth scene.
std::vector<std::uint16_t> depthFrameMillimetres(const std::vector<std::uint8_t>& bytes);

// Empty string on success, else why not.
std::string writeScene(const std::string& path, const Scene& scene);
std::optional<Scene> readScene(const std::string& path, std::string& error);
