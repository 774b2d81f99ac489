/*
 * Checks the translation of SDL keys and mouse buttons into Windows virtual-key numbers, and the
 * rule for which keys count as system keys. The key tests are tables run through one parameterised
 * test each, so a new case is one more row. A result of 0 means that the input has no number.
 */
#include "platform/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include "platform/virtual_keys.h"

namespace ruvo::platform {
namespace {

// `key` is what the keyboard layout makes of the key and `scancode` is its place on the keyboard.
// Both are passed because the character decides first and the place is the fallback.
struct KeyCase {
  SDL_Keycode key;
  SDL_Scancode scancode;
  int virtualKey;
};

class SdlKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeyTest, MapsToTheWindowsNumber) {
  EXPECT_EQ(VirtualKeyFromSdl(GetParam().key, GetParam().scancode), GetParam().virtualKey);
}

// Letters and digits have the number of their upper-case ASCII character, so 'a' gives 65. Digits
// of the number pad count from 96 and function keys from 112, which puts F24 at 112 + 23 = 135.
// Left and right Shift, Ctrl and Alt share one number, as do the two Enter keys. The Cyrillic
// 0x0444 on the A key gives 65 by its place, while 0x0451 on the grave key finds no letter there
// and gives 0.
INSTANTIATE_TEST_SUITE_P(
    VirtualKeys, SdlKeyTest,
    ::testing::Values(
        KeyCase{SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8}, KeyCase{SDLK_TAB, SDL_SCANCODE_TAB, 9},
        KeyCase{SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        KeyCase{SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        KeyCase{SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
        KeyCase{SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16}, KeyCase{SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17},
        KeyCase{SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17}, KeyCase{SDLK_LALT, SDL_SCANCODE_LALT, 18},
        KeyCase{SDLK_RALT, SDL_SCANCODE_RALT, 18}, KeyCase{SDLK_PAUSE, SDL_SCANCODE_PAUSE, 19},
        KeyCase{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27}, KeyCase{SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
        KeyCase{SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33},
        KeyCase{SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34}, KeyCase{SDLK_END, SDL_SCANCODE_END, 35},
        KeyCase{SDLK_HOME, SDL_SCANCODE_HOME, 36}, KeyCase{SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        KeyCase{SDLK_UP, SDL_SCANCODE_UP, 38}, KeyCase{SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        KeyCase{SDLK_DOWN, SDL_SCANCODE_DOWN, 40}, KeyCase{SDLK_INSERT, SDL_SCANCODE_INSERT, 45},
        KeyCase{SDLK_DELETE, SDL_SCANCODE_DELETE, 46}, KeyCase{SDLK_0, SDL_SCANCODE_0, 48},
        KeyCase{SDLK_9, SDL_SCANCODE_9, 57}, KeyCase{SDLK_a, SDL_SCANCODE_A, 65},
        KeyCase{SDLK_z, SDL_SCANCODE_Z, 90},
        // A French layout: the key left of Z gives 'w', the top-left letter 'a'.
        KeyCase{SDLK_w, SDL_SCANCODE_Z, 87}, KeyCase{SDLK_a, SDL_SCANCODE_Q, 65},
        // A Russian layout: Cyrillic characters fall back to the place of the key.
        KeyCase{0x0444, SDL_SCANCODE_A, 65}, KeyCase{0x0439, SDL_SCANCODE_Q, 81},
        KeyCase{0x0451, SDL_SCANCODE_GRAVE, 0}, KeyCase{SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
        KeyCase{SDLK_KP_9, SDL_SCANCODE_KP_9, 105},
        KeyCase{SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 106},
        KeyCase{SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 107},
        KeyCase{SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 109},
        KeyCase{SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 110},
        KeyCase{SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 111},
        KeyCase{SDLK_F1, SDL_SCANCODE_F1, 112}, KeyCase{SDLK_F12, SDL_SCANCODE_F12, 123},
        KeyCase{SDLK_F13, SDL_SCANCODE_F13, 124}, KeyCase{SDLK_F24, SDL_SCANCODE_F24, 135},
        KeyCase{SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 144},
        KeyCase{SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 145},
        KeyCase{SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 93},
        // Keys the game has no number for below 146.
        KeyCase{SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0},
        KeyCase{SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0},
        KeyCase{SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0}));

TEST(SdlButtons, MapToTheMouseVirtualKeys) {
  // SDL counts the middle button as 2 and the right one as 3, whereas Windows has 2 for right and
  // 4 for middle, so the numbers cannot be passed through.
  EXPECT_EQ(VirtualKeyFromSdlButton(SDL_BUTTON_LEFT), 1);
  EXPECT_EQ(VirtualKeyFromSdlButton(SDL_BUTTON_RIGHT), 2);
  EXPECT_EQ(VirtualKeyFromSdlButton(SDL_BUTTON_MIDDLE), 4);
  // SDL's own number for this button is 4, which would read as the middle button if it were not
  // turned into 0.
  EXPECT_EQ(VirtualKeyFromSdlButton(SDL_BUTTON_X1), 0);
}

// One key press with the state of Alt and Ctrl at that moment, and whether it counts as a system
// key, the kind Windows reports with WM_SYSKEYDOWN instead of WM_KEYDOWN.
struct SystemKeyCase {
  int key;
  bool altDown;
  bool ctrlDown;
  bool systemKey;
};

class SystemKeyTest : public ::testing::TestWithParam<SystemKeyCase> {};

TEST_P(SystemKeyTest, FollowsAltAndCtrl) {
  EXPECT_EQ(IsSystemKey(GetParam().key, GetParam().altDown, GetParam().ctrlDown),
            GetParam().systemKey);
}

// Space becomes a system key when Alt is down, and Alt and F10 are system keys by themselves. Ctrl
// takes this away again in the rows for Space with Alt and for Alt. `vk::kF1 + 3` is F4, an
// ordinary key as long as Alt is up.
INSTANTIATE_TEST_SUITE_P(VirtualKeys, SystemKeyTest,
                         ::testing::Values(SystemKeyCase{vk::kSpace, false, false, false},
                                           SystemKeyCase{vk::kSpace, true, false, true},
                                           SystemKeyCase{vk::kSpace, true, true, false},
                                           SystemKeyCase{vk::kAlt, false, false, true},
                                           SystemKeyCase{vk::kAlt, false, true, false},
                                           SystemKeyCase{vk::kF10, false, false, true},
                                           SystemKeyCase{vk::kF1 + 3, false, false, false},
                                           SystemKeyCase{vk::kEnter, false, true, false}));

}  // namespace
}  // namespace ruvo::platform
