/*
 * Translates SDL key and button codes into the virtual key numbers of vk, with 0 for no match.
 * VirtualKeyFromSdl tries the named keys first, then the runs of consecutive codes, and falls back
 * on the physical position only for characters outside ASCII. The first two steps go by key code
 * and so follow the user's layout.
 */
#include "platform/sdl/sdl_keys.h"

#include "platform/virtual_keys.h"

namespace ruvo::platform {

namespace {

// Left and right Shift, Control and Alt each merge into one virtual key, as do the Enter keys; the
// two Windows keys stay apart.
int VirtualKeyOfNamedKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_BACKSPACE:
      return vk::kBackspace;
    case SDLK_TAB:
      return vk::kTab;
    case SDLK_CLEAR:
      return vk::kClear;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return vk::kEnter;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return vk::kShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return vk::kControl;
    case SDLK_LALT:
    case SDLK_RALT:
      return vk::kAlt;
    case SDLK_PAUSE:
      return vk::kPause;
    case SDLK_CAPSLOCK:
      return vk::kCapsLock;
    case SDLK_ESCAPE:
      return vk::kEscape;
    case SDLK_SPACE:
      return vk::kSpace;
    case SDLK_PAGEUP:
      return vk::kPageUp;
    case SDLK_PAGEDOWN:
      return vk::kPageDown;
    case SDLK_END:
      return vk::kEnd;
    case SDLK_HOME:
      return vk::kHome;
    case SDLK_LEFT:
      return vk::kLeft;
    case SDLK_UP:
      return vk::kUp;
    case SDLK_RIGHT:
      return vk::kRight;
    case SDLK_DOWN:
      return vk::kDown;
    case SDLK_PRINTSCREEN:
      return vk::kPrintScreen;
    case SDLK_INSERT:
      return vk::kInsert;
    case SDLK_DELETE:
      return vk::kDelete;
    case SDLK_LGUI:
      return vk::kLeftWindows;
    case SDLK_RGUI:
      return vk::kRightWindows;
    case SDLK_APPLICATION:
    case SDLK_MENU:
      return vk::kApplications;
    case SDLK_KP_MULTIPLY:
      return vk::kMultiply;
    case SDLK_KP_PLUS:
      return vk::kAdd;
    case SDLK_KP_MINUS:
      return vk::kSubtract;
    case SDLK_KP_PERIOD:
    case SDLK_KP_DECIMAL:
      return vk::kDecimal;
    case SDLK_KP_DIVIDE:
      return vk::kDivide;
    case SDLK_NUMLOCKCLEAR:
      return vk::kNumLock;
    case SDLK_SCROLLLOCK:
      return vk::kScrollLock;
    default:
      return 0;
  }
}

int VirtualKeyOfKeyRange(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return vk::kLetterA + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return vk::kDigit0 + (key - SDLK_0);
  // SDL orders the keypad 1 to 9 and then 0, so 0 is handled on its own. Keypad 3 gives kNumpad0 +
  // 1 + 2.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return vk::kNumpad0 + 1 + (key - SDLK_KP_1);
  if (key == SDLK_KP_0) return vk::kNumpad0;
  if (key >= SDLK_F1 && key <= SDLK_F12) return vk::kF1 + (key - SDLK_F1);
  // SDL's codes for F13 to F24 do not follow on from F12, so they form a second run: F15 gives kF1
  // + 12 + 2.
  if (key >= SDLK_F13 && key <= SDLK_F24) return vk::kF1 + 12 + (key - SDLK_F13);
  return 0;
}

// Letters and digits by their place on the keyboard, for layouts whose keys give other characters.
int VirtualKeyOfPosition(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return vk::kLetterA + (scancode - SDL_SCANCODE_A);
  }
  // The digit row's scancodes also run from 1 to 9 with 0 last.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return vk::kDigit0 + 1 + (scancode - SDL_SCANCODE_1);
  }
  if (scancode == SDL_SCANCODE_0) return vk::kDigit0;
  return 0;
}

}  // namespace

int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode) {
  // Each step reports no match as 0, which lets the next one try.
  if (const int named = VirtualKeyOfNamedKey(key)) return named;
  if (const int ranged = VirtualKeyOfKeyRange(key)) return ranged;
  // Keys whose character is not Latin (SDL gives the character itself as the key code).
  if (key > 0x7F && (key & SDLK_SCANCODE_MASK) == 0) return VirtualKeyOfPosition(scancode);
  // ASCII punctuation ends here, as do keys whose code is only a scancode with the mask bit, such
  // as media keys. On a Russian layout the key at the A position has code 0x444 without that bit,
  // so it was resolved by position above.
  return 0;
}

// SDL numbers the middle button 2 and the right one 3, so its numbers cannot be passed through as
// they are.
int VirtualKeyFromSdlButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return vk::kLeftButton;
    case SDL_BUTTON_RIGHT:
      return vk::kRightButton;
    case SDL_BUTTON_MIDDLE:
      return vk::kMiddleButton;
    default:
      return 0;
  }
}

}  // namespace ruvo::platform
