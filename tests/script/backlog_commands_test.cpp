// The backlog: the ring the pages fill as they go by (also over a wrap and through the form a save
// keeps), the backlog screen's drawing of a page's name and texts read again from the Seen, its
// position commands and refusals, and the composition held back while a page is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "graphics/frame_cycle.h"
#include "media/audio_manager.h"
#include "script/backlog.h"
#include "script/commands/audio_commands.h"
#include "script/engine.h"
#include "script/message_window.h"
#include "script/message_window_fixture.h"
#include "script/scheduling_fixture.h"
#include "support/file_text.h"
#include "support/headless_events.h"
#include "support/wav_bytes.h"

namespace ruvo {
namespace {

constexpr std::uint32_t kRingSize = 4;
// Object 0 of the scene receives the backlog pages.
constexpr const char* kStartDrawing =
    "StartBakLog 0, 144, 60, 255, 255, 255, 16, 0, 400, 0, 0, 0, 0, 0, 0\n"
    "BakLogTxtLimitLR 0, 144\n";

class BacklogTest : public testing::MessageWindowFixture {
 protected:
  BacklogTest() {
    engine.config.systemConfig.bakLogCount = kRingSize;
    InitBacklog(vm);
  }

  // Plays `pages` (each ends with R) as the player would while skipping: every page at once.
  void PlayPages(const std::string& pages) {
    LoadPages("MsgWndShow 2\nDisp\n" + pages + "DI[7] = 1\nw: GOTO w");
    engine.input.skipActive = 1;
    ASSERT_TRUE(RunUntil([&] { return DI(7) == 1; }, 2000));
    engine.input.skipActive = 0;
  }

  // Runs `source` in process 0 on a Seen of its own, to its end.
  void RunLines(const std::string& source) {
    AddSeen(static_cast<std::uint16_t>(10 + vm.seenFiles.size()), source + "\nNOP");
    const SeenFile& s = vm.seenFiles.back();
    Frame().seen = &vm.seenFiles.back();
    Frame().seenNo = s.seenNo;
    Frame().ip = s.header.codeOffset;
    ASSERT_TRUE(RunUntil([&] { return Frame().ip == s.size - 2; }, 400));
  }

  // The mask of the picture a backlog page was drawn into (object 0's back state).
  std::vector<std::uint8_t> DrawnMask() {
    CountedLockHold hold(engine.drawLock);
    const ObjState& s = Obj(0).back;
    std::vector<std::uint8_t> mask;
    if (!HoldsPicture(s)) return mask;
    for (int y = 0; y < StoredHeight(*s.image); ++y) {
      for (int x = 0; x < StoredWidth(*s.image); ++x) mask.push_back(GetMaskValue(*s.image, x, y));
    }
    return mask;
  }
  // Drawn pixels in rows top .. bottom - 1 of the page.
  int DrawnInRows(const std::vector<std::uint8_t>& mask, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < 144; ++x) count += mask.at(static_cast<std::size_t>(y * 144 + x)) != 0;
    }
    return count;
  }
  std::vector<std::uint8_t> DrawEntryText(int n) {
    RunLines(std::string(kStartDrawing) + "BakLogText " + std::to_string(n) + "\nEndBakLog");
    return DrawnMask();
  }
};

std::string Pages(int count) {
  std::string pages;
  for (int i = 1; i <= count; ++i) pages += "MSGWNDTEXT \"" + std::to_string(i) + "\"\nR\n";
  return pages;
}

TEST_F(BacklogTest, AWrappedRingKeepsTheLastPagesInAgeOrder) {
  PlayPages(Pages(6));
  RunLines(
      "BakLogKazu DI[0]\nBakLogChk 0, DI[1]\nBakLogChk 2, DI[2]\nBakLogChk 3, DI[3]\n"
      "BakLogChk -1, DI[4]\nBakLogChk 4, DI[5]");
  EXPECT_EQ(DI(0), 3);
  EXPECT_EQ(DI(1), 1);
  EXPECT_EQ(DI(2), 1);
  EXPECT_EQ(DI(3), 0) << "entry 3 is the open entry";
  EXPECT_EQ(DI(4), 0);
  EXPECT_EQ(DI(5), 0);
  EXPECT_EQ(vm.backlog.bakLogCur, 6 % kRingSize);
  // Pages 6, 5 and 4, newest first: their texts lie further on in the Seen the newer they are.
  std::int32_t later = 1 << 30;
  for (int n = 0; n < 3; ++n) {
    const BacklogEntry* entry = BacklogEntryAt(vm.backlog, n);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->seen, 1);
    EXPECT_LT(entry->textOffset, later) << n;
    later = entry->textOffset;
  }
  EXPECT_EQ(DrawEntryText(0), DrawEntryText(0)) << "drawing is repeatable";
  EXPECT_NE(DrawEntryText(0), DrawEntryText(2)) << "page 6 is not page 4";
}

struct PartsCase {
  const char* name;
  const char* page;
  std::int32_t nameChk;
  std::int32_t koeChk;
};

class EntryParts : public BacklogTest, public ::testing::WithParamInterface<PartsCase> {};

TEST_P(EntryParts, AreWhatThePageGaveBeforeItsText) {
  PlayPages(GetParam().page);
  RunLines("BakLogChk 0, DI[0]\nBakLogNameChk 0, DI[1]\nBakLogKoeChk 0, DI[2]");
  EXPECT_EQ(DI(0), 1);
  EXPECT_EQ(DI(1), GetParam().nameChk);
  EXPECT_EQ(DI(2), GetParam().koeChk);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EntryParts,
    ::testing::Values(
        PartsCase{"VoiceWithoutName", "KoePlay 1, \"v001\"\nMSGWNDTEXT \"あ\"\nR\n", 0, 1},
        PartsCase{"NameWithoutVoice", "MSGWNDNAME \"アオイ\"\nMSGWNDTEXT \"あ\"\nR\n", 1, 0},
        PartsCase{"Both", "MSGWNDNAME \"アオイ\"\nKoePlay 1, \"v001\"\nMSGWNDTEXT \"あ\"\nR\n", 1,
                  1},
        PartsCase{"StoppedVoice", "KoePlay 1, \"v001\"\nKoeStop\nMSGWNDTEXT \"あ\"\nR\n", 0, 0},
        PartsCase{"VoiceAfterTheTextIsTheNextPages", "MSGWNDTEXT \"あ\"\nKoePlay 1, \"v001\"\nR\n",
                  0, 0},
        PartsCase{"NameOfThePageBefore",
                  "MSGWNDNAME \"アオイ\"\nMSGWNDTEXT \"あ\"\nR\nMSGWNDTEXT \"い\"\nR\n", 0, 0}),
    testing::CaseName());

TEST_F(BacklogTest, RecordingOffLeavesTheRingAlone) {
  PlayPages("BakLogONOFF 0x100\n" + Pages(2) + "BakLogONOFF 1\n" + Pages(1));
  EXPECT_EQ(vm.backlog.bakLogUsed, 1u);
}

// A page written by three texts is drawn as the one text they make; \R starts a new line, D does
// not; a page left by NoWaitR is drawn with the next one.
TEST_F(BacklogTest, APageIsDrawnFromAllItsTextsUpToItsR) {
  engine.config.systemConfig.bakLogCount = 8;
  InitBacklog(vm);
  PlayPages(
      "MSGWNDTEXT \"あいう\"\nR\n"
      "MSGWNDTEXT \"あ\"\nMSGWNDTEXT \"い\"\nD\nMSGWNDTEXT \"う\"\nR\n"
      "MSGWNDTEXT \"あ\\Rいう\"\nR\n"
      "MSGWNDTEXT \"あい\"\nNoWaitR\nMSGWNDTEXT \"う\"\nR\n");
  const std::vector<std::uint8_t> oneText = DrawEntryText(4);
  ASSERT_FALSE(oneText.empty());
  EXPECT_GT(DrawnInRows(oneText, 0, 16), 0);
  EXPECT_EQ(DrawnInRows(oneText, 18, 60), 0) << "one line";
  EXPECT_EQ(DrawEntryText(3), oneText);
  const std::vector<std::uint8_t> twoLines = DrawEntryText(2);
  EXPECT_GT(DrawnInRows(twoLines, 16, 32), 0) << "\\R starts the second line";
  EXPECT_EQ(DrawEntryText(1), oneText) << "up to the R of the page after NoWaitR";
  EXPECT_NE(DrawEntryText(0), oneText);
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(BacklogTest, BakLogNameDrawsTheSpeakersNameAndNothingWithoutOne) {
  PlayPages("MSGWNDNAME \"アオイ\"\nMSGWNDTEXT \"あ\"\nR\nMSGWNDTEXT \"い\"\nR\n");
  RunLines(std::string(kStartDrawing) + "BakLogName 1\nBakLogGetTxtPos DI[0], DI[1]\nEndBakLog");
  const std::vector<std::uint8_t> named = DrawnMask();
  EXPECT_GT(DrawnInRows(named, 0, 16), 0);
  EXPECT_GT(DI(0), 0) << "the pen moved on";
  RunLines(std::string(kStartDrawing) + "BakLogName 0\nBakLogGetTxtPos DI[0], DI[1]\nEndBakLog");
  EXPECT_EQ(DrawnInRows(DrawnMask(), 0, 60), 0);
  EXPECT_EQ(DI(0), 0);
}

TEST_F(BacklogTest, ThePenFollowsThePositionCommands) {
  PlayPages(Pages(1));
  RunLines(std::string(kStartDrawing) +
           "BakLogTxtPosX 20\nBakLogTxtPosY 30\nBakLogGetTxtPos DI[0], DI[1]\n"
           "BakLogTxtLimitLR 8, 100\nop 0x0710 20\nBakLogNextLine\nBakLogGetTxtPos DI[2], DI[3]\n"
           "EndBakLog");
  EXPECT_EQ(DI(0), 20);
  EXPECT_EQ(DI(1), 30);
  EXPECT_EQ(DI(2), 8);
  EXPECT_EQ(DI(3), 50);
  EXPECT_EQ(vm.msgLineHeight, 20);
}

TEST_F(BacklogTest, RefusalsChangeNothing) {
  PlayPages(Pages(2));
  RunLines(
      "EndBakLog\nBakLogTxtPosX 1\nBakLogTxtPosY 1\nBakLogTxtLimitLR 1, 2\nBakLogNextLine\n"
      "DI[0] = 5\nBakLogGetTxtPos DI[0], DI[1]\n"
      "StartBakLog 24, 10, 10, 0, 0, 0, 16, 0, 400, 0, 0, 0, 0, 0, 0\n" +
      std::string(kStartDrawing) +
      "StartBakLog 1, 10, 10, 0, 0, 0, 16, 0, 400, 0, 0, 0, 0, 0, 0\n"
      "BakLogReset\nBakLogText 4\nBakLogText -1\nEndBakLog\nEndBakLog");
  EXPECT_EQ(DI(0), 5);
  EXPECT_EQ(vm.backlog.bakLogUsed, 2u) << "no reset while drawing";
  EXPECT_EQ(vm.backlog.bakLogDrawObj, kNotDrawingBacklog);
  EXPECT_EQ(engine.displayManager.compositionSuspended, 0);
  EXPECT_EQ(
      ErrorBoxes(),
      (std::vector<std::string>{
          "バックログ描画中以外で「BakLogTxtPosX」命令の使用は出来ません",
          "バックログ描画中以外で「BakLogTxtPosY」命令の使用は出来ません",
          "バックログ描画中以外で「BakLogTxtLimitLR」命令の使用は出来ません",
          "バックログ描画中以外で「BakLogNextLine」命令の使用は出来ません",
          "バックログ描画中以外で「BakLogGetTxtPos」命令の使用は出来ません",
          "指定レイヤー番号「24」が範囲外です",
          "StartBakLog:　バックログ描画中に重複してバックログ描画命令を指定しました　"
          "[ObjNo:0]",
          "バックログ描画中にバックログ初期化命令を使用しました",
          "バックログ表示指定番号が範囲外の値です", "バックログ表示指定番号が範囲外の値です"}));
  RunLines("BakLogReset\nBakLogKazu DI[0]");
  EXPECT_EQ(DI(0), 0);
}

// While a page is drawn no frame is composed, yet drawLock stays free for the other threads
// between the commands; the frame comes once the drawing ends.
TEST_F(BacklogTest, DrawingHoldsTheFramesBackButNotTheDrawLock) {
  PlayPages(Pages(1));
  RunLines(std::string(kStartDrawing) + "BakLogText 0");
  EXPECT_EQ(engine.displayManager.compositionSuspended, 1);
  std::future<void> other = std::async(std::launch::async, [this] {
    CountedLockHold hold(engine.drawLock);
    RequestObjectFrame(engine, 0);
  });
  ASSERT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(TestFrameFlags(engine.displayManager, frame_flag::kFrameRequested))
      << "the frame waits";
  RunLines("EndBakLog");
  EXPECT_EQ(engine.displayManager.compositionSuspended, 0);
  WaitFrameTaken(engine.displayManager);
  EXPECT_FALSE(TestFrameFlags(engine.displayManager, frame_flag::kFrameRequested));
}

// The form a save keeps: after the ring has wrapped the oldest page survives, in its place.
TEST_F(BacklogTest, TheSavedFormOfAWrappedRingKeepsEveryPageInOrder) {
  PlayPages("MSGWNDNAME \"アオイ\"\nKoePlay 2, \"first\"\n" + Pages(5) + "KoePlay 3, \"" +
            std::string(258, 'v') + "\"\n" + Pages(1));
  std::vector<std::uint8_t> block;
  WriteBacklogBlock(vm.backlog, block);
  Backlog loaded;
  loaded.bakLogEntries.resize(kRingSize);
  std::size_t at = 0;
  ASSERT_TRUE(ReadBacklogBlock(loaded, block, at));
  EXPECT_EQ(at, block.size());
  EXPECT_EQ(loaded.bakLogUsed, 3u);
  for (int n = 0; n < 3; ++n) {
    const BacklogEntry& was = *BacklogEntryAt(vm.backlog, n);
    const BacklogEntry& is = *BacklogEntryAt(loaded, n);
    EXPECT_EQ(is.seen, was.seen) << n;
    EXPECT_EQ(is.textOffset, was.textOffset) << n;
    EXPECT_EQ(is.nameOffset, was.nameOffset) << n;
    EXPECT_EQ(is.voiceChar, was.voiceChar) << n;
    EXPECT_EQ(is.voiceFile, was.voiceFile) << n;
  }
  EXPECT_FALSE(BacklogEntryAt(loaded, 3)->HoldsPage());
  ASSERT_TRUE(BacklogEntryAt(loaded, 0)->HasVoice());
  EXPECT_EQ(BacklogEntryAt(loaded, 0)->voiceFile->size(), kBacklogVoiceFileMax)
      << "a long name is kept as far as its stored length reaches";
  vm.backlog = std::move(loaded);
  EXPECT_EQ(DrawEntryText(2), DrawEntryText(2));
  EXPECT_FALSE(DrawEntryText(2).empty());
}

struct BadBlockCase {
  const char* name;
  std::vector<std::uint8_t> block;
};

std::vector<std::uint8_t> Block(std::uint32_t cur, std::uint32_t used,
                                std::vector<std::uint8_t> entries) {
  std::vector<std::uint8_t> b;
  for (std::uint32_t v : {cur, used}) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  b.push_back(1);
  b.insert(b.end(), entries.begin(), entries.end());
  return b;
}

// One entry image: Seen 1, no name, text at 40, the given voice flag.
std::vector<std::uint8_t> Entry(std::int32_t textOffset, bool voice) {
  std::vector<std::uint8_t> e(kBacklogEntryImageSize, 0);
  e[0] = 1;
  for (int i = 0; i < 4; ++i) {
    e[4 + i] = 0xFF;
    e[8 + i] = static_cast<std::uint8_t>(textOffset >> (8 * i));
  }
  e[16] = voice ? 1 : 0;
  return e;
}

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class BadBlocks : public ::testing::TestWithParam<BadBlockCase> {};

TEST_P(BadBlocks, AreRefusedAndLeaveTheRingAlone) {
  Backlog backlog;
  backlog.bakLogEntries.resize(kRingSize);
  backlog.bakLogEntries[1].textOffset = 77;
  backlog.bakLogCur = backlog.bakLogUsed = 2;
  std::size_t at = 0;
  EXPECT_FALSE(ReadBacklogBlock(backlog, GetParam().block, at));
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(backlog.bakLogUsed, 2u);
  EXPECT_EQ(backlog.bakLogEntries[1].textOffset, 77);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadBlocks,
    ::testing::Values(BadBlockCase{"Empty", {}}, BadBlockCase{"CountsCut", {1, 0, 0, 0, 1, 0, 0}},
                      BadBlockCase{"UsedFillsTheRing", Block(0, kRingSize, {})},
                      BadBlockCase{"CursorPastTheRing", Block(kRingSize, 0, {})},
                      BadBlockCase{"EntryCut", Block(1, 1, std::vector<std::uint8_t>(19, 0))},
                      BadBlockCase{"OffsetBelowNone", Block(1, 1, Entry(-5, false))},
                      BadBlockCase{"VoiceLengthMissing", Block(1, 1, Entry(40, true))},
                      BadBlockCase{"VoiceLengthZero", Block(1, 1, Concat(Entry(40, true), {0}))},
                      BadBlockCase{"VoiceCut", Block(1, 1, Concat(Entry(40, true), {4, 'a', 'b'}))},
                      BadBlockCase{"VoiceUnterminated",
                                   Block(1, 1, Concat(Entry(40, true), {2, 'a', 'b'}))},
                      BadBlockCase{"SecondEntryMissing", Block(2, 2, Entry(40, false))}),
    testing::CaseName());

// A ring saved before it was written in age order (cursor and count differ) loads as it stands.
TEST(BacklogBlock, AnOlderFormLoadsAsItStands) {
  Backlog backlog;
  backlog.bakLogEntries.resize(kRingSize);
  const std::vector<std::uint8_t> block =
      Block(1, 3, Concat(Concat(Entry(10, false), Entry(20, false)), Entry(30, false)));
  std::size_t at = 0;
  ASSERT_TRUE(ReadBacklogBlock(backlog, block, at));
  EXPECT_EQ(backlog.bakLogCur, 1u);
  EXPECT_EQ(BacklogEntryAt(backlog, 0)->textOffset, 10);
  EXPECT_FALSE(BacklogEntryAt(backlog, 1)->HoldsPage());
  EXPECT_EQ(BacklogEntryAt(backlog, 2)->textOffset, 30);
}

// With SetSkipMode 1 skipping stops at the first page not read before, and the pages it went
// through are in the backlog.
TEST_F(BacklogTest, SkippingReadPagesStopsAtTheFirstUnreadPage) {
  LoadPages("MsgWndShow 2\nDisp\nSetSkipMode 1\nSkipStart\n" + Pages(4) + "DI[0] = 1\nw: GOTO w");
  seen.kidokuFlags.at(0) = 1;
  seen.kidokuFlags.at(1) = 1;
  seen.kidokuFlags.at(3) = 1;
  ASSERT_TRUE(RunUntil([&] { return vm.msgWnd.msgWaitKind == kMsgWaitPageEnd; }, 400));
  EXPECT_EQ(PageText(), "3");
  EXPECT_EQ(engine.input.skipActive, 0);
  Run(10);
  EXPECT_EQ(PageText(), "3") << "the unread page waits for the player";
  EXPECT_EQ(vm.backlog.bakLogUsed, 3u);
}

// The backlog with sound: channel 1 plays the voices from the folder "koe" into the headless
// sound log.
class BacklogVoiceTest : public BacklogTest {
 protected:
  BacklogVoiceTest() {
    const std::vector<std::uint8_t> wav = testing::ConstantWav(44100, 44100, 1000);
    testing::WriteText(temp / "koe" / "v1.wav", std::string(wav.begin(), wav.end()));
    SystemConfig& config = engine.config.systemConfig;
    std::strcpy(config.koeFolder, "koe");
    config.audioChannelCount = 2;
    config.koeChannel = 1;
    config.koeCharCount = 4;
    engine.resources.resourceArchives.SetGameFolder(temp.path());
    CreateAudioChannels(engine.audioManager, 2, temp.path());
    engine.audioManager.notStarted = false;
    engine.audioManager.audioStarted = true;
    InitScriptAudio(vm);
  }
  ~BacklogVoiceTest() override { StopAudioSystem(engine.audioManager); }

  // The headless ids of the sounds made from the file, and whether each was played.
  std::vector<std::pair<std::string, bool>> SoundsOf(std::string_view file) const {
    const std::vector<std::string> events = testing::ReadHeadlessEvents(temp / "events.log");
    std::vector<std::pair<std::string, bool>> sounds;
    for (const std::string& e : events) {
      if (!e.starts_with("sound create ") || e.find(file) == std::string::npos) continue;
      const std::string id = e.substr(13, e.find(' ', 13) - 13);
      sounds.emplace_back(
          id, std::find(events.begin(), events.end(), "sound play " + id + " 0") != events.end());
    }
    return sounds;
  }
};

struct VoiceCase {
  const char* name;
  const char* before;  // commands before the two pages
  const char* voice;   // the first page's voice file
  int entry;           // the entry BakLogKoe plays
  bool plays;
  const char* error;  // null for none
};

class BacklogVoices : public BacklogVoiceTest, public ::testing::WithParamInterface<VoiceCase> {};

// The first page has a voice, the second none. The pages go by while skipping, so that their
// voices are recorded without sounding: only the backlog plays one.
TEST_P(BacklogVoices, PlayTheVoiceOfTheEntryOnTheVoiceChannel) {
  const VoiceCase& c = GetParam();
  PlayPages(std::string(c.before) + "KoePlay 1, \"" + c.voice +
            "\"\nMSGWNDTEXT \"あ\"\nR\nMSGWNDTEXT \"い\"\nR\n");
  ASSERT_TRUE(SoundsOf(c.voice).empty()) << "no voice while skipping";
  RunLines("BakLogKoe " + std::to_string(c.entry));
  const std::vector<std::pair<std::string, bool>> sounds = SoundsOf(std::string("koe/") + c.voice);
  if (c.plays) {
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(sounds[0].second) << "played once, without repeat";
    EXPECT_TRUE(IsChannelPlaying(engine.audioManager, 1));
  } else {
    EXPECT_TRUE(sounds.empty());
  }
  EXPECT_EQ(ErrorBoxes(),
            c.error == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.error});
}

INSTANTIATE_TEST_SUITE_P(
    Table, BacklogVoices,
    ::testing::Values(VoiceCase{"ThePagesVoice", "", "v1.wav", 1, true, nullptr},
                      VoiceCase{"APageWithoutVoice", "", "v1.wav", 0, false, nullptr},
                      VoiceCase{"AMutedCharacter", "KoeVolume 1, 0\n", "v1.wav", 1, false, nullptr},
                      VoiceCase{"AMissingFile", "", "gone.wav", 1, false,
                                "BakLogKoe:　音声の再生に失敗しました"},
                      VoiceCase{"AnEntryOutOfRange", "", "v1.wav", 4, false,
                                "バックログ表示指定番号が範囲外の値です"}),
    testing::CaseName());

}  // namespace
}  // namespace ruvo
