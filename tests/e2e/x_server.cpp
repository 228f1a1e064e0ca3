// What failed at the start becomes the assertion's message.
#include "x_server.h"

testing::AssertionResult XServer::start(const XServerOptions& options)
{
    const std::string failure = XvfbServer::start(options);
    if (failure.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << failure;
}
