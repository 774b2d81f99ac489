#include "graphics/animation_threads.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "base/field_text.h"
#include "graphics/animation_playlist.h"
#include "graphics/effect_worker.h"
#include "graphics/load_state.h"
#include "graphics/surface_transform.h"
#include "graphics/transformed_picture.h"
#include "platform/codepage.h"

namespace ruvo {
namespace {

namespace flag = frame_flag;

// Nobody tells a sleeping thread that the program stops (stopWorkers is a plain flag), nor that an
// object became visible without a commit: it looks this often at least.
constexpr std::uint32_t kLongestSleepMs = 50;
// While skip mode holds a frame animation, or the write gate is closed for a moment.
constexpr std::uint32_t kPollMs = 1;
// A frame time beyond this is held to it, so that due times stay comparable across the clock's
// wrap.
constexpr std::uint32_t kLongestFrameMs = 1u << 30;

bool Stopping(const DisplayManager& m) {
  return m.workers.Stopping() || m.effectThreads.Stopping();
}

// How a thread follows its picture from one state to the other.
enum class Follow : std::uint8_t {
  Front,          // started on the front
  Back,           // started on the back: moves to the front once the back is committed
  FrontBackWaits  // on the front while the back holds a picture that will replace it
};

// When a thread looks again after a cycle.
struct NextLook {
  enum Kind : std::uint8_t { AtClock, Poll, OnChange, Now } kind = OnChange;
  std::uint32_t clockMs = 0;  // AtClock: effectClock milliseconds from now
};

class AnimationThread {
 public:
  AnimationThread(DisplayManager& m, int n, bool onBack, std::uint8_t gen)
      : m_(m), n_(n), onBack_(onBack), follow_(onBack ? Follow::Back : Follow::Front), gen_(gen) {}
  virtual ~AnimationThread() = default;
  AnimationThread(const AnimationThread&) = delete;
  AnimationThread& operator=(const AnimationThread&) = delete;

 protected:
  DisplayObject& Object() { return m_.objArray[n_]; }
  ObjState& State() { return onBack_ ? Object().back : Object().front; }
  bool Current() { return State().tween.animationGen == gen_; }

  // drawLock held: follows the picture to the front once the compositor committed the back; false
  // when the picture this thread animates is gone. A frame thread goes on with a front that still
  // holds a picture.
  bool FollowPicture(bool keepsFront) {
    DisplayObject& o = Object();
    if (HoldsPicture(o.back)) {
      if (follow_ == Follow::Front) follow_ = Follow::FrontBackWaits;
      return true;
    }
    if (follow_ == Follow::FrontBackWaits && !(keepsFront && HoldsPicture(o.front))) return false;
    onBack_ = false;
    follow_ = Follow::Front;
    return true;
  }

  // Waits armed for the commit's go. True when the thread runs (OnGo has been called under
  // drawLock); false when it leaves without running. Either way it is counted out of the armed.
  bool AwaitGo(bool keepsFront) {
    for (;;) {
      seenChanges_ = m_.animation.changeCount.load();
      bool go = false;
      m_.effectThreads.WaitFor(
          [&] {
            go = m_.frame.goFlag.load() != 0;
            return go || Stopping(m_) || m_.animation.changeCount.load() != seenChanges_;
          },
          kLongestSleepMs);
      CountedLockHold hold(m_.drawLock);
      const bool leaves = Stopping(m_) || !FollowPicture(keepsFront) || !Current();
      if (!go && !leaves) continue;
      m_.frame.armedWorkerCount.fetch_sub(1);
      m_.effectThreads.Notify();
      if (!leaves) OnGo(EffectClockMs(m_));
      return !leaves;
    }
  }
  virtual void OnGo(std::uint32_t nowMs) = 0;

  // Sleeps until `next` says, or until a command changes something, a full-screen transition
  // starts or ends, or the program stops.
  void Sleep(const NextLook& next) {
    std::uint32_t ms = kLongestSleepMs;
    if (next.kind == NextLook::Now) return;
    if (next.kind == NextLook::Poll) ms = kPollMs;
    if (next.kind == NextLook::AtClock) ms = RealMsFor(next.clockMs);
    const std::uint8_t screen = m_.frame.screenEffectRunning.load();
    m_.effectThreads.WaitFor(
        [&] {
          return Stopping(m_) || m_.animation.changeCount.load() != seenChanges_ ||
                 m_.frame.screenEffectRunning.load() != screen;
        },
        ms);
  }

  // Real milliseconds until effectClock has counted `clockMs` more, at the game speed and rate.
  std::uint32_t RealMsFor(std::uint32_t clockMs) {
    const ClockSettings* settings = m_.animation.services.clockSettings;
    const double speed =
        m_.effectClock.Rate() * (settings ? ApplyGameSpeed(settings->gameSpeedLevel.load(), 1) : 1);
    if (!m_.effectClock.Running() || !(speed > 0)) return kLongestSleepMs;
    const double ms = std::ceil(clockMs / speed);
    return static_cast<std::uint32_t>(std::clamp(ms, 1.0, double{kLongestSleepMs}));
  }

  DisplayManager& m_;
  const int n_;
  bool onBack_;
  Follow follow_;
  const std::uint8_t gen_;
  // The change count when the thread last looked; a sleep ends when it moves.
  std::uint32_t seenChanges_ = 0;
};

// Every frame lasts at least 1 ms, before and after the speed factor; a factor that is not above 0
// counts as 1.
std::uint32_t FrameTimeMs(const FrameAnimationState& a, std::uint32_t durationMs) {
  const double factor =
      std::isfinite(a.aniSpeedFactor) && a.aniSpeedFactor > 0 ? a.aniSpeedFactor : 1.0;
  const std::int64_t d = std::max<std::int64_t>(std::int64_t{durationMs} + a.aniSpeedOffsetMs, 1);
  const double t = std::trunc(static_cast<double>(d) / factor);
  return static_cast<std::uint32_t>(std::clamp(t, 1.0, double{kLongestFrameMs}));
}

class FrameAnimation final : public AnimationThread {
 public:
  FrameAnimation(DisplayManager& m, int n, bool onBack, std::uint8_t gen, FramePackLocation pack)
      : AnimationThread(m, n, onBack, gen), pack_(std::move(pack)) {}

  void Run() {
    CountedWorker counted(m_.workers, AlreadyCounted{});
    table_ = ReadFrameTable(pack_);
    if (table_) Prepare();
    if (!table_) {
      // The pack cannot be read: the thread ends as if superseded.
      CountedLockHold hold(m_.drawLock);
      m_.frame.armedWorkerCount.fetch_sub(1);
      m_.effectThreads.Notify();
      return;
    }
    if (AwaitGo(true)) {
      RunCycles();
      if (playedToEnd_) PutLastFrame();
    }
    CountedLockHold hold(m_.drawLock);
    ReleaseSurface(decoded_);
    InvalidateScreenRect(m_, m_.screenRect);
  }

 private:
  std::uint32_t FrameCount() const { return table_->head.frameCount; }

  // The next frame is the one after `aniFrame` (in loop playback past the end, the loop frame); it
  // is decoded ahead.
  void Prepare() {
    {
      CountedLockHold hold(m_.drawLock);
      if (!Current()) return;
      FrameAnimationState& a = State().frameAnimation;
      std::int64_t next = std::max<std::int64_t>(std::int64_t{a.aniFrame} + 1, 0);
      if (next >= FrameCount() && a.aniMode == 2) {
        next = table_->head.loopFrame;
        a.aniWrapped = 1;
      }
      next_ = static_cast<std::uint32_t>(std::min<std::int64_t>(next, FrameCount()));
    }
    DecodeNext();
  }

  void OnGo(std::uint32_t nowMs) override {
    due_ = last_ = nowMs;
    paused_ = 0;
    passes_ = 0;
  }

  void Decode(std::uint32_t index) {
    if (index < FrameCount() &&
        LoadTableFrame(*m_.animation.services.imageManager, decoded_, pack_.path, *table_, index))
      decodedIndex_ = index;
  }
  void DecodeNext() { Decode(next_); }

  // A once playback that ended while the compositor had not yet taken the frame before (the last
  // frame's step could not put it in) shows its last frame all the same, as soon as it may.
  void PutLastFrame() {
    const std::uint32_t last = FrameCount() - 1;
    if (shownIndex_ == last) return;
    if (!IsLoaded(decoded_) || decodedIndex_ != last) Decode(last);
    if (!IsLoaded(decoded_) || decodedIndex_ != last) return;
    for (;;) {
      seenChanges_ = m_.animation.changeCount.load();
      {
        CountedLockHold hold(m_.drawLock);
        if (Stopping(m_) || !FollowPicture(true) || !Current()) return;
        ObjState& s = State();
        if (s.framePresented == 0 && WorkerMayWrite(m_)) {
          PutDecodedFrame(s, false);
          s.frameAnimation.aniFrame = static_cast<std::int32_t>(last);
          return;
        }
      }
      Sleep({NextLook::Poll});
    }
  }

  bool StillPlaying() {
    if (Stopping(m_) || !FollowPicture(true) || !Current()) return false;
    return State().frameAnimation.aniMode != 0 && FrameCount() > 1;
  }

  void RunCycles() {
    for (;;) {
      seenChanges_ = m_.animation.changeCount.load();
      m_.animation.cycles.fetch_add(1);
      NextLook next;
      bool decode = false;
      {
        CountedLockHold hold(m_.drawLock);
        if (!StillPlaying()) return;
        next = Cycle();
        decode = !IsLoaded(decoded_) && State().frameAnimation.aniMode != 0;
      }
      if (decode) DecodeNext();
      if (next.kind == NextLook::AtClock) next = UntilDue();
      Sleep(next);
    }
  }

  // One look under drawLock: the hold, the frame steps that are due, the transform refresh.
  NextLook Cycle() {
    const std::uint32_t now = EffectClockMs(m_);
    const bool skipHold = Object().aniSkippable != 0 && m_.animation.services.skipModeOn &&
                          m_.animation.services.skipModeOn();
    if (skipHold || m_.frame.screenEffectRunning.load() != 0) {
      // Nothing moves, and the time held does not count.
      if (held_) paused_ += now - last_;
      last_ = now;
      held_ = true;
      return {skipHold ? NextLook::Poll : NextLook::OnChange};
    }
    if (held_) paused_ += now - last_;
    held_ = false;
    ObjState& s = State();
    NextLook next{NextLook::AtClock};
    if (WorkerMayWrite(m_)) {
      // Steps left for the next cycle, or a playback that has just ended: look again at once.
      if (!TakeDueSteps(s, now) || s.frameAnimation.aniMode == 0) next = {NextLook::Now};
    } else {
      next = {NextLook::Poll};
    }
    if (s.framePresented == 0 && s.transformChanged != 0 && IsLoaded(decoded_)) {
      PutDecodedFrame(s, true);
    }
    last_ = now;
    return next;
  }

  bool Due(std::uint32_t now) const { return static_cast<std::int32_t>(now - paused_ - due_) > 0; }

  // The steps due at `now`; several in one cycle skip frames (only the decoded one is shown). A
  // cycle takes at most one round of the pack: false when steps are left for the next.
  bool TakeDueSteps(ObjState& s, std::uint32_t now) {
    FrameAnimationState& a = s.frameAnimation;
    for (std::uint32_t budget = FrameCount() + 1; budget > 0; --budget) {
      if (!Due(now) || a.aniMode == 0 || FrameCount() <= 1) return true;
      if (next_ >= FrameCount()) {
        // Started past the last frame (a once playback at its end): the end-of-pack rules decide.
        ReachPackEnd(a);
        continue;
      }
      due_ += FrameTimeMs(a, table_->entries[next_].durationMs);
      if (s.framePresented == 0 && IsLoaded(decoded_)) PutDecodedFrame(s, false);
      const std::string_view entryName =
          FieldText(a.aniListNames[a.aniListEntry % kPlayListLength]);
      if (!entryName.empty())
        platform::CopyToField(s.fileName.data(), s.fileName.size(), entryName);
      a.aniFrame = static_cast<std::int32_t>(next_);
      if (++next_ >= FrameCount()) ReachPackEnd(a);
    }
    return !Due(now);
  }

  // Playback reached the end of the pack: it restarts at the loop frame, moves to another entry
  // of the playlist, or ends.
  void ReachPackEnd(FrameAnimationState& a) {
    ++passes_;
    const int j = PlaylistLength(a) - 1;
    const int entry = a.aniListEntry % kPlayListLength;
    const bool passesLeft = passes_ < static_cast<std::int32_t>(a.aniListCounts[entry]);
    const auto restart = [&] {
      next_ = table_->head.loopFrame;
      a.aniWrapped = 1;
    };
    if (a.aniMode == 2) {
      if (j < 0) {
        passes_ = 0;
        return restart();
      }
      if (passesLeft) return restart();
      passes_ = 0;
      AdvancePlaylistLoop(a);
      return SwitchPack(a);
    }
    const bool randomOrder =
        a.aniListOrder == playlist_order::kRandom || a.aniListOrder == playlist_order::kRandomRest;
    if (j >= 0 && !randomOrder) {
      if (passesLeft) return restart();
      passes_ = 0;
      if (entry >= j) {
        a.aniMode = 0;
        playedToEnd_ = true;
        return;
      }
      a.aniListEntry = static_cast<std::uint8_t>(entry + 1);
      return SwitchPack(a);
    }
    if (passesLeft && randomOrder) return restart();
    passes_ = 0;
    a.aniMode = 0;
    playedToEnd_ = true;
  }

  // The playlist moved on: its pack plays from its own loop frame. An entry that cannot be read
  // ends the playback.
  void SwitchPack(FrameAnimationState& a) {
    const AnimationServices& services = m_.animation.services;
    const std::string_view name = FieldText(a.aniListNames[a.aniListEntry % kPlayListLength]);
    std::optional<FramePackLocation> pack;
    if (services.resolvePack) pack = services.resolvePack(name);
    std::optional<FrameTable> table;
    if (pack) table = ReadFrameTable(*pack);
    if (!table) {
      a.aniMode = 0;
      return;
    }
    pack_ = std::move(*pack);
    table_ = std::move(table);
    next_ = table_->head.loopFrame;
    a.aniWrapped = 1;
    // A frame still decoded belongs to the pack before.
    decodedIndex_ = kNoFrame;
    shownIndex_.reset();
  }

  // The decoded frame becomes the state's picture: as it is, or rendered through the state's
  // transform when that is not the whole frame (decoded pictures only). `keep`: from a copy, the
  // decoded frame stays for its own step.
  void PutDecodedFrame(ObjState& s, bool keep) {
    InvalidateStatePicture(m_, s);
    const CgHeader& h = *decoded_.header;
    const bool whole = s.transformSrcX == 0 && s.transformSrcY == 0 && s.transformSrcW == h.width &&
                       s.transformSrcH == h.height;
    auto picture = std::make_unique<ImageSurface>();
    if (whole || !IsDecodedSurface(decoded_)) {
      if (keep) {
        CloneSurface(*picture, decoded_);
      } else {
        *picture = std::move(decoded_);
      }
    } else {
      const SurfaceTransform t{
          h.width,         h.height,        s.transformSrcX,  s.transformSrcY,
          s.transformSrcW, s.transformSrcH, s.transformAngle, s.transformInterpolation};
      int width = 0, height = 0;
      // A rendering that fails leaves the state without a picture for this frame.
      RenderTransformedPicture(decoded_, t, *picture, width, height);
    }
    if (!keep) {
      ReleaseSurface(decoded_);
      shownIndex_ = decodedIndex_;
    }
    const std::int16_t link = s.imageLink;
    SetOwnedImage(s, IsLoaded(*picture) ? std::move(picture) : nullptr);
    if (link < 0) s.imageLink = link;
    Object().dirty = 1;
    MarkWorkerDirty(m_);
    s.transformChanged = 0;
    s.framePresented = 1;
    m_.skipFrameSample = 1;
  }

  // After the lock: how long until the next step is due.
  NextLook UntilDue() const {
    const std::uint32_t now = EffectClockMs(m_);
    const std::int32_t left = static_cast<std::int32_t>(due_ - (now - paused_));
    if (left < 0) return {NextLook::Now};
    return {NextLook::AtClock, static_cast<std::uint32_t>(left) + 1};
  }

  FramePackLocation pack_;
  std::optional<FrameTable> table_;
  std::uint32_t next_ = 0;  // the index of the next frame
  ImageSurface decoded_;    // the next frame, decoded ahead; empty when it is still to decode
  static constexpr std::uint32_t kNoFrame = 0xFFFFFFFF;
  std::uint32_t decodedIndex_ = kNoFrame;    // the frame of this pack decoded_ holds (or held last)
  std::optional<std::uint32_t> shownIndex_;  // the frame put into the picture last
  bool playedToEnd_ = false;                 // a once playback came to its end
  std::uint32_t due_ = 0;  // effectClock time, less the time held, after which the next is due
  std::uint32_t paused_ = 0;
  std::uint32_t last_ = 0;
  bool held_ = false;
  std::int32_t passes_ = 0;  // of the current pack
};

class PatternAnimation final : public AnimationThread {
 public:
  using AnimationThread::AnimationThread;

  void Run() {
    CountedWorker counted(m_.workers, AlreadyCounted{});
    if (!AwaitGo(false)) return;
    for (;;) {
      seenChanges_ = m_.animation.changeCount.load();
      m_.animation.cycles.fetch_add(1);
      NextLook next;
      {
        CountedLockHold hold(m_.drawLock);
        if (!StillPlaying()) return;
        next = Cycle();
      }
      Sleep(next);
    }
  }

 private:
  void OnGo(std::uint32_t nowMs) override { t0_ = nowMs; }

  bool StillPlaying() {
    if (Stopping(m_) || !FollowPicture(false) || !Current()) return false;
    const PatternAnimationState& p = State().pattern;
    return p.patMode != 0 && p.patCount > 0;
  }

  static std::uint16_t Count(const PatternAnimationState& p) {
    return std::min<std::uint16_t>(p.patCount, kMaxPatterns);
  }

  // Clock milliseconds until pattern `cur` has stayed its time.
  NextLook UntilDue(const PatternAnimationState& p, std::uint32_t now) const {
    const std::uint64_t need = std::uint64_t{p.patEntries[p.patCurrent].durationMs} + 1;
    const std::uint64_t stayed = now - t0_;
    if (stayed >= need) return {NextLook::Now};
    return {NextLook::AtClock,
            static_cast<std::uint32_t>(std::min<std::uint64_t>(need - stayed, kLongestFrameMs))};
  }

  NextLook Cycle() {
    const std::uint32_t now = EffectClockMs(m_);
    const DisplayObject& o = Object();
    ObjState& s = State();
    PatternAnimationState& p = s.pattern;
    if (p.patCurrent >= Count(p)) p.patCurrent = 0;
    if ((!o.visibleNow && !o.visibleRequested && !o.visibleBefore) ||
        m_.frame.screenEffectRunning.load() != 0) {
      // The shown pattern's time starts again once the object is seen.
      t0_ = now;
      held_ = true;
      return {NextLook::OnChange};
    }
    // Woken by the change that ended the hold: its time starts from here.
    if (held_) t0_ = now;
    held_ = false;
    if (!(p.patEntries[p.patCurrent].durationMs < now - t0_)) return UntilDue(p, now);
    if (!WorkerMayWrite(m_)) return {NextLook::Poll};
    if (!Advance(s, now)) return {NextLook::OnChange};
    ShowPattern(s);
    return UntilDue(p, now);
  }

  // Moves past every pattern whose time is over; patterns shown only before the first wrap are
  // passed by after it. False when a once playback has ended: its last pattern stays, shown now
  // if the time of the ones before it ran out while the thread could not show them.
  bool Advance(ObjState& s, std::uint32_t now) {
    PatternAnimationState& p = s.pattern;
    std::uint16_t cur = p.patCurrent;
    for (int i = 0; i <= Count(p); ++i) {
      const std::uint32_t d = p.patEntries[cur].durationMs;
      if (d < now - t0_) t0_ += d;
      if (++cur >= Count(p)) {
        if (p.patMode == 1) {
          p.patWrapped = 0;
          p.patMode = 0;
          if (p.patCurrent != Count(p) - 1) {
            p.patCurrent = static_cast<std::uint16_t>(Count(p) - 1);
            ShowPattern(s);
          }
          return false;
        }
        p.patWrapped = 1;
        cur = 0;
      }
      const AniPatEntry& e = p.patEntries[cur];
      if (!((p.patWrapped != 0 && e.firstPassOnly != 0) || e.durationMs < now - t0_)) break;
    }
    p.patCurrent = cur;
    return true;
  }

  // The current pattern's CG buffer becomes the picture, turned when the state is turned.
  void ShowPattern(ObjState& s) {
    InvalidateStatePicture(m_, s);
    // Dropped first, so that the turn of the state stays for the next picture.
    s.ownedSource.reset();
    s.sourceImage = nullptr;
    s.sourceLink = kOwnPicture;
    ClearObjStateImage(s);
    const std::int16_t cgbNo = s.pattern.patEntries[s.pattern.patCurrent].cgbNo;
    if (cgbNo >= 0 && cgbNo < m_.cgbCount) {
      ImageSurface& picture = m_.cgbArray[cgbNo].image;
      if (s.spinAngle != 0 && IsLoaded(picture)) {
        s.sourceImage = &picture;
        s.sourceLink = cgbNo;
        auto turned = std::make_unique<ImageSurface>();
        if (RotateSurface(picture, *turned, static_cast<int>(s.spinAngle))) {
          SetOwnedImage(s, std::move(turned));
        }
        s.imageLink = kOwnChangedPicture;
      } else {
        BorrowImage(s, picture, cgbNo);
      }
    }
    Object().dirty = 1;
    // One write: the frame is requested and no longer left to the tick.
    std::uint32_t flags = m_.frameFlags.load();
    while (!m_.frameFlags.compare_exchange_weak(
        flags, (flags | flag::kDrawPending | flag::kFrameRequested) & ~flag::kWorkerDirty)) {
    }
    WakePaintThread(m_);  // the paint thread sleeps until a frame is requested
  }

  std::uint32_t t0_ = 0;  // when the shown pattern's time began
  bool held_ = false;     // invisible, or a full-screen transition ran, at the last look
};

// Counts the thread in, takes the state's animation generation and starts it; drawLock held.
template <class Thread, class... Extra>
bool StartAnimation(DisplayManager& m, int n, Extra&&... extra) {
  CountedLockHold hold(m.drawLock);
  if (n < 0 || n >= m.objCount) return false;
  DisplayObject& o = m.objArray[n];
  const bool onBack = HoldsPicture(o.back);
  ObjState& s = onBack ? o.back : o.front;
  const std::uint8_t gen = ++s.tween.animationGen;
  m.workers.liveWorkerCount.fetch_add(1);
  m.frame.armedWorkerCount.fetch_add(1);
  auto thread = std::make_shared<Thread>(m, n, onBack, gen, std::forward<Extra>(extra)...);
  const bool started = m.effectThreads.Start([thread] { thread->Run(); });
  if (!started) {
    m.frame.armedWorkerCount.fetch_sub(1);
    CountedWorker countedOut(m.workers, AlreadyCounted{});
  }
  NotifyAnimationChange(m);
  return started;
}

}  // namespace

bool StartFrameAnimation(DisplayManager& m, int n, const FramePackLocation& pack) {
  return StartAnimation<FrameAnimation>(m, n, pack);
}

bool StartPatternAnimation(DisplayManager& m, int n) {
  return StartAnimation<PatternAnimation>(m, n);
}

void NotifyAnimationChange(DisplayManager& m) {
  m.animation.changeCount.fetch_add(1);
  m.effectThreads.Notify();
}

}  // namespace ruvo
