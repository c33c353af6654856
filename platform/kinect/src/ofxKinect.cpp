/*
 * Drives one depth camera for a caller that uses init(), then open(), then update() repeatedly.
 * open() claims a device by serial number, opens it and starts a grab thread on a session shared
 * with this object. update() takes the newest frames from that session, turns depth into grey
 * levels and loads the textures, then lets watchDelivery() reopen a device that has not delivered
 * the requested streams in time. Each way of ending a session goes through closeDevice(), which
 * waits for the thread only up to a bound.
 */
#include "ofxKinect.h"

#include <libfreenect_registration.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "kinect_context.h"
#include "kinect_device_claims.h"
#include "kinect_grab_session.h"
#include "ofLog.h"

namespace {

const char* const module = "ofxKinect";

// close() gives the grab thread this long to see its stop request before waiting on it.
constexpr std::chrono::milliseconds stopGrace(10);
constexpr std::chrono::milliseconds joinBound(5000);

// The motor angle the reconnection compares against; this layer never tilts the camera.
constexpr double targetTiltDegrees = 0.0;

}  // namespace

ofxKinect::ofxKinect() { setDepthClipping(500, 4000); }

ofxKinect::~ofxKinect() { clear(); }

// Takes effect at the next open(), which copies the flag into the session's settings; a running
// session keeps the value it was opened with.
void ofxKinect::setRegistration(bool registration) { registration_ = registration; }

// Rounds both planes to whole millimetres, so 499.6 becomes 500, and rebuilds the table. The new
// levels show from the next depth frame converted; the grey image already held is not redone.
void ofxKinect::setDepthClipping(float nearClip, float farClip) {
    depthTable_.build(int(std::lround(nearClip)), int(std::lround(farClip)));
}

bool ofxKinect::init(bool infrared, bool video, bool texture) {
    if (initialized_) close();
    infrared_ = infrared;
    videoRequested_ = video;
    useTexture_ = texture;
    const int videoChannels = KinectStreamSettings{registration_, video, infrared}.videoChannels();

    rawDepth_.assign(kinectFramePixels, 0);
    depthPixels_.allocate(kinectFrameWidth, kinectFrameHeight, 1);
    if (video) {
        videoPixels_.allocate(kinectFrameWidth, kinectFrameHeight, videoChannels);
    } else {
        videoPixels_.clear();
    }
    depthTexture_.clear();
    videoTexture_.clear();
    if (texture) {
        depthTexture_.allocate(kinectFrameWidth, kinectFrameHeight, 1);
        depthTexture_.loadData(depthPixels_.getData(), kinectFrameWidth, kinectFrameHeight, 1);
        if (video) {
            videoTexture_.allocate(kinectFrameWidth, kinectFrameHeight, videoChannels);
            videoTexture_.loadData(videoPixels_.getData(), kinectFrameWidth, kinectFrameHeight, videoChannels);
        }
    }

    // A context from an earlier init() is reused, also after clear(), which leaves it in place.
    if (!context_) context_ = KinectContext::create();
    if (!context_) {
        ofLogError(module) << "init(): freenect_init failed";
        initialized_ = false;
        return false;
    }
    initialized_ = true;
    return true;
}

bool ofxKinect::open(int deviceIndex) {
    if (!initialized_) {
        ofLogWarning(module) << "open(): cannot open, init not called";
        return false;
    }
    closeDevice();
    // Remembered even when the open below fails, so that watchDelivery() can try the same request
    // again; a negative index then searches for a free device afresh.
    requestedDeviceIndex_ = deviceIndex;
    if (!watching_) {
        // Without a successful open, the wait for a delivering device begins at the next update.
        watching_ = true;
        waitPending_ = true;
    }

    const std::vector<std::string> serials = context_->serialsInOrder();
    if (serials.empty()) {
        ofLogWarning(module) << "no available devices found";
        return false;
    }

    int chosen = -1;
    std::optional<KinectDeviceClaim> claim;
    if (deviceIndex < 0) {
        // Takes the first device in serial order that no other object of this process holds: with
        // two cameras attached and the first one claimed elsewhere, chosen becomes 1.
        for (std::size_t place = 0; place < serials.size() && !claim; ++place) {
            claim = KinectDeviceClaim::take(serials[place]);
            if (claim) chosen = int(place);
        }
        if (!claim) {
            ofLogWarning(module) << "no available devices found";
            return false;
        }
    } else {
        if (std::size_t(deviceIndex) < serials.size()) claim = KinectDeviceClaim::take(serials[std::size_t(deviceIndex)]);
        if (!claim) {
            ofLogError(module) << "could not open device " << deviceIndex;
            return false;
        }
        chosen = deviceIndex;
    }

    freenect_device* device = nullptr;
    // On failure the claim goes out of scope and gives the serial number back, so a later try can
    // take it again.
    if (freenect_open_device_by_camera_serial(context_->get(), &device, claim->serial().c_str()) < 0 || device == nullptr) {
        ofLogError(module) << "could not open device " << chosen;
        return false;
    }

    freenect_registration registration = freenect_copy_registration(device);
    sensorEmitterDistance_ = registration.zero_plane_info.dcmos_emitter_dist;
    sensorCameraDistance_ = registration.zero_plane_info.dcmos_rcmos_dist;
    zeroPlanePixelSize_ = registration.zero_plane_info.reference_pixel_size;
    zeroPlaneDistance_ = registration.zero_plane_info.reference_distance;
    freenect_destroy_registration(&registration);

    deviceId_ = chosen;
    serial_ = claim->serial();
    depthSinceOpen_ = false;
    videoSinceOpen_ = false;
    waitPending_ = true;

    // The device and its claim pass to the session here, which is why serial_ is read from the
    // claim beforehand. From now on the session closes the device.
    session_ = std::make_shared<KinectGrabSession>(context_, device, std::move(*claim),
                                                   KinectStreamSettings{registration_, videoRequested_, infrared_});
    // takeWaiting() swaps only buffers of equal size, so this one follows the session's frame size
    // rather than that of videoPixels_.
    rawVideo_.assign(session_->videoFrameBytes(), 0);
    grabThread_ = std::thread(&KinectGrabSession::run, session_);
    return true;
}

bool ofxKinect::isConnected() const { return session_ && session_->isRunning(); }

double ofxKinect::tiltDegrees() const { return session_ ? session_->tiltDegrees() : targetTiltDegrees; }

void ofxKinect::update() {
    if (!initialized_) return;
    newDepthFrame_ = false;
    newVideoFrame_ = false;
    if (session_) {
        const auto taken = session_->takeWaiting(rawDepth_, rawVideo_);
        newDepthFrame_ = taken.depth;
        newVideoFrame_ = taken.video;
    }

    if (newVideoFrame_) {
        // An infrared frame can have more rows than the image. Taking the smaller size drops the
        // extra rows at the end and keeps the copy within both buffers.
        std::copy_n(rawVideo_.begin(), std::min(rawVideo_.size(), videoPixels_.size()), videoPixels_.getData());
        if (useTexture_) {
            videoTexture_.loadData(videoPixels_.getData(), kinectFrameWidth, kinectFrameHeight, videoPixels_.getNumChannels());
        }
        videoSinceOpen_ = true;
    }
    if (newDepthFrame_) {
        depthTable_.convert(rawDepth_.data(), depthPixels_.getData(), rawDepth_.size());
        if (useTexture_) depthTexture_.loadData(depthPixels_.getData(), kinectFrameWidth, kinectFrameHeight, 1);
        depthSinceOpen_ = true;
    }
    if (isFrameNew()) reconnectTries_ = 0;

    watchDelivery();
}

void ofxKinect::watchDelivery() {
    if (!watching_) return;
    const auto now = Clock::now();
    // A camera tilted by 5 degrees restarts the wait at each update, so no reconnection happens
    // until the angle is back within 1 degree of the target.
    if (waitPending_ || std::abs(tiltDegrees() - targetTiltDegrees) > 1.0) {
        waitStart_ = now;
        waitPending_ = false;
    }

    // Counts frames since the last successful open. Once each requested stream has given one
    // frame, the watch stays quiet until the device is opened again, even if frames stop coming
    // later.
    const bool delivered = depthSinceOpen_ && (!videoRequested_ || videoSinceOpen_);
    if (delivered || reconnectTries_ >= maxReconnectTries) return;
    if (std::chrono::duration<float>(now - waitStart_).count() <= reconnectWaitTime) return;

    const bool depthSeen = depthSinceOpen_;
    const bool videoSeen = videoSinceOpen_;
    closeDevice();
    ofLogWarning(module) << "update(): device " << requestedDeviceIndex_ << " isn't delivering data. depth: "
                         << int(depthSeen) << " color: " << int(videoSeen)
                         << "  , reconnecting tries: " << reconnectTries_ + 1;
    open(requestedDeviceIndex_);
    // Counts the try whether or not open() succeeded. Restarting the wait as well spaces failed
    // tries by reconnectWaitTime, until maxReconnectTries ends them.
    ++reconnectTries_;
    waitStart_ = Clock::now();
}

void ofxKinect::drawDepth(float x, float y, float width, float height) const {
    if (useTexture_ && depthTexture_.isAllocated()) depthTexture_.draw(x, y, width, height);
}

void ofxKinect::draw(float x, float y, float width, float height) const {
    if (videoRequested_ && useTexture_ && videoTexture_.isAllocated()) videoTexture_.draw(x, y, width, height);
}

void ofxKinect::close() { closeDevice(); }

// May be called with no device open: the thread is then not joinable and only the fields are
// reset.
void ofxKinect::closeDevice() {
    if (grabThread_.joinable()) {
        session_->requestStop();
        std::this_thread::sleep_for(stopGrace);
        // The bounded wait comes first because join() has no time limit; once the session has
        // ended, the thread has nothing left to do but return.
        if (session_->waitUntilEnded(joinBound)) {
            grabThread_.join();
        } else {
            // The thread still owns the device, its context and its buffers, and gives the
            // device back to the process when it finally ends; the object can move on.
            ofLogWarning(module) << "close(): grab thread did not stop within " << joinBound.count()
                                 << " ms, leaving it to end on its own";
            grabThread_.detach();
            // That thread may still be handling the old context's events; later devices get a
            // context of their own so that no two threads ever share one.
            context_ = KinectContext::create();
            if (!context_) initialized_ = false;
        }
    }
    session_.reset();
    deviceId_ = -1;
    serial_.clear();
    newDepthFrame_ = false;
    newVideoFrame_ = false;
}

void ofxKinect::clear() {
    close();
    initialized_ = false;
    rawDepth_ = {};
    rawVideo_ = {};
    depthPixels_.clear();
    videoPixels_.clear();
    depthTexture_.clear();
    videoTexture_.clear();
}
