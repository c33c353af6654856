#pragma once
// The platform's core in one header.

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofEvent.h"
#include "ofEvents.h"
#include "ofFileUtils.h"
#include "ofGraphics.h"
#include "ofJson.h"
#include "ofLog.h"
#include "ofParameter.h"
#include "ofPixels.h"
#include "ofSettingsFile.h"
#include "ofTexture.h"
#include "ofUtils.h"
