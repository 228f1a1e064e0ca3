// The one thing a frame asks of whatever window system shows it. Each front
// end (the window toolkit adapter, an offscreen renderer, a test) defines it.
#pragma once

// Shows the frame just drawn into the back buffer.
void swapBuffers();
