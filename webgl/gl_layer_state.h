// The layer's state put back at OpenGL's initial values, as a new context
// has it: for the host tests, which run many contexts' worth of calls in
// one process. The page never calls it.
#pragma once

void resetLayerState();
