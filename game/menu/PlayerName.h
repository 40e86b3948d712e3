#pragma once
// The player's name as typed and as stored: one length cap and one clean-up
// for the name field, the store and every label that shows it, so a pasted
// essay or a stray control or direction mark never reaches the screen.

#include <string>

namespace vt::player_name {

// Code points kept; about what fits the label over an actor at its font size.
inline constexpr int kMaxLength = 16;

// What the name field may hold while the player types: invalid UTF-8,
// control characters, line breaks and bidirectional embedding / override /
// isolate marks dropped, runs of spaces folded to one, cut to kMaxLength
// code points (a cut never leaves a dangling joiner or virama). A trailing
// space or virama stays, since the next keystroke may complete it.
std::string Clean(const std::string& utf8);

// The name as stored and shown: Clean, with leading and trailing spaces
// trimmed.
std::string Sanitize(const std::string& utf8);

}  // namespace vt::player_name
