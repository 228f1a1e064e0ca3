// The frame is drawn large, so that even the 256-pixel icon averages
// several frame pixels for each of its own.
#include "render_icons.h"

#include "camera.h"
#include "frame.h"
#include "offscreen_context.h"

namespace {

const int frameSize = 1024;
// The scene's extent over the margin on each side of the crop.
const int marginDivisor = 32;

}  // namespace

bool renderIcons(std::vector<IconImage>& icons, const char*& failure)
{
    OffscreenContext context;
    if (!openOffscreenContext(frameSize, frameSize, context, failure)) {
        return false;
    }
    reshape(frameSize, frameSize);
    Main_part();
    const auto rgb = readRgb(frameSize, frameSize);
    closeOffscreenContext(context);

    const Crop crop = cropToScene(rgb, frameSize, frameSize, marginDivisor);
    icons.clear();
    for (const int size : desktopIconSizes) {
        icons.push_back(scaleToIcon(rgb, frameSize, frameSize, crop, size));
    }
    return true;
}
