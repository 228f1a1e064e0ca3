// The ids of the program's resources, shared by the resource script and the adapter.
#pragma once

#define VADRUN_ICON 1
