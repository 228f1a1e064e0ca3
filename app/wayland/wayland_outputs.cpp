// Outputs and their integer scales (wl_output.scale), and which of them the
// surface is on (wl_surface.enter and leave). A fixed table: a desk has a
// handful of screens, and one beyond the table is treated as scale 1.
#include "wayland_outputs.h"

#include <wayland-client.h>

#include <algorithm>
#include <iterator>

namespace {

struct Output {
    wl_output* output = nullptr;
    std::uint32_t name = 0;  // the registry's
    int scale = 1;
    bool holdsSurface = false;
};

Output outputs[16];
int lastScale = 1;
bool entered = false;  // whether the surface has been on an output yet

Output* find(const wl_output* output)
{
    for (Output& entry : outputs) {
        if (entry.output != nullptr && entry.output == output) {
            return &entry;
        }
    }
    return nullptr;
}

void onGeometry(void* /*data*/, wl_output* /*output*/, int32_t /*x*/, int32_t /*y*/, int32_t /*physicalWidth*/,
                int32_t /*physicalHeight*/, int32_t /*subpixel*/, const char* /*make*/, const char* /*model*/,
                int32_t /*transform*/) {}
void onMode(void* /*data*/, wl_output* /*output*/, uint32_t /*flags*/, int32_t /*width*/, int32_t /*height*/,
            int32_t /*refresh*/) {}
void onDone(void* /*data*/, wl_output* /*output*/) {}
void onName(void* /*data*/, wl_output* /*output*/, const char* /*name*/) {}

void onScale(void* /*data*/, wl_output* output, int32_t factor)
{
    if (Output* entry = find(output)) {
        entry->scale = std::max(1, factor);
    }
}

const wl_output_listener outputListener = {onGeometry, onMode, onDone, onScale, onName, onName};

void onEnter(void* /*data*/, wl_surface* /*surface*/, wl_output* output)
{
    if (Output* entry = find(output)) {
        entry->holdsSurface = true;
    }
}

void onLeave(void* /*data*/, wl_surface* /*surface*/, wl_output* output)
{
    if (Output* entry = find(output)) {
        entry->holdsSurface = false;
    }
}

const wl_surface_listener surfaceListener = {onEnter, onLeave};

}  // namespace

void addOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version)
{
    auto* const free = std::find_if(std::begin(outputs), std::end(outputs),
                                    [](const Output& entry) { return entry.output == nullptr; });
    if (free == std::end(outputs)) {
        return;
    }
    // Version 2 brings the scale, 3 the release request.
    const std::uint32_t bound = std::min(version, 3U);
    free->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, bound));
    free->name = name;
    free->scale = 1;
    free->holdsSurface = false;
    wl_output_add_listener(free->output, &outputListener, nullptr);
}

void removeOutput(std::uint32_t name)
{
    for (Output& entry : outputs) {
        if (entry.output != nullptr && entry.name == name) {
            wl_output_destroy(entry.output);
            entry = Output{};
        }
    }
}

void followSurface(wl_surface* surface)
{
    wl_surface_add_listener(surface, &surfaceListener, nullptr);
}

int outputScale()
{
    int scale = 0;
    int largest = 1;
    for (const Output& entry : outputs) {
        if (entry.output != nullptr) {
            largest = std::max(largest, entry.scale);
            if (entry.holdsSurface) {
                scale = std::max(scale, entry.scale);
            }
        }
    }
    if (scale > 0) {
        entered = true;
        lastScale = scale;
    }
    // The compositor says which outputs hold the surface only once it shows
    // a buffer; the first is drawn for the sharpest output, which on a desk
    // of one screen is the right one.
    return entered ? lastScale : largest;
}

void releaseOutputs()
{
    for (Output& entry : outputs) {
        if (entry.output != nullptr) {
            if (wl_output_get_version(entry.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
                wl_output_release(entry.output);
            } else {
                wl_output_destroy(entry.output);
            }
            entry = Output{};
        }
    }
}
