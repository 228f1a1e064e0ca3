// The seat's keyboard, read through xkbcommon: Escape pressed with Control
// up calls the handler given; every other key is read and dropped.
#pragma once

struct wl_seat;

void watchKeyboard(wl_seat* seat, void (*onEscape)());
void releaseKeyboard();
