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

// How the next close ends; set before posting a close. Any value other than 0 and 3 acts as 1.
extern std::atomic<std::uint8_t> exitMode;
constexpr std::uint8_t kExitByPlayer = 0;   // handed to the script
constexpr std::uint8_t kExitByGameEnd = 1;  // the script's GameEnd
constexpr std::uint8_t kExitForced = 3;     // a confirmed forced exit

// Why the game is asked to end: 1 the window was closed, 2 a close for a settings change in tablet
// mode; the script's game-end handling reads and clears it.
extern std::atomic<std::uint8_t> gameEndMode;

// Start-up was abandoned (a second instance, or the player declined the save deletion).
extern std::atomic<bool> quitAtStart;
// Cleared when a worker thread could not be started.
extern std::atomic<bool> startupOk;

// What this instance holds while its window lives.
struct InstanceHandles {
  platform::InstanceLock engineLock;
  platform::InstanceLock directXLock;
  platform::InstanceLock titleLock;
  platform::WindowBeacon beacon;
};
extern InstanceHandles instanceHandles;

// The close of the main window, on the user-interface thread.
void HandleClose(platform::WindowSystem& window);

// Sets stopWorkers and waits until every counted worker has ended, at most 500 ms, serving the
// workers' requests to the user-interface thread meanwhile; after 100 ms the window is retitled.
void StopWorkersAndWait(platform::WindowSystem& window);

// Destroys the main window, releases what the instance held and ends the message loop.
void DestroyMainWindowAndQuit(platform::WindowSystem& window);

}  // namespace ruvo
