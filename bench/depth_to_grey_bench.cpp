// One 640 × 480 depth frame turned into the 8-bit depth image through the distance table,
// beside two references in the same run: the mapping computed per pixel, and a plain copy of
// the frame's bytes (the floor for any per-pixel pass).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "ofxKinectDepthTable.h"

namespace {

constexpr std::size_t framePixels = 640 * 480;

// Distances as a room gives them: mostly 500 to 4500 mm, some pixels without a reading.
std::vector<std::uint16_t> roomFrame() {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> distance(400, 4500);
    std::bernoulli_distribution dropout(0.05);
    std::vector<std::uint16_t> frame(framePixels);
    for (auto& millimetres : frame) millimetres = dropout(random) ? 0 : std::uint16_t(distance(random));
    return frame;
}

void setCounters(benchmark::State& state) {
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(framePixels));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(framePixels * sizeof(std::uint16_t)));
}

void DepthFrameThroughTable(benchmark::State& state) {
    ofxKinectDepthTable table;
    table.build(500, 4000);
    const auto frame = roomFrame();
    std::vector<std::uint8_t> grey(framePixels);
    for (auto _ : state) {
        table.convert(frame.data(), grey.data(), frame.size());
        benchmark::DoNotOptimize(grey.data());
        benchmark::ClobberMemory();
    }
    setCounters(state);
}
BENCHMARK(DepthFrameThroughTable);

void ReferenceMappingComputedPerPixel(benchmark::State& state) {
    const auto frame = roomFrame();
    std::vector<std::uint8_t> grey(framePixels);
    for (auto _ : state) {
        std::transform(frame.begin(), frame.end(), grey.begin(), [](std::uint16_t d) {
            if (d == 0) return std::uint8_t(0);
            if (d <= 500) return std::uint8_t(255);
            if (d >= 4000) return std::uint8_t(0);
            return std::uint8_t(255 * (4000 - d) / 3500);
        });
        benchmark::DoNotOptimize(grey.data());
        benchmark::ClobberMemory();
    }
    setCounters(state);
}
BENCHMARK(ReferenceMappingComputedPerPixel);

void ReferenceCopyOfTheFrame(benchmark::State& state) {
    const auto frame = roomFrame();
    std::vector<std::uint16_t> copy(framePixels);
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), framePixels * sizeof(std::uint16_t));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    setCounters(state);
}
BENCHMARK(ReferenceCopyOfTheFrame);

}  // namespace
