#pragma once
// The game's words: one row per text id, its four languages side by side
// (content/texts/text_table.cpp holds the data).

#include <span>

#include "game/menu/TextTable.h"

namespace vt::content {

// Every row of the table, in id order.
std::span<const TextEntry> TextRows();

// Fills the engine's text table (TextTable::Of) with the rows.
void InstallTexts(Engine& engine);

}  // namespace vt::content
