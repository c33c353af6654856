#pragma once
// One opened device and the thread that grabs from it. The thread starts the streams, lets
// libfreenect deliver frames, reads the tilt motor, and on ending stops the streams and closes
// the device. Every finished frame is swapped into a hand-over buffer and flagged waiting; a
// newer frame replaces one still waiting, so the taker only ever sees the newest.

#include <libfreenect.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "kinect_context.h"
#include "kinect_device_claims.h"

constexpr int kinectFrameWidth = 640;
constexpr int kinectFrameHeight = 480;
constexpr std::size_t kinectFramePixels = std::size_t(kinectFrameWidth) * kinectFrameHeight;

struct KinectStreamSettings {
    bool registration = false;  // depth registered to the colour camera, else unregistered millimetres
    bool video = false;
    bool infrared = false;      // the video stream is the 8-bit infrared image instead of colour
    int videoChannels() const { return infrared ? 1 : 3; }
    freenect_video_format videoFormat() const { return infrared ? FREENECT_VIDEO_IR_8BIT : FREENECT_VIDEO_RGB; }
};

class KinectGrabSession {
public:
    KinectGrabSession(std::shared_ptr<KinectContext> context, freenect_device* device, KinectDeviceClaim claim,
                      KinectStreamSettings settings);
    ~KinectGrabSession();
    KinectGrabSession(const KinectGrabSession&) = delete;
    KinectGrabSession& operator=(const KinectGrabSession&) = delete;

    // The grab thread's body. The thread shares ownership, so a thread that outlives the
    // object that started it still finds everything it touches.
    static void run(std::shared_ptr<KinectGrabSession> session);

    void requestStop() { stopRequested_ = true; }
    // True once the thread has closed the device, at most after the bound.
    bool waitUntilEnded(std::chrono::milliseconds bound);
    bool isRunning() const { return running_; }
    double tiltDegrees() const { return tiltDegrees_; }

    struct Taken {
        bool depth = false;
        bool video = false;
    };
    // The size of one video frame as libfreenect delivers it (the infrared image has extra rows).
    std::size_t videoFrameBytes() const { return videoWaiting_.size(); }

    // Swaps each waiting frame with the caller's buffer of the same size.
    Taken takeWaiting(std::vector<std::uint16_t>& depth, std::vector<std::uint8_t>& video);

private:
    static void onDepthFrame(freenect_device* device, void* frame, std::uint32_t timestamp);
    static void onVideoFrame(freenect_device* device, void* frame, std::uint32_t timestamp);
    void grab();
    void finish();

    // Given back last, when the session is destroyed: after the device is closed and, for a
    // thread that outlived its object, after its context is shut down.
    KinectDeviceClaim claim_;
    std::shared_ptr<KinectContext> context_;
    freenect_device* device_;  // null once closed
    const KinectStreamSettings settings_;

    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{true};
    std::atomic<double> tiltDegrees_{0.0};

    // Filled by libfreenect; only the grab thread touches them.
    std::vector<std::uint16_t> depthBack_;
    std::vector<std::uint8_t> videoBack_;

    std::mutex mutex_;  // guards everything below
    std::vector<std::uint16_t> depthWaiting_;
    std::vector<std::uint8_t> videoWaiting_;
    bool depthIsWaiting_ = false;
    bool videoIsWaiting_ = false;
    bool ended_ = false;
    std::condition_variable endedSignal_;
};
