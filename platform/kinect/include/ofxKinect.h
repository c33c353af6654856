#pragma once
// A first-generation Kinect over libfreenect: a grab thread per opened device, the newest depth
// and colour frames handed over to the main thread, the depth stream turned into an 8-bit grey
// image, and a bounded number of reopen attempts while a device delivers nothing.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ofPixels.h"
#include "ofTexture.h"
#include "ofxKinectDepthTable.h"

class KinectContext;
class KinectGrabSession;

class ofxKinect {
public:
    // A device that has not delivered its streams for longer than this, in seconds, is reopened.
    static constexpr float reconnectWaitTime = 3.0f;
    static constexpr int maxReconnectTries = 5;

    ofxKinect();
    ~ofxKinect();
    ofxKinect(const ofxKinect&) = delete;
    ofxKinect& operator=(const ofxKinect&) = delete;

    // Depth registered to the colour camera when on, unregistered millimetres when off. Takes
    // effect when a device is opened.
    void setRegistration(bool registration);

    // The distances, in millimetres, shown white (and nearer) and black (and farther).
    void setDepthClipping(float nearClip = 500, float farClip = 4000);

    // Allocates the depth image (and the colour image when video is on) and, when asked, their
    // textures, all black; creates the libfreenect context the first time. With infrared, the
    // video stream is the 8-bit infrared image instead of colour.
    bool init(bool infrared = false, bool video = true, bool texture = true);

    // -1: the first device, in ascending order of serial number, that no object of this process
    // holds open; 0 and up: the device at that place in the same order. An object that already
    // holds a device closes it first.
    bool open(int deviceIndex = -1);

    // Takes the newest waiting frames, rebuilds the depth image, and reopens a device that
    // does not deliver.
    void update();

    // Stops and joins the grab thread (waiting at most 5000 ms) and forgets the device.
    void close();
    // Closes, then frees the images and textures; init is needed again.
    void clear();

    bool isInitialized() const { return initialized_; }
    bool isConnected() const;  // while the grab thread runs
    bool isFrameNew() const { return newDepthFrame_ || newVideoFrame_; }
    bool isFrameNewDepth() const { return newDepthFrame_; }
    bool isFrameNewVideo() const { return newVideoFrame_; }

    // The 8-bit depth image, 640 × 480, one channel; all 0 until the first depth frame.
    ofPixels& getDepthPixels() { return depthPixels_; }
    const ofPixels& getDepthPixels() const { return depthPixels_; }
    // The colour image, 640 × 480 × 3 (one channel for infrared); allocated only with video.
    ofPixels& getPixels() { return videoPixels_; }
    const ofPixels& getPixels() const { return videoPixels_; }

    void drawDepth(float x, float y, float width, float height) const;
    // Draws nothing unless video was asked for at init.
    void draw(float x, float y, float width, float height) const;

    // Read from the device when it was opened.
    float getSensorEmitterDistance() const { return sensorEmitterDistance_; }  // cm
    float getSensorCameraDistance() const { return sensorCameraDistance_; }    // cm
    float getZeroPlanePixelSize() const { return zeroPlanePixelSize_; }        // mm
    float getZeroPlaneDistance() const { return zeroPlaneDistance_; }          // mm

    // The open device's place in ascending serial order and its serial; -1 and empty when none.
    int getDeviceId() const { return deviceId_; }
    const std::string& getSerial() const { return serial_; }

private:
    using Clock = std::chrono::steady_clock;

    void closeDevice();
    void watchDelivery();
    double tiltDegrees() const;

    ofxKinectDepthTable depthTable_;
    bool registration_ = false;
    bool infrared_ = false;
    bool videoRequested_ = false;
    bool useTexture_ = false;
    bool initialized_ = false;

    std::shared_ptr<KinectContext> context_;
    std::shared_ptr<KinectGrabSession> session_;
    std::thread grabThread_;
    int deviceId_ = -1;
    std::string serial_;

    float sensorEmitterDistance_ = 0;
    float sensorCameraDistance_ = 0;
    float zeroPlanePixelSize_ = 0;
    float zeroPlaneDistance_ = 0;

    std::vector<std::uint16_t> rawDepth_;  // the frame last taken, in millimetres
    std::vector<std::uint8_t> rawVideo_;
    ofPixels depthPixels_;
    ofPixels videoPixels_;
    ofTexture depthTexture_;
    ofTexture videoTexture_;
    bool newDepthFrame_ = false;
    bool newVideoFrame_ = false;

    // Watching whether the open device delivers.
    bool watching_ = false;      // from the first open on
    bool waitPending_ = false;   // the wait begins at the next update
    Clock::time_point waitStart_{};
    int reconnectTries_ = 0;
    int requestedDeviceIndex_ = -1;  // as last asked of open
    bool depthSinceOpen_ = false;
    bool videoSinceOpen_ = false;
};
