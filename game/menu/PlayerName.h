#pragma once
// The player's name as typed and as stored: one length cap and one clean-up
// for the name field, the store and every label that shows it, so a pasted
// essay, a stray control character or an unclosed direction override never
// reaches the screen.

#include <string>

namespace vt::player_name {

// Code points kept; about what fits the label over an actor at its font size.
inline constexpr int kMaxLength = 16;

// What the name field may hold while the player types: invalid UTF-8,
// control characters and line breaks dropped (direction marks kept, so a
// name mixing scripts reads as its owner wrote it), runs of spaces folded to one, cut to kMaxLength
// code points (a cut never leaves a dangling joiner or virama). A trailing
// space or virama stays, since the next keystroke may complete it.
std::string Clean(const std::string& utf8);

// The name as stored and shown: Clean, with leading and trailing spaces
// trimmed, every embedding, override or isolate it opens closed again (so
// nothing laid out after it is turned around), and "" when only marks are left.
std::string Sanitize(const std::string& utf8);

}  // namespace vt::player_name
