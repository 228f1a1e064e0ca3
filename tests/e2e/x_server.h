// A private Xvfb for one test, optionally with a window manager on it, and
// the test's own connection to it.
#pragma once

// GoogleTest before Xlib, whose None and Bool macros would break it.
#include <gtest/gtest.h>

#include "xvfb_server.h"

// The harness's server, its start reported as a test assertion.
class XServer : public XvfbServer {
public:
    testing::AssertionResult start(const XServerOptions& options = {});
};
