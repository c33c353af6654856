// One raw depth frame (640 × 480 distances of 16 bits) turned into the 8-bit depth image, as
// the Kinect layer does for every new frame, against a plain copy of the raw frame: the floor
// of any pass over it. The conversion's counter ratio_to_copy compares the two in the same
// run, in interleaved rounds. The distance table looked up per pixel, as the conversion used to
// be done, runs beside them for comparison.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_scenes.h"
#include "ofxKinectDepthTable.h"

namespace {

constexpr std::size_t kFramePixels = 640 * 480;

struct Frames {
    Frames() : raw(bench::raw_frames(bench::crowd_in_default_zones()).front()), grey(kFramePixels), copy(kFramePixels) {
        table.build(500, 4000);  // the Kinect layer's clipping planes
    }
    void convert() { table.convert(raw.data(), grey.data(), raw.size()); }
    void look_up() {
        std::transform(raw.begin(), raw.end(), grey.begin(), [this](std::uint16_t d) { return table.grey(d); });
    }
    void copy_raw() { std::memcpy(copy.data(), raw.data(), kFramePixels * sizeof(std::uint16_t)); }

    ofxKinectDepthTable table;
    std::vector<std::uint16_t> raw;
    std::vector<std::uint8_t> grey;
    std::vector<std::uint16_t> copy;
};

void count_bytes(benchmark::State& state) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFramePixels * sizeof(std::uint16_t)));
}

template <class Work>
double median_seconds(Work&& work, int calls) {
    std::vector<double> times;
    for (int round = 0; round < 9; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) {
            work();
            benchmark::ClobberMemory();
        }
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_DepthConversion(benchmark::State& state) {
    Frames frames;
    for (auto _ : state) {
        frames.convert();
        benchmark::DoNotOptimize(frames.grey.data());
        benchmark::ClobberMemory();
    }
    count_bytes(state);
    double conversion = 0, copy = 0;
    for (int round = 0; round < 5; ++round) {
        conversion += median_seconds([&] { frames.convert(); }, 200);
        copy += median_seconds([&] { frames.copy_raw(); }, 200);
    }
    state.counters["ratio_to_copy"] = conversion / copy;
}
BENCHMARK(BM_DepthConversion);

void BM_RawFrameCopy(benchmark::State& state) {
    Frames frames;
    for (auto _ : state) {
        frames.copy_raw();
        benchmark::DoNotOptimize(frames.copy.data());
        benchmark::ClobberMemory();
    }
    count_bytes(state);
}
BENCHMARK(BM_RawFrameCopy);

void BM_TableLookUpPerPixel(benchmark::State& state) {
    Frames frames;
    for (auto _ : state) {
        frames.look_up();
        benchmark::DoNotOptimize(frames.grey.data());
        benchmark::ClobberMemory();
    }
    count_bytes(state);
}
BENCHMARK(BM_TableLookUpPerPixel);

}  // namespace
