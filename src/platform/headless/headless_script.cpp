/*
 * Turns the text of a control file into message box answers, timed actions and error lines. The
 * parser walks the text line by line and takes words off the front of a string view, which the
 * helpers shorten as they go. A line counts as understood only when its words all parse and
 * nothing is left over; otherwise it is recorded with its number and the parse goes on. At the end
 * the actions are sorted by time.
 */
#include "platform/headless/headless_script.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/message_box_buttons.h"
#include "platform/virtual_keys.h"

namespace ruvo::platform {

namespace {

// A key pressed with `key` is released this long after.
constexpr std::int64_t kKeyPressMs = 30;

// A carriage return counts as blank, so lines ending in CR LF parse like those ending in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimmedLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view Trimmed(std::string_view text) {
  text = TrimmedLeft(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Splits off the next blank-separated word.
std::string_view NextWord(std::string_view& text) {
  text = TrimmedLeft(text);
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

template <typename T>
std::optional<T> ParseNumber(std::string_view word) {
  T value{};
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be the number: "12x" stops short of its end and is refused, as is a value
  // too large for T.
  if (error != std::errc() || end != word.data() + word.size() || word.empty()) return std::nullopt;
  return value;
}

std::optional<MessageBoxAnswer> ParseAnswer(std::string_view word) {
  for (MessageBoxAnswer answer : {MessageBoxAnswer::Ok, MessageBoxAnswer::Yes, MessageBoxAnswer::No,
                                  MessageBoxAnswer::Retry, MessageBoxAnswer::Cancel}) {
    if (EqualsIgnoringCase(word, AnswerName(answer))) return answer;
  }
  return std::nullopt;
}

std::optional<int> ParseButton(std::string_view word) {
  // The button may be left out: "click 10 20" is a left click.
  if (word.empty() || EqualsIgnoringCase(word, "left")) return vk::kLeftButton;
  if (EqualsIgnoringCase(word, "right")) return vk::kRightButton;
  if (EqualsIgnoringCase(word, "middle")) return vk::kMiddleButton;
  return std::nullopt;
}

std::optional<int> ParseVirtualKey(std::string_view word) {
  const auto key = ParseNumber<int>(word);
  // Keys index a table of 256 entries in the window system, so larger codes stop here.
  if (!key || *key < 1 || *key > 255) return std::nullopt;
  return key;
}

std::optional<Point> ParsePoint(std::string_view& rest) {
  const auto x = ParseNumber<int>(NextWord(rest));
  const auto y = ParseNumber<int>(NextWord(rest));
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

// The actions of "at MS ACTION ..." (two for `key` and `click`); empty when the action is not
// understood.
std::vector<PlayerAction> ParseTimedActions(std::int64_t atMs, std::string_view rest) {
  const std::string_view verb = NextWord(rest);
  PlayerAction action{.atMs = atMs};
  // Finishes an action that takes no more words. It refuses leftovers in `rest`, so it must be
  // called after the arguments have been taken off.
  auto ending = [&](PlayerActionKind kind) -> std::vector<PlayerAction> {
    if (!Trimmed(rest).empty()) return {};
    action.kind = kind;
    return {action};
  };
  if (EqualsIgnoringCase(verb, "keydown") || EqualsIgnoringCase(verb, "keyup") ||
      EqualsIgnoringCase(verb, "key")) {
    const auto key = ParseVirtualKey(NextWord(rest));
    if (!key) return {};
    action.key = *key;
    if (EqualsIgnoringCase(verb, "keyup")) return ending(PlayerActionKind::KeyUp);
    std::vector<PlayerAction> actions = ending(PlayerActionKind::KeyDown);
    if (!actions.empty() && EqualsIgnoringCase(verb, "key")) {
      // `action` already has its key and time, so the copy needs a new kind and time: "at 1000 key
      // 65" gives KeyDown at 1000 and KeyUp at 1030.
      PlayerAction release = action;
      release.kind = PlayerActionKind::KeyUp;
      release.atMs = atMs + kKeyPressMs;
      actions.push_back(release);
    }
    return actions;
  }
  if (EqualsIgnoringCase(verb, "move") || EqualsIgnoringCase(verb, "click")) {
    const auto pos = ParsePoint(rest);
    if (!pos) return {};
    action.pos = *pos;
    if (EqualsIgnoringCase(verb, "move")) return ending(PlayerActionKind::Move);
    const auto button = ParseButton(NextWord(rest));
    if (!button) return {};
    action.key = *button;
    // A button is held for as long as a key: a press and a release in the same instant would be
    // one no hand makes.
    std::vector<PlayerAction> actions = ending(PlayerActionKind::Click);
    if (!actions.empty()) {
      PlayerAction release{.atMs = atMs + kKeyPressMs, .kind = PlayerActionKind::ButtonUp};
      release.key = *button;
      actions.push_back(release);
    }
    return actions;
  }
  if (EqualsIgnoringCase(verb, "wheel") || EqualsIgnoringCase(verb, "menu") ||
      EqualsIgnoringCase(verb, "select")) {
    const auto value = ParseNumber<int>(NextWord(rest));
    if (!value) return {};
    action.value = *value;
    if (EqualsIgnoringCase(verb, "select")) return ending(PlayerActionKind::Select);
    return ending(EqualsIgnoringCase(verb, "wheel") ? PlayerActionKind::Wheel
                                                    : PlayerActionKind::Menu);
  }
  if (EqualsIgnoringCase(verb, "type")) {
    // The text is the rest of the line: blanks inside it are kept, those around it are lost.
    action.text = std::string(Trimmed(rest));
    if (action.text.empty()) return {};
    action.kind = PlayerActionKind::Type;
    return {action};
  }
  if (EqualsIgnoringCase(verb, "capture")) {
    action.file = std::string(Trimmed(rest));
    if (action.file.empty()) return {};
    action.kind = PlayerActionKind::Capture;
    return {action};
  }
  struct Bare {
    std::string_view verb;
    PlayerActionKind kind;
  };
  for (const Bare bare :
       {Bare{"close", PlayerActionKind::Close}, Bare{"kill", PlayerActionKind::Kill},
        Bare{"activate", PlayerActionKind::Activate},
        Bare{"deactivate", PlayerActionKind::Deactivate}}) {
    if (EqualsIgnoringCase(verb, bare.verb)) return ending(bare.kind);
  }
  return {};
}

}  // namespace

HeadlessScript ParseHeadlessScript(std::string_view text) {
  HeadlessScript script;
  int lineNumber = 0;
  while (!text.empty()) {
    // The last line may lack a newline; find then returns npos, and min makes the line end with
    // the text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = Trimmed(text.substr(0, end));
    // Skips the newline too, if there is one: "a\nb" loses 2 characters and then 1, which ends the
    // loop.
    text.remove_prefix(std::min(end + 1, text.size()));
    // Counted before blank lines and comments are skipped, so that error numbers match the file.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    std::string_view rest = line;
    const std::string_view command = NextWord(rest);
    bool understood = false;
    if (EqualsIgnoringCase(command, "answer")) {
      const auto answer = ParseAnswer(NextWord(rest));
      understood = answer && Trimmed(rest).empty();
      if (understood) script.answers.push_back(*answer);
    } else if (EqualsIgnoringCase(command, "at")) {
      const auto atMs = ParseNumber<std::int64_t>(NextWord(rest));
      const std::vector<PlayerAction> actions =
          atMs && *atMs >= 0 ? ParseTimedActions(*atMs, rest) : std::vector<PlayerAction>{};
      understood = !actions.empty();
      script.actions.insert(script.actions.end(), actions.begin(), actions.end());
    }
    if (!understood) {
      script.errors.push_back("line " + std::to_string(lineNumber) + ": " + std::string(line));
    }
  }
  // Needed even for a file in time order, because releases lie later than their line: keys at 0
  // and 10 give presses at 0 and 10, then releases at 30 and 40. The stable sort keeps file order
  // within one time.
  std::stable_sort(script.actions.begin(), script.actions.end(),
                   [](const PlayerAction& a, const PlayerAction& b) { return a.atMs < b.atMs; });
  return script;
}

}  // namespace ruvo::platform
