// The requests the X server applies, in its order, as a second client sees
// them through the RECORD extension: who maps a window and sets its
// properties when, whatever Xlib buffers on the way.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/record.h>

#include <string>
#include <vector>

struct RecordedRequest {
    int opcode;       // X_MapWindow or X_ChangeProperty
    Window window;
    Atom property;    // X_ChangeProperty's; None for a map
};

class RequestRecord {
public:
    RequestRecord() = default;
    RequestRecord(const RequestRecord&) = delete;
    RequestRecord& operator=(const RequestRecord&) = delete;
    RequestRecord(RequestRecord&&) = delete;
    RequestRecord& operator=(RequestRecord&&) = delete;
    ~RequestRecord();

    // Records the maps and property changes of every client that connects
    // from now on; the recording has begun when this returns. Empty on
    // success, otherwise what failed.
    std::string start(const std::string& display);

    // Ends the recording and gives what it holds, in the server's order.
    std::vector<RecordedRequest> stop();

private:
    static void take(XPointer self, XRecordInterceptData* data);

    Display* control_ = nullptr;
    Display* data_ = nullptr;
    XRecordContext context_ = 0;
    bool started_ = false;
    bool ended_ = false;
    std::vector<RecordedRequest> requests_;
};
