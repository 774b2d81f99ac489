// How the game ends. Closing the main window does not end it at once: the close becomes a request
// to the script, which decides (its exit script or the built-in question). A confirmed or forced
// exit stops the workers, then the window is destroyed and the message loop ends.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/instance_lock.h"
#include "platform/window.h"
#include "platform/window_beacon.h"

namespace ruvo {

struct Runtime;

// What this instance holds while its window lives.
struct InstanceHandles {
  platform::InstanceLock engineLock;
  platform::InstanceLock directXLock;
  platform::InstanceLock titleLock;
  platform::WindowBeacon beacon;
};

// How this instance started: what it holds while its window lives, and whether the start was
// abandoned or a worker failed to start. The flags are atomic: workers and the user-interface
// thread read them.
struct InstanceState {
  // Start-up was abandoned (a second instance, or the player declined the save deletion).
  std::atomic<bool> quitAtStart{false};
  // Cleared when a worker thread could not be started.
  std::atomic<bool> startupOk{true};
  InstanceHandles instanceHandles;
};

// The close of the main window, on the user-interface thread.
void HandleClose(Runtime& rt, platform::WindowSystem& window);

// Sets stopWorkers and waits until every counted worker has ended, at most 500 ms, serving the
// workers' requests to the user-interface thread meanwhile; after 100 ms the window is retitled.
void StopWorkersAndWait(Runtime& rt, platform::WindowSystem& window);

// Destroys the main window, releases what the instance held and ends the message loop.
void DestroyMainWindowAndQuit(Runtime& rt, platform::WindowSystem& window);

}  // namespace ruvo
