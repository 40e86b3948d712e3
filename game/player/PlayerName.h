#pragma once
// The player's name: what the name field may store and what the label over
// the player's actor shows.

#include <cstddef>
#include <string>

#include "engine/text/text.h"

namespace vt {

// Longest name, in characters (a letter with its marks is one): long
// enough for a given name and a family name in any of the four languages.
inline constexpr size_t kPlayerNameMaxLength = 16;

// A stored name fit to show: printable text only, at most
// kPlayerNameMaxLength characters. "" when nothing printable is left.
inline std::string ShownPlayerName(const std::string& stored) { return PrintableText(stored, kPlayerNameMaxLength); }

}  // namespace vt
