// The keyboard: the compositor sends its keymap as a file and evdev key
// codes; xkbcommon turns them into keysyms and tracks the modifiers.
#include "wayland_keyboard.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace {

wl_keyboard* keyboard = nullptr;
xkb_context* context = nullptr;
xkb_keymap* keymap = nullptr;
xkb_state* state = nullptr;
void (*escapeHandler)() = nullptr;

void dropKeymap()
{
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    state = nullptr;
    keymap = nullptr;
}

void onKeymap(void* /*data*/, wl_keyboard* /*keyboard*/, uint32_t format, int32_t fd, uint32_t size)
{
    dropKeymap();
    void* text = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                                                            : MAP_FAILED;
    close(fd);
    if (text == MAP_FAILED) {
        return;  // no keymap, no keys: nothing else is read from them
    }
    keymap = xkb_keymap_new_from_string(context, static_cast<const char*>(text), XKB_KEYMAP_FORMAT_TEXT_V1,
                                        XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    state = keymap != nullptr ? xkb_state_new(keymap) : nullptr;
}

void onEnter(void* /*data*/, wl_keyboard* /*keyboard*/, uint32_t /*serial*/, wl_surface* /*surface*/,
             wl_array* /*keys*/) {}
void onLeave(void* /*data*/, wl_keyboard* /*keyboard*/, uint32_t /*serial*/, wl_surface* /*surface*/) {}

void onKey(void* /*data*/, wl_keyboard* /*keyboard*/, uint32_t /*serial*/, uint32_t /*time*/, uint32_t key,
           uint32_t keyState)
{
    if (keyState != WL_KEYBOARD_KEY_STATE_PRESSED || state == nullptr) {
        return;
    }
    // XKB's key codes are evdev's plus 8. Control with Escape does nothing,
    // as on X11, where Control with [ types the same character.
    constexpr xkb_keycode_t evdevOffset = 8;
    const bool escape = xkb_state_key_get_one_sym(state, key + evdevOffset) == XKB_KEY_Escape &&
                        xkb_state_mod_name_is_active(state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) <= 0;
    if (escape) {
        escapeHandler();
    }
}

void onModifiers(void* /*data*/, wl_keyboard* /*keyboard*/, uint32_t /*serial*/, uint32_t depressed, uint32_t latched,
                 uint32_t locked,
                 uint32_t group)
{
    if (state != nullptr) {
        xkb_state_update_mask(state, depressed, latched, locked, 0, 0, group);
    }
}

void onRepeatInfo(void* /*data*/, wl_keyboard* /*keyboard*/, int32_t /*rate*/, int32_t /*delay*/) {}

const wl_keyboard_listener keyboardListener = {onKeymap, onEnter, onLeave, onKey, onModifiers, onRepeatInfo};

void onCapabilities(void* /*data*/, wl_seat* seat, uint32_t capabilities)
{
    const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (hasKeyboard && keyboard == nullptr) {
        keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &keyboardListener, nullptr);
    } else if (!hasKeyboard && keyboard != nullptr) {
        wl_keyboard_destroy(keyboard);
        keyboard = nullptr;
        dropKeymap();
    }
}

void onName(void* /*data*/, wl_seat* /*seat*/, const char* /*name*/) {}

const wl_seat_listener seatListener = {onCapabilities, onName};

}  // namespace

void watchKeyboard(wl_seat* seat, void (*onEscape)())
{
    escapeHandler = onEscape;
    context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    wl_seat_add_listener(seat, &seatListener, nullptr);
}

void releaseKeyboard()
{
    if (keyboard != nullptr) {
        wl_keyboard_destroy(keyboard);
        keyboard = nullptr;
    }
    dropKeymap();
    xkb_context_unref(context);
    context = nullptr;
}
