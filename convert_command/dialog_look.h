#pragma once
// The conversion dialog's box and colours (colour, then monochrome) and its help line: the
// dialogs of the keys beside it (patch, join) stand in the same box in the same look.

#include <cstdint>

#include "forms/radio_group.h"

namespace vornis::dialog_look {

inline constexpr int BoxX1 = 10, BoxY1 = 5, BoxX2 = 70, BoxY2 = 14;
inline constexpr std::uint8_t BoxBorder = 0x4C, BoxBorderMono = 0x0F;
inline constexpr std::uint8_t BoxTitle = 0x4F, BoxTitleMono = 0x00;
inline constexpr std::uint8_t BoxBody = 0x4E, BoxBodyMono = 0x0F;
inline constexpr std::uint8_t HelpColour = 0x4F, HelpMono = 0x0F;
inline constexpr const char* HelpLine = "Press TAB to switch fields, or ESC to quit";
inline constexpr RadioColours DialogRadioColours{
    .Title = 0x4F, .Normal = 0x4E, .Focused = 0x1F, .HotKey = 0x4F, .FocusedHotKey = 0x1E};

}  // namespace vornis::dialog_look
