// One zone's update and a whole frame of sixteen zones, each zone with its own copy of the
// 640×480 depth frame (307,200 bytes), as every new Kinect frame costs them. The plain copy of
// a frame runs beside them as the reference: the part of a zone's time no zone logic can save.
// A frame of sixteen zones has to fit well inside the 16.7 ms of a 60 Hz main loop.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "../tests/opencv/synthetic_frame.h"
#include "../tests/opencv/zone_pipeline.h"
#include "ofLog.h"

namespace {

constexpr ZoneRect kDefaultRect{0, 0, 320, 480};
constexpr ZoneBand kDefaultBand{230, 70};

// Settling the zone images at the region's size logs their reallocation; keep the output to results.
void quiet_logs() { ofSetLogLevel(OF_LOG_WARNING); }

// A few people-sized blobs in the band, some beyond the left half, over a background out of it.
ofxCvGrayscaleImage make_scene() {
    return make_frame(40, {{30, 60, 60, 200, 150}, {120, 220, 50, 160, 200}, {210, 40, 70, 300, 100},
                           {290, 300, 60, 120, 180}, {400, 100, 80, 250, 120}, {520, 50, 40, 40, 160}});
}

void BM_FrameCopyReference(benchmark::State& state) {
    quiet_logs();
    const ofxCvGrayscaleImage frame = make_scene();
    for (auto _ : state) {
        ofxCvGrayscaleImage copy(frame);
        benchmark::DoNotOptimize(copy.getCvImage().data);
    }
    state.SetBytesProcessed(state.iterations() * kFrameWidth * kFrameHeight);
}
BENCHMARK(BM_FrameCopyReference);

void BM_OneZoneUpdate(benchmark::State& state) {
    quiet_logs();
    const ofxCvGrayscaleImage frame = make_scene();
    ZoneImages zone;
    run_zone_pipeline(frame, kDefaultRect, kDefaultBand, zone);  // settle the images at the region's size
    for (auto _ : state) {
        int blob_count = run_zone_pipeline(frame, kDefaultRect, kDefaultBand, zone);
        benchmark::DoNotOptimize(blob_count);
    }
    state.counters["blobs"] = zone.contour_finder.nBlobs;
}
BENCHMARK(BM_OneZoneUpdate);

void BM_SixteenZonesPerFrame(benchmark::State& state) {
    quiet_logs();
    const ofxCvGrayscaleImage frame = make_scene();
    std::vector<ZoneImages> zones(16);
    for (ZoneImages& zone : zones) run_zone_pipeline(frame, kDefaultRect, kDefaultBand, zone);
    for (auto _ : state) {
        std::array<int, 16> blob_counts{};
        for (std::size_t i = 0; i < zones.size(); ++i) {
            blob_counts[i] = run_zone_pipeline(frame, kDefaultRect, kDefaultBand, zones[i]);
        }
        benchmark::DoNotOptimize(blob_counts);
    }
    state.counters["frames_per_second"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SixteenZonesPerFrame)->Unit(benchmark::kMillisecond);

}  // namespace
