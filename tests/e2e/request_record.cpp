// RECORD hands each request over as the client sent it; with BIG-REQUESTS a
// long one (the icon) has a zero length and a second length word before its
// fields.
#include "request_record.h"

#include <X11/Xproto.h>
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstring>

namespace {

// Copying avoids a misaligned read. The word is taken in this machine's byte order, which is why
// take() skips clients with the other one.
std::uint32_t wordAt(const unsigned char* bytes, std::size_t at)
{
    std::uint32_t word = 0;
    std::memcpy(&word, bytes + at, sizeof word);
    return word;
}

// Reads the data connection until done() or the deadline; false at the
// deadline.
template <typename Done>
bool processUntil(Display* data, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pollfd ready = {ConnectionNumber(data), POLLIN, 0};
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // This handles what has arrived without blocking and calls take(), which sets the flags
        // that done() looks at.
        XRecordProcessReplies(data);
        if (!done()) {
            // Sleeps until data comes, but at most 50 ms, so that the deadline is still checked on
            // a silent connection.
            poll(&ready, 1, 50);
        }
    }
    return true;
}

}  // namespace

// Also cleans up after a start() that failed halfway, hence the test of each member. Stopping
// needs both connections and freeing the context needs the control one, so they are closed last.
RequestRecord::~RequestRecord()
{
    if (started_ && !ended_) {
        stop();
    }
    if (context_ != 0) {
        XRecordFreeContext(control_, context_);
    }
    if (data_ != nullptr) {
        XCloseDisplay(data_);
    }
    if (control_ != nullptr) {
        XCloseDisplay(control_);
    }
}

std::string RequestRecord::start(const std::string& display)
{
    control_ = XOpenDisplay(display.c_str());
    // An enabled context occupies its connection until the recording ends, so a second one is
    // needed to send the disable request.
    data_ = XOpenDisplay(display.c_str());
    if (control_ == nullptr || data_ == nullptr) {
        return "cannot connect to " + display;
    }
    int major = 0;
    int minor = 0;
    if (XRecordQueryVersion(control_, &major, &minor) == 0) {
        return "the X server has no RECORD extension";
    }
    XRecordRange* range = XRecordAllocRange();
    if (range == nullptr) {
        return "XRecordAllocRange failed";
    }
    // The range also covers the opcodes in between, such as X_ConfigureWindow; take() drops those.
    range->core_requests.first = X_MapWindow;
    range->core_requests.last = X_ChangeProperty;
    XRecordClientSpec clients = XRecordFutureClients;
    context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
    XFree(range);
    // The server keeps no order between two connections. The context must exist there before the
    // data connection enables it.
    XSync(control_, False);
    // take() gets this object's address for the whole recording, so the object must stay in place;
    // the class can be neither copied nor moved.
    if (context_ == 0 || XRecordEnableContextAsync(data_, context_, take, reinterpret_cast<XPointer>(this)) == 0) {
        return "cannot enable a RECORD context";
    }
    XFlush(data_);
    if (!processUntil(data_, [this] { return started_; })) {
        return "the recording did not begin within 10 s";
    }
    return "";
}

std::vector<RecordedRequest> RequestRecord::stop()
{
    // What the server has applied so far reaches the data connection before
    // the end of the recording does.
    XRecordDisableContext(control_, context_);
    XSync(control_, False);
    processUntil(data_, [this] { return ended_; });
    // Set even if the wait ran out, so that the destructor does not stop a second time.
    ended_ = true;
    return requests_;
}

// The type is XRecordInterceptProc's.
// NOLINTNEXTLINE(readability-non-const-parameter)
void RequestRecord::take(XPointer self, XRecordInterceptData* data)
{
    auto& record = *reinterpret_cast<RequestRecord*>(self);
    switch (data->category) {
    case XRecordStartOfData: record.started_ = true; break;
    case XRecordEndOfData: record.ended_ = true; break;
    case XRecordFromClient: {
        const unsigned char* bytes = data->data;
        // data_len counts units of four bytes, so 2 means 8 bytes, the size of a plain map
        // request.
        const std::size_t size = static_cast<std::size_t>(data->data_len) * 4;
        if (size < 8 || data->client_swapped != 0) {
            break;
        }
        // Bytes 2 and 3 hold the length, and a zero reads the same in either byte order. The
        // fields start after one header word, or after two for the long form.
        const std::size_t fields = bytes[2] == 0 && bytes[3] == 0 ? 8 : 4;
        if (bytes[0] == X_MapWindow && size >= fields + 4) {
            record.requests_.push_back({X_MapWindow, wordAt(bytes, fields), None});
        } else if (bytes[0] == X_ChangeProperty && size >= fields + 8) {
            record.requests_.push_back({X_ChangeProperty, wordAt(bytes, fields), wordAt(bytes, fields + 4)});
        }
        break;
    }
    default: break;
    }
    // The callback owns the data and must free it for every category, so the cases above leave
    // with break, never with return.
    XRecordFreeData(data);
}
