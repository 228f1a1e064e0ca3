// The scene's one light: light 0, straight above the floor's centre.
#pragma once

// Homogeneous position (x, y, z, w = 1: a point light), in world coordinates.
extern const float light_pos[4];

// Places light 0 at light_pos under the current model-view matrix, which must
// be the camera's view, and switches on lighting and colour material.
void SetLight();
