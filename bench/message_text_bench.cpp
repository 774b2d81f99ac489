// The message window's text: (a) a full page (three lines of 40 full-width characters at 24 px,
// with the slot's shadow) drawn into the text picture with its glyphs cached, alone and with the
// plain twin the window draws beside it; (b) the first page of a font, every glyph rendered afresh;
// (c) one typewriter step in a 1280x720 scene: a character drawn and the frame composed, with only
// the glyph's rectangle invalidated as the typewriter does, against the whole text object redrawn.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/frame_cycle.h"
#include "graphics/line_breaking.h"
#include "graphics/text_renderer.h"
#include "platform/codepage.h"
#include "script/engine.h"
#include "stepped_clock.h"

namespace ruvo::bench {
namespace {

constexpr int kFontHeight = 24;
constexpr int kLineHeight = 28;
constexpr int kCharactersPerLine = 40;
constexpr int kLines = 3;
constexpr std::uint32_t kInk = 0xFFFFFF;

// The page's characters, each in the game code page: 120 kana, kanji and punctuation, most of them
// different, with a line break after every 40.
std::vector<std::string> PageCharacters() {
  const std::string text = platform::FromUtf8(
      "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわを"
      "んアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ今日は天気が良いので散歩に"
      "出かけました。空は青く、風は穏やかで、道の花も咲いています。");
  std::vector<std::string> characters;
  std::string_view rest = text;
  for (int i = 0; i < kCharactersPerLine * kLines; ++i) {
    if (rest.empty()) rest = text;
    const std::string_view one = FirstCharacter(rest);
    characters.emplace_back(one);
    rest.remove_prefix(one.size());
    if (i % kCharactersPerLine == kCharactersPerLine - 1) characters.push_back("\\R");
  }
  return characters;
}

struct PageSetup {
  std::unique_ptr<platform::Font> font;
  FontRecord record;
  int width = 0;
  int height = kLines * kLineHeight + 4;

  PageSetup() { Open(); }
  void Open() {
    font = CreateTextFont(kFontHeight, 0, 400, "IPAGothic");
    record.font = font.get();
    record.slot = {kFontHeight, 0, 400, 2, 2, 60, {}};
    if (font != nullptr) width = (kCharactersPerLine + 3) * font->Measure(U"あ").width;
  }
};

// One page into `target` (and into `twin` with a renderer of its own when given).
void DrawPage(const PageSetup& s, const std::vector<std::string>& page, TextRenderer& renderer,
              ImageSurface& target, TextRenderer* twinRenderer, ImageSurface* twin) {
  renderer.ResetTextCanvas(&target);
  if (twin != nullptr) twinRenderer->ResetTextCanvas(twin);
  for (const std::string& c : page) {
    renderer.DrawTextChar(target, s.record, kInk, false, c, nullptr, true);
    if (twin != nullptr) twinRenderer->DrawTextChar(*twin, s.record, kInk, false, c, nullptr, true);
  }
  renderer.TakeChangedRect();
}

void FullPageCached(benchmark::State& state, bool withTwin) {
  PageSetup s;
  if (s.font == nullptr) return state.SkipWithError("IPAGothic is not installed");
  const std::vector<std::string> page = PageCharacters();
  TextRenderer renderer, plain;
  renderer.SetupTextCanvas(s.width, s.height, kLineHeight, true);
  plain.SetupTextCanvas(s.width, s.height, kLineHeight, true);
  plain.SetTextShadow(false);
  ImageSurface target, twin;
  CreatePackedSurface(target, s.width, s.height, true);
  CreatePackedSurface(twin, s.width, s.height, true);
  DrawPage(s, page, renderer, target, &plain, &twin);  // caches every glyph
  for (auto _ : state) {
    DrawPage(s, page, renderer, target, withTwin ? &plain : nullptr, withTwin ? &twin : nullptr);
    benchmark::DoNotOptimize(target.mask);
  }
  state.counters["characters"] = static_cast<double>(kCharactersPerLine * kLines);
}

// Every iteration opens the font again, so that each glyph of the page is rendered by FreeType.
void FirstPageUncached(benchmark::State& state) {
  PageSetup s;
  if (s.font == nullptr) return state.SkipWithError("IPAGothic is not installed");
  const std::vector<std::string> page = PageCharacters();
  TextRenderer renderer;
  renderer.SetupTextCanvas(s.width, s.height, kLineHeight, true);
  ImageSurface target;
  CreatePackedSurface(target, s.width, s.height, true);
  for (auto _ : state) {
    state.PauseTiming();
    s.Open();
    state.ResumeTiming();
    DrawPage(s, page, renderer, target, nullptr, nullptr);
  }
}

// A 1280x720 scene: an opaque background, the window's translucent panel and the text object.
struct WindowScene {
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;
  static constexpr int kTextObject = 2;
  static constexpr Rect kTextAt{60, 500, 60 + 1160, 500 + 3 * kLineHeight + 4};
  SteppedClock clock;
  Engine engine{clock};
  DisplayManager& manager = engine.displayManager;
  PageSetup setup;
  std::vector<std::string> page = PageCharacters();
  TextRenderer renderer;
  std::size_t next = 0;

  WindowScene() {
    engine.presentation.useDirectX = 1;  // no renderer: presentation costs nothing here
    InitDisplayScene(manager, nullptr, kWidth, kHeight, {1, 4, 1, 4, 4});
    AddObject(0, {0, 0, kWidth, kHeight}, false, 255);
    AddObject(1, {40, 480, 1240, 700}, false, 180);
    AddObject(kTextObject, kTextAt, true, 255);
    manager.topObj = kTextObject;
    renderer.SetupTextCanvas(kTextAt.Width(), kTextAt.Height(), kLineHeight, true);
    RequestFrame(true);
    ComposeFrame(manager);
  }

  void AddObject(int n, const Rect& at, bool textPicture, std::uint8_t alpha) {
    auto picture = std::make_unique<ImageSurface>();
    CreatePackedSurface(*picture, at.Width(), at.Height(), textPicture);
    if (!textPicture) FillSurfaceRect(*picture, {0, 0, at.Width(), at.Height()}, 0x203050 * n);
    DisplayObject& o = manager.objArray[n];
    SetOwnedImage(o.front, std::move(picture));
    o.front.destRect = at;
    o.front.srcRect = {0, 0, at.Width(), at.Height()};
    o.front.alpha = alpha;
    o.visibleRequested = o.visibleNow = o.visibleBefore = 1;
  }

  ImageSurface& TextPicture() { return *manager.objArray[kTextObject].front.image; }

  void RequestFrame(bool wholeObject) {
    if (wholeObject) manager.objArray[kTextObject].dirty = 1;
    SetFrameFlags(manager, frame_flag::kDrawPending | frame_flag::kFrameRequested);
    clock.nowMs += 17;
  }

  // The typewriter's next character; the page starts again once it is full.
  void TypeOne(bool wholeObject) {
    if (next == page.size()) {
      next = 0;
      renderer.ResetTextCanvas(&TextPicture());
    }
    renderer.DrawTextChar(TextPicture(), setup.record, kInk, false, page[next++], nullptr, true);
    const Rect changed = renderer.TakeChangedRect();
    InvalidateScreenRect(manager, {kTextAt.left + changed.left, kTextAt.top + changed.top,
                                   kTextAt.left + changed.right, kTextAt.top + changed.bottom});
    RequestFrame(wholeObject);
  }
};

void TypewriterStep(benchmark::State& state, bool wholeObject) {
  WindowScene scene;
  if (scene.setup.font == nullptr) return state.SkipWithError("IPAGothic is not installed");
  for (std::size_t i = 0; i < scene.page.size(); ++i) scene.TypeOne(true);  // caches the glyphs
  ComposeFrame(scene.manager);
  for (auto _ : state) {
    scene.TypeOne(wholeObject);
    if (!ComposeFrame(scene.manager)) state.SkipWithError("no frame composed");
  }
}

BENCHMARK_CAPTURE(FullPageCached, text_picture, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FullPageCached, text_picture_and_plain_twin, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstPageUncached)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TypewriterStep, glyph_rectangle, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TypewriterStep, whole_text_object, true)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ruvo::bench

BENCHMARK_MAIN();
