/*
 * Draws a title bar with three buttons across the top of the client area and turns mouse events on
 * it into actions. Show prepares the font and a first frame; until then TakeEvent takes nothing
 * and Draw does nothing. TakeEvent passes the pointer and buttons to ImGui and runs a frame at
 * once, so the action comes back with the event that caused it.
 */
#include "platform/sdl/title_bar_overlay.h"

#include <algorithm>
#include <utility>

namespace ruvo::platform {
namespace {

constexpr const char* kMinimizeLabel = "_";
constexpr const char* kWindowedLabel = "□";
constexpr const char* kCloseLabel = "×";

}  // namespace

TitleBarOverlay::TitleBarOverlay() {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  widgets_.Activate();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowBorderSize = 0.0f;
  style.WindowPadding = ImVec2(6.0f, 0.0f);
  style.WindowMinSize = ImVec2(1.0f, 1.0f);
  ImGui::SetCurrentContext(previous);
}

void TitleBarOverlay::Show(std::string utf8Title, int height, Point clientSize) {
  widgets_.Activate();
  title_ = std::move(utf8Title);
  height_ = std::max(1, height);
  // The button labels go in with the title, so that the font has the glyphs for both.
  widgets_.BuildFont(title_ + kMinimizeLabel + kWindowedLabel + kCloseLabel);
  ImGuiIO& io = ImGui::GetIO();
  // A button may have been down when the bar last took events; left set, it would act as a press
  // in the new frame. The pointer is asked for because no motion event need have come yet.
  std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
  barButtons_ = 0;
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  io.MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
  shown_ = true;
  RunFrame(clientSize);
}

TitleBarOverlay::Outcome TitleBarOverlay::TakeEvent(const SDL_Event& event, Point clientSize) {
  Outcome outcome;
  if (!shown_) return outcome;
  widgets_.Activate();
  ImGuiIO& io = ImGui::GetIO();
  const auto onBar = [this](Point pos) { return pos.y >= 0 && pos.y < height_; };
  Point pos;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      pos = {event.motion.x, event.motion.y};
      outcome.taken = onBar(pos);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      pos = {event.button.x, event.button.y};
      const Uint32 mask = SDL_BUTTON(event.button.button);
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // A release belongs where its press was made: a press on the picture ends there.
      if (down && onBar(pos)) barButtons_ |= mask;
      outcome.taken = (barButtons_ & mask) != 0;
      if (!down) barButtons_ &= ~mask;
      if (!outcome.taken) return outcome;
      if (event.button.button >= 1 && event.button.button <= 3) {
        io.MouseDown[event.button.button - 1] = down;
      }
      break;
    }
    case SDL_MOUSEWHEEL:
      // The wheel event is placed by the current pointer. It is kept from the window but moves
      // nothing here.
      SDL_GetMouseState(&pos.x, &pos.y);
      outcome.taken = onBar(pos);
      return outcome;
    default:
      return outcome;
  }
  // Reached also by motion off the bar, so that a highlighted button loses its highlight.
  io.MousePos = ImVec2(static_cast<float>(pos.x), static_cast<float>(pos.y));
  outcome.action = RunFrame(clientSize);
  return outcome;
}

std::optional<TitleBarAction> TitleBarOverlay::RunFrame(Point clientSize) {
  const float width = static_cast<float>(std::max(1, clientSize.x));
  const float height = static_cast<float>(height_);
  widgets_.NewFrame(clientSize);
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                      ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar |
                                      ImGuiWindowFlags_NoScrollWithMouse;
  std::optional<TitleBarAction> action;
  ImGui::Begin("##title-bar", nullptr, kFlags);
  const float lineHeight = ImGui::GetFrameHeight();
  ImGui::SetCursorPosY(std::max(0.0f, (height - lineHeight) / 2.0f));
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(title_.c_str());
  const ImVec2 button(height * 1.6f, lineHeight);
  const ImGuiStyle& style = ImGui::GetStyle();
  // Aligns the buttons right: at width 800 and height 30 they are 48 wide, and with a spacing of 8
  // and a padding of 6 they start at 800 - 144 - 16 - 6 = 634.
  ImGui::SameLine(
      std::max(0.0f, width - 3.0f * button.x - 2.0f * style.ItemSpacing.x - style.WindowPadding.x));
  if (ImGui::Button(kMinimizeLabel, button)) action = TitleBarAction::Minimize;
  ImGui::SameLine();
  if (ImGui::Button(kWindowedLabel, button)) action = TitleBarAction::Windowed;
  ImGui::SameLine();
  if (ImGui::Button(kCloseLabel, button)) action = TitleBarAction::Close;
  // The title text is not an item that counts as hovered, so a double click on it works as on the
  // empty bar; two quick clicks on a button do not.
  if (!action && ImGui::IsWindowHovered() && !ImGui::IsAnyItemHovered() &&
      ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
    action = TitleBarAction::Windowed;
  }
  ImGui::End();
  ImGui::Render();
  return action;
}

void TitleBarOverlay::Draw(SDL_Renderer* renderer) {
  if (shown_) widgets_.Draw(renderer);
}

}  // namespace ruvo::platform
