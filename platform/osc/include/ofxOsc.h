#pragma once
// OSC output: messages with typed arguments, sent as UDP datagrams.

#include "ofxOscArg.h"
#include "ofxOscMessage.h"
#include "ofxOscSender.h"
