// SDL keys and buttons as virtual keys.
#pragma once

#include <SDL.h>

namespace ruvo::platform {

// The virtual key of an SDL key, 0 for a key the game cannot see. Letters and digits follow the
// keyboard layout; a layout without Latin letters gives the letter at that position.
int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);
// 1, 2 or 4 for the left, right and middle button; 0 for others.
int VirtualKeyFromSdlButton(Uint8 button);

}  // namespace ruvo::platform
