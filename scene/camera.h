// The reshape handler: viewport, 45 degree perspective and the fixed camera.
#pragma once

// Sets up the whole view for a client area of width x height pixels and
// leaves the model-view matrix holding the camera's view alone.
void reshape(int width, int height);
