/*
 * Shows a list of menu items as a Dear ImGui window at the top left and turns SDL events into a
 * chosen item id. Open prepares the font, clears old input and builds the first frames. While the
 * menu is open, TakeEvent copies key and mouse input into the ImGui state and runs a frame, which
 * reports the choice and records the rectangle for later hit tests; Draw shows the frame built
 * last. The items are not kept here, so the caller passes them with each event.
 */
#include "platform/sdl/system_menu_overlay.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/sdl/sdl_keys.h"

namespace ruvo::platform {

namespace {

// The widgets' key slots: the keys the menu is worked with.
enum KeySlot { kSlotUp = 1, kSlotDown, kSlotHome, kSlotEnd, kSlotActivate };

// Returns 0 for a key the menu does not use, which is why the slots start at 1.
int SlotOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP:
    case SDLK_KP_8:
      return kSlotUp;
    case SDLK_DOWN:
    case SDLK_KP_2:
      return kSlotDown;
    case SDLK_HOME:
      return kSlotHome;
    case SDLK_END:
      return kSlotEnd;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
      return kSlotActivate;
    default:
      return 0;
  }
}

bool ClosesMenu(SDL_Keycode key) {
  return key == SDLK_ESCAPE || key == SDLK_LALT || key == SDLK_RALT || key == SDLK_APPLICATION;
}

std::string AllTexts(const std::vector<MenuItem>& items) {
  std::string texts;
  for (const MenuItem& item : items) texts += ToUtf8(item.text);
  return texts;
}

}  // namespace

SystemMenuOverlay::SystemMenuOverlay() {
  // The constructor puts the caller's ImGui context back at the end, so creating the menu does not
  // disturb other widgets.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  widgets_.Activate();
  ImGuiIO& io = ImGui::GetIO();
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  io.KeyMap[ImGuiKey_UpArrow] = kSlotUp;
  io.KeyMap[ImGuiKey_DownArrow] = kSlotDown;
  io.KeyMap[ImGuiKey_Home] = kSlotHome;
  io.KeyMap[ImGuiKey_End] = kSlotEnd;
  io.KeyMap[ImGuiKey_Space] = kSlotActivate;
  io.KeyMap[ImGuiKey_Enter] = kSlotActivate;
  ImGui::GetStyle().WindowBorderSize = 1.0f;
  ImGui::SetCurrentContext(previous);
}

void SystemMenuOverlay::Open(const std::vector<MenuItem>& items, Point clientSize) {
  widgets_.Activate();
  widgets_.BuildFont(AllTexts(items));
  ImGuiIO& io = ImGui::GetIO();
  // A closed menu ignores events, so it misses releases: if Down is held while Escape closes the
  // menu, its slot would still read as pressed here.
  std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
  std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  io.MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
  open_ = true;
  focusOnNextFrame_ = true;
  // A new window that sizes itself to its items is measured in its first frame and drawn from the
  // second.
  RunFrame(items, clientSize);
  RunFrame(items, clientSize);
}

// The right and bottom edges are outside: with x 0 and w 200, 199 is inside and 200 is not. The
// rectangle is the one from the last RunFrame.
bool SystemMenuOverlay::InsideMenu(Point pos) const {
  return pos.x >= menuRect_.x && pos.x < menuRect_.x + menuRect_.w && pos.y >= menuRect_.y &&
         pos.y < menuRect_.y + menuRect_.h;
}

SystemMenuOverlay::Outcome SystemMenuOverlay::TakeEvent(const SDL_Event& event,
                                                        const std::vector<MenuItem>& items,
                                                        Point clientSize) {
  Outcome outcome;
  if (!open_) return outcome;
  widgets_.Activate();
  ImGuiIO& io = ImGui::GetIO();
  bool byClick = false;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Keys are kept from the window while the menu is open, even those without a slot.
      outcome.taken = true;
      const bool down = event.type == SDL_KEYDOWN;
      if (down && ClosesMenu(event.key.keysym.sym)) {
        open_ = false;
        break;
      }
      // A repeat would only set a slot that is already down, so it is swallowed without a frame.
      if (event.key.repeat != 0) return outcome;
      if (const int slot = SlotOf(event.key.keysym.sym)) io.KeysDown[slot] = down;
      break;
    }
    case SDL_MOUSEMOTION:
      io.MousePos = ImVec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const Point pos{event.button.x, event.button.y};
      io.MousePos = ImVec2(static_cast<float>(pos.x), static_cast<float>(pos.y));
      const int button = VirtualKeyFromSdlButton(event.button.button);
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // Only presses are tested against the rectangle; a release outside, as after a drag off an
      // item, still reaches ImGui and ends the press.
      if (down && !InsideMenu(pos)) {
        // The press closes the menu and goes on to the window.
        open_ = false;
        outcome.pointer = pos;
        outcome.buttonHeld = button;
        break;
      }
      outcome.taken = true;
      if (event.button.button >= 1 && event.button.button <= 3)
        io.MouseDown[event.button.button - 1] = down;
      byClick = true;
      break;
    }
    case SDL_MOUSEWHEEL:
      outcome.taken = true;
      return outcome;
    default:
      return outcome;
  }
  if (open_) {
    outcome.chosenId = RunFrame(items, clientSize);
    if (outcome.chosenId != 0) {
      open_ = false;
      outcome.byClick = byClick;
    }
  }
  if (!open_) {
    outcome.closed = true;
    // An outside press has already supplied its own position; a key or a choice has not, so the
    // current mouse position is used.
    if (outcome.buttonHeld == 0) {
      int x = 0;
      int y = 0;
      SDL_GetMouseState(&x, &y);
      outcome.pointer = {x, y};
    }
  }
  return outcome;
}

// The widgets' context must be current; both callers activate it first. Returns 0 when nothing was
// chosen.
int SystemMenuOverlay::RunFrame(const std::vector<MenuItem>& items, Point clientSize) {
  widgets_.NewFrame(clientSize);
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  if (focusOnNextFrame_) ImGui::SetNextWindowFocus();
  focusOnNextFrame_ = false;
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                      ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_AlwaysAutoResize |
                                      ImGuiWindowFlags_NoCollapse;
  int chosen = 0;
  ImGui::Begin("##system-menu", nullptr, kFlags);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    // Id 0 marks a separator, so it can never be mistaken for a choice.
    if (item.id == 0) {
      ImGui::Separator();
      continue;
    }
    // The index keeps items with the same text apart, since ImGui derives ids from labels.
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::MenuItem(ToUtf8(item.text).c_str(), nullptr, item.checked, !item.greyed))
      chosen = item.id;
    ImGui::PopID();
  }
  // Position and size refer to the current window, so they must be read before End.
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  menuRect_ = {static_cast<int>(pos.x), static_cast<int>(pos.y), static_cast<int>(size.x),
               static_cast<int>(size.y)};
  ImGui::End();
  ImGui::Render();
  return chosen;
}

void SystemMenuOverlay::Draw(SDL_Renderer* renderer) {
  if (open_) widgets_.Draw(renderer);
}

}  // namespace ruvo::platform
