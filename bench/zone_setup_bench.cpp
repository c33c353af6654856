// What one slider motion event on zone_ammount, calib_name or kinect_id costs: set_zones for
// sixteen zones whose settings files all exist, beside reading and parsing those sixteen files
// alone. The log keeps the application's level (verbose), its lines going nowhere.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_scenes.h"
#include "ofJson.h"

namespace {

template <class Work>
double seconds_of(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::size_t read_zone_files(const bench::DataFolder& data) {
    std::size_t members = 0;
    for (const std::string& file : data.zone_files()) members += ofLoadJson(file).size();
    return members;
}

void BM_ZoneSetUp(benchmark::State& state, const bench::BenchScene& scene) {
    bench::discard_log_lines();
    bench::AppOverScene run(scene);
    for (auto _ : state) run.app->set_zones();

    std::vector<double> set_up_times, file_times;
    for (int round = 0; round < 15; ++round) {
        set_up_times.push_back(seconds_of([&] { run.app->set_zones(); }));
        file_times.push_back(seconds_of([&] { benchmark::DoNotOptimize(read_zone_files(run.data)); }));
    }
    state.counters["ratio_to_files"] = median(set_up_times) / median(file_times);
}

void BM_ZoneFilesReadAndParsed(benchmark::State& state, const bench::BenchScene& scene) {
    bench::discard_log_lines();
    bench::AppOverScene run(scene);
    for (auto _ : state) benchmark::DoNotOptimize(read_zone_files(run.data));
}

BENCHMARK_CAPTURE(BM_ZoneFilesReadAndParsed, tiled_zones, bench::room_in_tiled_zones())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ZoneSetUp, tiled_zones, bench::room_in_tiled_zones())->Unit(benchmark::kMicrosecond);

}  // namespace
