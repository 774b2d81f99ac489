/*
 * Keeps the system menu as a list of items under one mutex and hands the whole list to the window
 * after each change. Build fills the list and remembers the window; until then lookups find
 * nothing and there is no window to publish to. Changes then find items by id, edit them and
 * publish while still holding the lock, so the window receives the lists in the order of the
 * changes. Methods ending in Locked expect the mutex to be held. It is not recursive, so they must
 * not call the public methods.
 */
#include "shell/system_menu.h"

#include <mutex>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "script/debug/debug_state.h"
#include "script/system_config.h"
#include "shell/directx_setting.h"
#include "shell/runtime.h"

namespace ruvo {

namespace {

using platform::MenuItem;
namespace style = platform::window_style;

struct ItemText {
  int id;  // 0 separator
  std::string_view japanese;
  std::string_view english;
};

constexpr ItemText kStandardFirst[] = {
    {menu_id::kRestore, "元のサイズに戻す", "Restore"},
    {menu_id::kMinimize, "最小化", "Minimize"},
    {menu_id::kMaximize, "最大化", "Maximize"},
};

// The speed ids run without a gap from kGameSpeedNormal (1304) to kGameSpeedLevel5 (1309).
// RunSystemCommand derives the level from the id, and CheckOneItem treats the range as one group,
// so no other item may take an id in between.
constexpr ItemText kGameItems[] = {
    {menu_id::kWindowSizeReset, "ウインドウサイズを標準に戻す", "Window Size Reset"},
    {menu_id::kFullScreen, "フルスクリーン表示にする", "Full Screen"},
    {0, "", ""},
    {menu_id::kDirectXOff, "DirectXを使用しない", "DirectX OFF"},
    {menu_id::kDrawingOptimizationOff, "描画の最適化を解除する", "Drawing Optimization OFF"},
    {menu_id::kCpuPriorityOff, "CPU使用率の優先を解除する", "CPU Use rate Priority OFF"},
    {menu_id::kWindowsTimer, "Windowsタイマに切り替える", "Windows Timer ON"},
    {0, "", ""},
    {1304, "ゲーム倍速 [標準速度]", "Game Double speed [Noraml speed]"},
    {1305, "ゲーム倍速 [Lv1]", "Game Double speed [Lv1]"},
    {1306, "ゲーム倍速 [Lv2]", "Game Double speed [Lv2]"},
    {1307, "ゲーム倍速 [Lv3]", "Game Double speed [Lv3]"},
    {1308, "ゲーム倍速 [Lv4]", "Game Double speed [Lv4]"},
    {1309, "ゲーム倍速 [Lv5]", "Game Double speed [Lv5]"},
    {0, "", ""},
};

// Japanese only.
constexpr std::pair<int, std::string_view> kDebugItems[] = {
    {menu_id::kAutoEnterNormal, "自動エンター送り(通常)"},
    {menu_id::kAutoEnterFastText, "自動エンター送り(高速テキスト)"},
    {menu_id::kAutoEnterSkipEffects, "自動エンター送り(高速テキスト＆演出スキップ)"},
    {menu_id::kResetDebugWindows, "DEBUG_デバッグウインドウ位置リセット"},
    {menu_id::kSkipSearchWindow, "DEBUG_テキストスキップサーチ"},
    {menu_id::kRepeatSe, "DEBUG_ＳＥリピート"},
    {menu_id::kCopyTextLogEntry, "DEBUG_テキストクリップボードコピー"},
    {menu_id::kTextLogWindow, "DEBUG_テキストログ表示"},
    {menu_id::kSystemInfoWindow, "DEBUG_全体情報表示"},
    {menu_id::kFlagWindow, "DEBUG_フラグ表示"},
    {menu_id::kCopyMessage, "SYSTEM_テキストクリップボードコピー"},
    {menu_id::kWatchWindow, "SYSTEM_監視ウインドウ"},
    {menu_id::kEmergencyExit, "緊急用強制終了"},
    {0, ""},
};

constexpr ItemText kStandardClose{menu_id::kClose, "閉じる", "Close"};

MenuItem ItemOf(int id, std::string_view utf8) {
  // Separators get an empty text; other labels are converted from UTF-8.
  return {.id = id, .text = id == 0 ? "" : platform::FromUtf8(utf8)};
}

MenuItem ItemOf(const ItemText& text, const SystemConfig& config) {
  // Language 0 is Japanese; every other value gives the English text.
  return ItemOf(text.id, config.language == 0 ? text.japanese : text.english);
}

}  // namespace

// Returns the first match or null. The pointer is into items_, so it is good only while the lock
// is held and the list is not rebuilt. Id 0 would find the first separator, as they all share it.
MenuItem* SystemMenu::FindLocked(int id) {
  for (MenuItem& item : items_) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

const MenuItem* SystemMenu::FindLocked(int id) const {
  for (const MenuItem& item : items_) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

void SystemMenu::PublishLocked() {
  // The window is called with the mutex held, so SetSystemMenu must not call back into this object
  // on the same thread.
  if (shownBy_ != nullptr) shownBy_->SetSystemMenu(items_);
}

template <typename Change>
void SystemMenu::ChangeItem(int id, Change change) {
  std::lock_guard lock(mutex_);
  MenuItem* item = FindLocked(id);
  // An id without an item is ignored. This is normal for debug items when the menu was built
  // outside debug mode.
  if (item == nullptr) return;
  change(*item);
  PublishLocked();
}

void SystemMenu::Build(platform::WindowSystem& window, const SystemConfig& config, bool debugMode) {
  std::lock_guard lock(mutex_);
  // A rebuild starts from nothing, so marks and greyed states set earlier are lost and have to be
  // applied again by the callers.
  items_.clear();
  for (const ItemText& text : kStandardFirst) items_.push_back(ItemOf(text, config));
  items_.push_back(ItemOf(0, ""));
  for (const ItemText& text : kGameItems) items_.push_back(ItemOf(text, config));
  if (debugMode) {
    for (const auto& [id, japanese] : kDebugItems) items_.push_back(ItemOf(id, japanese));
  }
  items_.push_back(ItemOf(kStandardClose, config));
  // The pointer needs no check because kGameItems, which is added in every mode, contains this id.
  FindLocked(menu_id::kGameSpeedNormal)->checked = true;
  shownBy_ = &window;
  PublishLocked();
}

std::vector<MenuItem> SystemMenu::Items() const {
  std::lock_guard lock(mutex_);
  // A copy, so the caller can read it after the lock is gone.
  return items_;
}

bool SystemMenu::ItemChecked(int id) const {
  std::lock_guard lock(mutex_);
  const MenuItem* item = FindLocked(id);
  // A missing item reads as unchecked.
  return item != nullptr && item->checked;
}

bool SystemMenu::ItemGreyed(int id) const {
  std::lock_guard lock(mutex_);
  const MenuItem* item = FindLocked(id);
  return item != nullptr && item->greyed;
}

void SystemMenu::CheckItem(int id, bool checked) {
  ChangeItem(id, [checked](MenuItem& item) { item.checked = checked; });
}

void SystemMenu::GreyItem(int id, bool greyed) {
  ChangeItem(id, [greyed](MenuItem& item) { item.greyed = greyed; });
}

void SystemMenu::CheckOneItem(int first, int last, int id) {
  std::lock_guard lock(mutex_);
  for (MenuItem& item : items_) {
    // Items outside the range keep their marks. With 1304, 1309 and 1306 only Lv2 ends up checked;
    // an id outside the range, such as 0, clears the group.
    if (item.id >= first && item.id <= last) item.checked = item.id == id;
  }
  PublishLocked();
}

void SystemMenu::RefreshStandardItems(platform::WindowSystem& window) {
  // The window is asked before the mutex is taken, so these calls do not run under the lock.
  const bool minimized = window.IsMinimized();
  const bool maximized = window.IsMaximized();
  const std::uint32_t windowStyle = window.Style();
  std::lock_guard lock(mutex_);
  auto grey = [this](int id, bool greyed) {
    if (MenuItem* item = FindLocked(id)) item->greyed = greyed;
  };
  // Restore is offered only when there is something to restore. A maximised window thus has
  // Restore available and Maximize greyed, while Minimize depends on the window having a minimise
  // box.
  grey(menu_id::kRestore, !minimized && !maximized);
  grey(menu_id::kMinimize, minimized || (windowStyle & style::kMinimizeBox) == 0);
  grey(menu_id::kMaximize, maximized || (windowStyle & style::kMaximizeBox) == 0);
  PublishLocked();
}

// Mode 0 checks DirectX off and greys the other two items. Mode 1 leaves all three free and
// unchecked, and mode 2 checks the drawing optimisation item. The three changes reach the window
// in a single publish.
void SystemMenu::SyncPresentationItems(std::uint8_t mode) {
  std::lock_guard lock(mutex_);
  auto set = [this](int id, bool checked, bool greyed) {
    if (MenuItem* item = FindLocked(id)) {
      item->checked = checked;
      item->greyed = greyed;
    }
  };
  set(menu_id::kDirectXOff, mode == 0, false);
  set(menu_id::kFullScreen, false, mode == 0);
  set(menu_id::kDrawingOptimizationOff, mode == 2, mode == 0);
  PublishLocked();
}

}  // namespace ruvo
