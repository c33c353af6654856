// One new Kinect frame through the application's own frame update (ofApp::send_presence, what
// ofApp::update runs once it has a new frame): the depth image set, a copy per zone, sixteen
// Zone::update, the presence message built and sent to a loopback socket. Over two recorded
// scenes, with two references in the same binary:
//   - the floor: cv::findContours alone on the sixteen zones' final masks, their border
//     cleared, into storage kept from frame to frame, which no zone logic can skip;
//   - the naive form: the same steps with a fresh allocation for every copy, every image and
//     every working copy.
// The frame update's counters compare it with both, measured in the same run in interleaved
// rounds (ratio_to_floor = frame update ÷ floor, naive_ratio = naive ÷ frame update), and count
// the heap allocations of a steady frame (allocations_per_frame, beside the floor's own
// floor_allocations_per_frame).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "allocation_counter.h"
#include "bench_scenes.h"
#include "ofxOpenCv.h"
#include "ofxOsc.h"

namespace {

using bench::AppOverScene;
using bench::BenchScene;
using Clock = std::chrono::steady_clock;
using Contours = std::vector<std::vector<cv::Point>>;

constexpr int kMinimumArea = 10;
constexpr int kMaximumArea = 640 * 480 / 2;
constexpr int kMaximumBlobs = 20;

void clear_border(cv::Mat& image) {
    image.row(0).setTo(0);
    image.row(image.rows - 1).setTo(0);
    image.col(0).setTo(0);
    image.col(image.cols - 1).setTo(0);
}

// The zones' final masks of every frame, as the frame update leaves them, with the border
// cleared; and the contour search over them into storage of each zone's own.
class ContourFloor {
public:
    ContourFloor(AppOverScene& run, const std::vector<ofPixels>& frames) : storage_(run.app->zones.size()) {
        for (const ofPixels& frame : frames) {
            run.app->send_presence(frame);
            std::vector<cv::Mat>& masks = masks_.emplace_back();
            for (Zone& zone : run.app->zones) {
                masks.push_back(zone.mask_image.getCvImage().clone());
                clear_border(masks.back());
            }
        }
    }

    std::size_t search(std::size_t frame) {
        std::size_t found = 0;
        for (std::size_t zone = 0; zone < storage_.size(); ++zone) {
            cv::findContours(masks_[frame][zone], storage_[zone], cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
            found += storage_[zone].size();
        }
        return found;
    }

private:
    std::vector<std::vector<cv::Mat>> masks_;
    std::vector<Contours> storage_;
};

// The frame update's steps one by one, each into an image of its own made afresh.
class NaiveFrameUpdate {
public:
    NaiveFrameUpdate(const BenchScene& scene, int port) : zones_(scene.zones) { sender_.setup("127.0.0.1", port); }

    std::vector<int> run(const ofPixels& depth) {
        const cv::Mat depth_image =
            cv::Mat(depth.getHeight(), depth.getWidth(), CV_8UC1, const_cast<std::uint8_t*>(depth.getData())).clone();
        std::vector<int> counts;
        ofxOscMessage message;
        for (const bench::ZoneRect& zone : zones_) {
            const cv::Mat copy = depth_image.clone();
            cv::Mat mask = copy(cv::Rect(zone.x, zone.y, zone.width, zone.height)).clone();
            const cv::Mat crop = mask.clone();
            cv::Mat near_mask = mask.clone();
            cv::Mat far_mask = mask.clone();
            cv::threshold(near_mask, near_mask, 230, 255, cv::THRESH_BINARY_INV);
            cv::threshold(far_mask, far_mask, 70, 255, cv::THRESH_BINARY);
            cv::bitwise_and(near_mask, far_mask, mask);
            cv::Mat working = mask.clone();
            clear_border(working);
            Contours contours;
            cv::findContours(working, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
            counts.push_back(int(blobs_of(contours).size()));
            message.addIntArg(counts.back());
            benchmark::DoNotOptimize(crop.data);
        }
        message.setAddress("/zones/presence");
        sender_.sendMessage(message, false);
        return counts;
    }

private:
    static std::vector<ofxCvBlob> blobs_of(const Contours& contours) {
        std::vector<float> areas;
        std::vector<std::size_t> passed;
        for (std::size_t i = 0; i < contours.size(); ++i) {
            areas.push_back(float(cv::contourArea(contours[i])));
            if (areas[i] > float(kMinimumArea) && areas[i] < float(kMaximumArea)) passed.push_back(i);
        }
        std::sort(passed.begin(), passed.end(), [&](std::size_t a, std::size_t b) { return areas[a] > areas[b]; });
        std::vector<ofxCvBlob> blobs;
        for (std::size_t i = 0; i < std::min(passed.size(), std::size_t(kMaximumBlobs)); ++i) {
            const auto& contour = contours[passed[i]];
            ofxCvBlob& blob = blobs.emplace_back();
            blob.area = areas[passed[i]];
            blob.length = float(cv::arcLength(contour, true));
            const cv::Rect box = cv::boundingRect(contour);
            blob.boundingRect = ofRectangle(float(box.x), float(box.y), float(box.width), float(box.height));
            const cv::Moments moments = cv::moments(contour);
            if (moments.m00 != 0)
                blob.centroid = ofPoint(float(moments.m10 / moments.m00), float(moments.m01 / moments.m00));
            blob.hole = cv::contourArea(contour, true) > 0;
            for (const cv::Point& point : contour) blob.pts.emplace_back(float(point.x), float(point.y));
            blob.nPts = int(blob.pts.size());
        }
        return blobs;
    }

    std::vector<bench::ZoneRect> zones_;
    ofxOscSender sender_;
};

std::vector<int> blob_counts(const ofApp& app) {
    std::vector<int> counts;
    for (const Zone& zone : app.zones) counts.push_back(zone.blob_count);
    return counts;
}

template <class Work>
double seconds_of(Work&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Scenario {
    explicit Scenario(const BenchScene& scene)
        : run(scene), frames(bench::depth_frames(scene)), floor(run, frames), naive(scene, run.receiver.port()) {}

    // The frame update and the naive form count alike on every frame, or the comparison is void.
    bool counts_agree() {
        for (const ofPixels& frame : frames) {
            run.app->send_presence(frame);
            if (naive.run(frame) != blob_counts(*run.app)) return false;
        }
        return true;
    }

    void frame_update_pass() {
        for (const ofPixels& frame : frames) run.app->send_presence(frame);
    }
    void floor_pass() {
        for (std::size_t i = 0; i < frames.size(); ++i) benchmark::DoNotOptimize(floor.search(i));
    }
    void naive_pass() {
        for (const ofPixels& frame : frames) benchmark::DoNotOptimize(naive.run(frame));
    }

    AppOverScene run;
    std::vector<ofPixels> frames;
    ContourFloor floor;
    NaiveFrameUpdate naive;
};

void BM_FrameUpdate(benchmark::State& state, const BenchScene& scene) {
    bench::discard_log_lines();
    Scenario scenario(scene);
    if (!scenario.counts_agree()) {
        state.SkipWithError("the naive form counts otherwise than the frame update");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        scenario.run.app->send_presence(scenario.frames[next]);
        next = (next + 1) % scenario.frames.size();
    }

    // Interleaved, so that whatever else the machine does weighs on all three alike.
    std::vector<double> update_times, floor_times, naive_times;
    for (int round = 0; round < 7; ++round) {
        update_times.push_back(seconds_of([&] { scenario.frame_update_pass(); }));
        floor_times.push_back(seconds_of([&] { scenario.floor_pass(); }));
        naive_times.push_back(seconds_of([&] { scenario.naive_pass(); }));
    }
    state.counters["ratio_to_floor"] = median(update_times) / median(floor_times);
    state.counters["naive_ratio"] = median(naive_times) / median(update_times);

    const int frame_count = int(scenario.frames.size());
    state.counters["allocations_per_frame"] =
        allocation_counter::per_unit([&] { scenario.frame_update_pass(); }, frame_count);
    state.counters["floor_allocations_per_frame"] =
        allocation_counter::per_unit([&] { scenario.floor_pass(); }, frame_count);
    state.counters["naive_allocations_per_frame"] =
        allocation_counter::per_unit([&] { scenario.naive_pass(); }, frame_count);
    double blobs = 0;
    for (const ofPixels& frame : scenario.frames) {
        scenario.run.app->send_presence(frame);
        for (const int count : blob_counts(*scenario.run.app)) blobs += count;
    }
    state.counters["blobs_per_frame"] = blobs / frame_count;
}

void BM_ContourFloor(benchmark::State& state, const BenchScene& scene) {
    bench::discard_log_lines();
    Scenario scenario(scene);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scenario.floor.search(next));
        next = (next + 1) % scenario.frames.size();
    }
}

void BM_NaiveFrameUpdate(benchmark::State& state, const BenchScene& scene) {
    bench::discard_log_lines();
    Scenario scenario(scene);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scenario.naive.run(scenario.frames[next]));
        next = (next + 1) % scenario.frames.size();
    }
}

// Ten passes over a scene per repetition: each function runs once per repetition, so the
// scene is set up, compared and counted once each time.
constexpr int kFramesPerRepetition = 300;

const bool registered = [] {
    using Function = void (*)(benchmark::State&, const BenchScene&);
    const std::pair<const char*, Function> functions[] = {
        {"BM_ContourFloor", BM_ContourFloor}, {"BM_NaiveFrameUpdate", BM_NaiveFrameUpdate},
        {"BM_FrameUpdate", BM_FrameUpdate}};
    for (const BenchScene* scene : {&bench::crowd_in_default_zones(), &bench::room_in_tiled_zones()}) {
        for (const auto& [name, function] : functions) {
            benchmark::RegisterBenchmark((std::string(name) + "/" + scene->name).c_str(), function, *scene)
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(kFramesPerRepetition);
        }
    }
    return true;
}();

}  // namespace
