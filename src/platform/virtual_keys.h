// Virtual keys: the Windows numbers the shell records keys and mouse buttons by.
#pragma once

namespace ruvo::platform {

namespace vk {
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kClear = 12;
constexpr int kEnter = 13;
constexpr int kShift = 16;
constexpr int kControl = 17;
constexpr int kAlt = 18;
constexpr int kPause = 19;
constexpr int kCapsLock = 20;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kPageUp = 33;
constexpr int kPageDown = 34;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kPrintScreen = 44;
constexpr int kInsert = 45;
constexpr int kDelete = 46;
constexpr int kDigit0 = 48;   // to 57
constexpr int kLetterA = 65;  // to 90
constexpr int kLeftWindows = 91;
constexpr int kRightWindows = 92;
constexpr int kApplications = 93;  // the Menu key
constexpr int kNumpad0 = 96;       // to 105
constexpr int kMultiply = 106;
constexpr int kAdd = 107;
constexpr int kSubtract = 109;
constexpr int kDecimal = 110;
constexpr int kDivide = 111;
constexpr int kF1 = 112;  // to F24, 135
constexpr int kF10 = 121;
constexpr int kNumLock = 144;
constexpr int kScrollLock = 145;
}  // namespace vk

// Whether Windows reports a key press or release as a system key: Alt itself, F10, or any key while
// Alt is held, unless Ctrl is held too.
constexpr bool IsSystemKey(int key, bool altDown, bool ctrlDown) {
  return !ctrlDown && (altDown || key == vk::kAlt || key == vk::kF10);
}

}  // namespace ruvo::platform
