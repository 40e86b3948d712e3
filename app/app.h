#pragma once
// The command line and the run modes of the vantoro executable.

namespace vt::app {

// Parses the command line, runs the chosen mode and returns the exit code.
int Main(int argc, char** argv);

}  // namespace vt::app
