// The frame cycle. Commands only edit back states and mark the picture pending; the commit makes
// the pending changes visible and requests a frame; the paint thread composes requested frames into
// the frame surface and presents them; the frame tick turns changes made by workers into requests.
#pragma once

#include <cstdint>

#include "graphics/display_manager.h"

namespace ruvo {

// `Disp`: commits visibility and the pending full-screen transition (`pendingDispKind`, cleared),
// releases the armed workers and requests a frame. Takes drawLock itself.
void CommitDisplay(DisplayManager& m, std::uint8_t& pendingDispKind);
// The same commit without a frame request, for text and choices: the next requested frame is
// composed at once instead.
void CommitDisplayForText(DisplayManager& m, std::uint8_t& pendingDispKind);
// Returns once the requested frame has been taken by the compositor (not drawn or shown), or the
// workers are stopping. Sleeps until then.
void WaitFrameTaken(DisplayManager& m);

// Composes and presents at most one frame; returns at once when none is due. True when a frame
// was composed. The paint thread is the only caller (and the scene set-up once).
bool ComposeFrame(DisplayManager& m);

// The frame tick's turn, under drawLock: when workers changed something and no script change is
// pending and no frame requested, requests a frame for them. True when it did.
bool RequestFrameForWorkers(DisplayManager& m);

// The workers of the frame cycle, started by the entry function. Each sleeps until it has
// something to do: the paint thread until a frame may be due, the frame tick while no worker has
// changed anything.
void PaintThread(DisplayManager& m);
void FrameTickThread(DisplayManager& m);

// How long a frame waits for armed workers to take goFlag before it is composed anyway.
constexpr std::uint32_t kArmedWorkerWaitMs = 100;

// The statistics of one composed frame of `lastFrameMs`: each window adds it; a window past 199
// frames starts again, one past 100 moves `averageFrameMs` halfway to its mean.
void CountFrameSample(FrameStatistics& statistics, std::uint32_t lastFrameMs,
                      std::atomic<std::uint32_t>& averageFrameMs);

// A committed picture waits for the paint thread.
inline bool IsDrawPending(const DisplayManager& m) {
  return TestFrameFlags(m, frame_flag::kDrawPending);
}

}  // namespace ruvo
