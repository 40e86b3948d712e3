#pragma once
// The command line and the run modes of the vantoro executable.
//
// Main parses the command line (app/cli.h), opens the preference store in
// the data dir, builds the engine with the game's content and runs the mode:
//   window      RunWindowed (app/window_mode.h)
//   headless    RunHeadlessScene (app/headless.cpp)
//   simulate    RunSimulate (app/simulate.cpp)
//   screenshot  RunScreenshot (app/window_mode.h)
// Exit codes: 0 success, 1 a run that failed, 2 a usage error.

#include <string>

#include "app/cli.h"

namespace vt {
class Engine;
}

namespace vt::app {

// Parses the command line, runs the chosen mode and returns the exit code.
int Main(int argc, char** argv);

// Sets up an engine for a run: seed, preference store (in dataDir, made if
// missing; an empty dataDir keeps it in memory), stored options (--lang,
// --role), the game's content.
void PrepareEngine(Engine& engine, const Options& options, const std::string& dataDir);

// Adds physics, navigation, audio, vibration and input: the real devices for
// a window, their silent twins when headless.
void AddDeviceModules(Engine& engine, bool headless);

// The advert broker and, for "local", the advert network: the full-screen
// one with a window, the headless twin (whose viewer watches to the reward
// point and closes) otherwise. mode is --ads: "off", "instant" or "local".
void InstallAdverts(Engine& engine, const std::string& mode, bool headless);

// The run modes (each file of app/ holds one).
// Loads options.scene and runs it with the fixed clock for options.seconds
// of game time; prints one summary line. 0, or 2 for an unknown scene.
int RunHeadlessScene(Engine& engine, const Options& options);
// Plays options.simulate matches headless.
int RunSimulate(Engine& engine, const Options& options);
// Writes --lang and --role into the store as the menu's buttons would.
void ApplyStoredOptions(Engine& engine, const Options& options);

}  // namespace vt::app
