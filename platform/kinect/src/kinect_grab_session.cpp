/*
 * Runs one opened device from stream start to close on a grab thread and hands its frames to
 * another thread. While the thread processes USB events, libfreenect calls onDepthFrame and
 * onVideoFrame, which swap the filled back buffer with the waiting one under mutex_; takeWaiting
 * swaps the waiting one with the caller's under the same lock. Frames thus move by exchanging
 * buffers of equal size. A stop request, a stream that fails to start and an event error each
 * leave grab() and lead to finish(), which closes the device before it wakes waitUntilEnded.
 */
#include "kinect_grab_session.h"

#include <libusb.h>

#include <algorithm>
#include <utility>

#include "ofLog.h"

namespace {

// How long one wait for USB events may last: it bounds how late the thread sees a stop request.
constexpr timeval eventWait{0, 50'000};

// A stream that cannot be started ends the session; say so, since open() has already succeeded.
void report_stream_failure(const std::string& serial, const char* what) {
    ofLogError("ofxKinect") << "grab thread: could not " << what << " of device " << serial << ", closing it";
}

}  // namespace

KinectGrabSession::KinectGrabSession(std::shared_ptr<KinectContext> context, freenect_device* device,
                                     KinectDeviceClaim claim, KinectStreamSettings settings)
    : claim_(std::move(claim)),
      context_(std::move(context)),
      device_(device),
      settings_(settings),
      depthBack_(kinectFramePixels),
      depthWaiting_(kinectFramePixels) {
    if (settings_.video) {
        const auto mode = freenect_find_video_mode(FREENECT_RESOLUTION_MEDIUM, settings_.videoFormat());
        // libfreenect may report more bytes than width × height × channels, so the larger size
        // wins. Without a valid mode the buffer still holds 640 × 480 × 3 = 921600 bytes for
        // colour or 307200 for infrared.
        const auto bytes = std::max(std::size_t(mode.is_valid ? mode.bytes : 0), kinectFramePixels * settings_.videoChannels());
        videoBack_.resize(bytes);
        videoWaiting_.resize(bytes);
    }
}

KinectGrabSession::~KinectGrabSession() {
    // Only when the thread never ran; otherwise it closed the device itself.
    if (device_ != nullptr) freenect_close_device(device_);
}

void KinectGrabSession::run(std::shared_ptr<KinectGrabSession> session) {
    session->grab();
    session->finish();
}

void KinectGrabSession::grab() {
    // The frame callbacks are static and find this session again through the device's user
    // pointer, so it has to be set before a stream starts.
    freenect_set_user(device_, this);

    const auto depthFormat = settings_.registration ? FREENECT_DEPTH_REGISTERED : FREENECT_DEPTH_MM;
    const std::string& serial = claim_.serial();
    freenect_set_depth_callback(device_, &KinectGrabSession::onDepthFrame);
    if (freenect_set_depth_mode(device_, freenect_find_depth_mode(FREENECT_RESOLUTION_MEDIUM, depthFormat)) < 0) {
        return report_stream_failure(serial, "set the depth mode");
    }
    freenect_set_depth_buffer(device_, depthBack_.data());

    if (settings_.video) {
        freenect_set_video_callback(device_, &KinectGrabSession::onVideoFrame);
        if (freenect_set_video_mode(device_, freenect_find_video_mode(FREENECT_RESOLUTION_MEDIUM, settings_.videoFormat())) < 0) {
            return report_stream_failure(serial, "set the video mode");
        }
        freenect_set_video_buffer(device_, videoBack_.data());
    }

    if (freenect_start_depth(device_) < 0) return report_stream_failure(serial, "start the depth stream");
    if (settings_.video && freenect_start_video(device_) < 0) return report_stream_failure(serial, "start the video stream");

    while (!stopRequested_) {
        timeval wait = eventWait;
        // The frame callbacks run inside this call, on this thread, which is why the back buffers
        // need no lock.
        const int result = freenect_process_events_timeout(context_->get(), &wait);
        // A signal only cuts the wait short; any other failure means the device is gone.
        if (result < 0 && result != LIBUSB_ERROR_INTERRUPTED) break;
        if (freenect_update_tilt_state(device_) >= 0) {
            tiltDegrees_ = freenect_get_tilt_degs(freenect_get_tilt_state(device_));
        }
    }
}

void KinectGrabSession::finish() {
    freenect_stop_depth(device_);
    if (settings_.video) freenect_stop_video(device_);
    freenect_close_device(device_);
    device_ = nullptr;
    running_ = false;
    // Setting ended_ under the mutex keeps a waiter from missing the signal between testing the
    // flag and going to sleep.
    std::lock_guard lock(mutex_);
    ended_ = true;
    endedSignal_.notify_all();
}

bool KinectGrabSession::waitUntilEnded(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    return endedSignal_.wait_for(lock, bound, [this] { return ended_; });
}

KinectGrabSession::Taken KinectGrabSession::takeWaiting(std::vector<std::uint16_t>& depth, std::vector<std::uint8_t>& video) {
    Taken taken;
    std::lock_guard lock(mutex_);
    // The caller's buffer later becomes a back buffer that a whole frame is written into, so its
    // size must match. On a mismatch the frame stays waiting and is not reported as taken.
    if (videoIsWaiting_ && video.size() == videoWaiting_.size()) {
        video.swap(videoWaiting_);
        videoIsWaiting_ = false;
        taken.video = true;
    }
    if (depthIsWaiting_ && depth.size() == depthWaiting_.size()) {
        depth.swap(depthWaiting_);
        depthIsWaiting_ = false;
        taken.depth = true;
    }
    return taken;
}

void KinectGrabSession::onDepthFrame(freenect_device* device, void* frame, std::uint32_t) {
    auto& session = *static_cast<KinectGrabSession*>(freenect_get_user(device));
    auto* pixels = static_cast<const std::uint16_t*>(frame);
    // libfreenect fills the buffer it was given; copy only if it used one of its own.
    if (pixels != session.depthBack_.data()) std::copy_n(pixels, session.depthBack_.size(), session.depthBack_.begin());
    {
        std::lock_guard lock(session.mutex_);
        session.depthBack_.swap(session.depthWaiting_);
        session.depthIsWaiting_ = true;
    }
    // The buffer just filled may be taken by the other thread from now on, so libfreenect must be
    // given the new back buffer before the next frame.
    freenect_set_depth_buffer(device, session.depthBack_.data());
}

void KinectGrabSession::onVideoFrame(freenect_device* device, void* frame, std::uint32_t) {
    auto& session = *static_cast<KinectGrabSession*>(freenect_get_user(device));
    auto* pixels = static_cast<const std::uint8_t*>(frame);
    if (pixels != session.videoBack_.data()) std::copy_n(pixels, session.videoBack_.size(), session.videoBack_.begin());
    {
        std::lock_guard lock(session.mutex_);
        session.videoBack_.swap(session.videoWaiting_);
        session.videoIsWaiting_ = true;
    }
    freenect_set_video_buffer(device, session.videoBack_.data());
}
