// Writes scene files for the simulated Kinect: people-sized boxes at chosen distances over a
// background, optionally moving and with dropouts, or a plain colour for the colour stream.
//
//   make_scene --out FILE [--frames N] [--background MM] [--box X,Y,W,H,MM[,DX[,DY]]]...
//              [--person CX,MM[,DX]]... [--walk CX,MM,CROSSINGS]... [--dropout FRACTION] [--seed N]
//   make_scene --out FILE --color R,G,B [--frames N]
//
// A box is X, Y, W, H in pixels at MM millimetres, moved DX, DY pixels every frame. A person is
// a box 0.5 m wide and 1.7 m tall as the depth camera sees it at MM, centred on column CX and on
// the middle row. A walker is such a person who crosses the image CROSSINGS times over the
// scene (a negative number: right to left), coming back in on the other side each time it has
// left, so that the scene, played in a loop, never jumps. Dropouts set that fraction of each frame's pixels to 0 (no reading), chosen
// at random from the seed. Boxes are clipped to the 640x480 image.

#include <opencv2/core.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "scene_file.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;
// The depth camera's focal length in pixels, near enough for sizing people.
constexpr double focalLengthPixels = 580.0;

struct Box {
    int x = 0, y = 0, w = 0, h = 0, millimetres = 0, dx = 0, dy = 0;
    // Whole crossings of the image over the scene; 0 for a box that moves by dx, dy alone.
    double crossings = 0;
};

struct Request {
    std::string out;
    int frames = 1;
    int background = 0;
    std::vector<Box> boxes;
    double dropout = 0;
    std::uint64_t seed = 1;
    std::optional<cv::Vec3b> colour;
};

std::optional<std::vector<double>> numbers(const std::string& text, std::size_t least, std::size_t most) {
    std::vector<double> values;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        char* end = nullptr;
        const double value = std::strtod(part.c_str(), &end);
        if (part.empty() || *end != '\0') return std::nullopt;
        values.push_back(value);
    }
    if (values.size() < least || values.size() > most) return std::nullopt;
    return values;
}

Box personAt(double column, double millimetres, double dx) {
    Box box;
    box.w = int(focalLengthPixels * 500.0 / millimetres);
    box.h = int(focalLengthPixels * 1700.0 / millimetres);
    box.x = int(column) - box.w / 2;
    box.y = height / 2 - box.h / 2;
    box.millimetres = int(millimetres);
    box.dx = int(dx);
    return box;
}

std::optional<Request> readRequest(int argc, char** argv, std::string& error) {
    Request request;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            error = option + " needs a value";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        std::optional<std::vector<double>> parts;
        if (option == "--out") {
            request.out = value;
        } else if (option == "--frames" && (parts = numbers(value, 1, 1)) && (*parts)[0] >= 1) {
            request.frames = int((*parts)[0]);
        } else if (option == "--background" && (parts = numbers(value, 1, 1)) && (*parts)[0] >= 0 && (*parts)[0] <= 10000) {
            request.background = int((*parts)[0]);
        } else if (option == "--box" && (parts = numbers(value, 5, 7))) {
            const auto& p = *parts;
            request.boxes.push_back({int(p[0]), int(p[1]), int(p[2]), int(p[3]), int(p[4]), p.size() > 5 ? int(p[5]) : 0,
                                     p.size() > 6 ? int(p[6]) : 0});
        } else if (option == "--person" && (parts = numbers(value, 2, 3)) && (*parts)[1] > 0) {
            const auto& p = *parts;
            request.boxes.push_back(personAt(p[0], p[1], p.size() > 2 ? p[2] : 0));
        } else if (option == "--walk" && (parts = numbers(value, 3, 3)) && (*parts)[1] > 0) {
            const auto& p = *parts;
            Box walker = personAt(p[0], p[1], 0);
            walker.crossings = p[2];
            request.boxes.push_back(walker);
        } else if (option == "--dropout" && (parts = numbers(value, 1, 1)) && (*parts)[0] >= 0 && (*parts)[0] <= 1) {
            request.dropout = (*parts)[0];
        } else if (option == "--seed" && (parts = numbers(value, 1, 1))) {
            request.seed = std::uint64_t((*parts)[0]);
        } else if (option == "--color" && (parts = numbers(value, 3, 3))) {
            const auto& p = *parts;
            request.colour = cv::Vec3b(cv::saturate_cast<uchar>(p[0]), cv::saturate_cast<uchar>(p[1]), cv::saturate_cast<uchar>(p[2]));
        } else {
            error = "cannot use " + option + " " + value;
            return std::nullopt;
        }
    }
    if (request.out.empty()) {
        error = "--out FILE is needed";
        return std::nullopt;
    }
    return request;
}

// Where a walker's left edge is in a frame. It travels a lane as long as the image plus its own
// width, so it is wholly out of sight for a moment between leaving and coming back; a whole
// number of crossings over the scene brings it back to where it started.
int walkerColumn(const Box& box, int frameIndex, int frames) {
    const int lane = width + box.w;
    const auto travelled = int(std::lround(box.crossings * lane * frameIndex / frames));
    const int alongLane = ((box.x + box.w + travelled) % lane + lane) % lane;
    return alongLane - box.w;
}

std::vector<std::uint8_t> depthFrame(const Request& request, int frameIndex, cv::RNG& random) {
    cv::Mat1w frame(height, width, std::uint16_t(request.background));
    const cv::Rect image(0, 0, width, height);
    for (const auto& box : request.boxes) {
        const int x = box.crossings != 0 ? walkerColumn(box, frameIndex, request.frames) : box.x + box.dx * frameIndex;
        const cv::Rect placed(x, box.y + box.dy * frameIndex, box.w, box.h);
        frame(placed & image).setTo(box.millimetres);
    }
    if (request.dropout > 0) {
        cv::Mat1f noise(height, width);
        random.fill(noise, cv::RNG::UNIFORM, 0.0, 1.0);
        frame.setTo(0, noise < request.dropout);
    }
    return depthFrameBytes(std::vector<std::uint16_t>(frame.begin(), frame.end()));
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto request = readRequest(argc, argv, error);
    if (!request) {
        std::fprintf(stderr, "make_scene: %s\n", error.c_str());
        return 2;
    }

    Scene scene;
    scene.channels = request->colour ? 3 : 1;
    cv::RNG random(request->seed);
    for (int i = 0; i < request->frames; ++i) {
        if (request->colour) {
            cv::Mat3b frame(height, width, *request->colour);
            scene.frames.emplace_back(frame.datastart, frame.dataend);
        } else {
            scene.frames.push_back(depthFrame(*request, i, random));
        }
    }
    if (const auto failure = writeScene(request->out, scene); !failure.empty()) {
        std::fprintf(stderr, "make_scene: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
