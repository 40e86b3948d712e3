#pragma once
// The browser build's fonts: the faces the desktop finds through fontconfig,
// packed as files of the site's data file, found here by family name.

#include <string>

namespace vt {

// Where the packed faces are in the browser's file system.
inline constexpr const char* kWebFontDir = "/fonts";

// The packed file of a family and weight; "" when the family is not packed
// (with requireFamily) or nothing is. *lighter is set when bold was wanted
// and only a regular face exists.
std::string WebFontFile(const std::string& family, bool bold, bool requireFamily, bool* lighter);

// The widest packed face, for a character none of the families has.
std::string WebFallbackFontFile(char32_t cp);

}  // namespace vt
