/*
 * Holds one process-wide event object, built on first request, and an atomic frame count readable
 * from any thread.
 */
#include "ofEvents.h"

#include <atomic>

#include "ofCoreInternal.h"

namespace {
std::atomic<std::uint64_t> frames_completed{0};
}  // namespace

ofCoreEvents& ofEvents() {
    static ofCoreEvents events;
    return events;
}

std::uint64_t ofGetFrameNum() { return frames_completed.load(); }

void of_core_internal::advanceFrameNum() { ++frames_completed; }
