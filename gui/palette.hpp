// The editor's twelve colours, and the per-user style file that may override them.
#pragma once

#include "platform/vstgui/geometry.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace Pelmor {

// Chooses a widget's hover colour at compile time.
enum Style : int {
    main = 0,
    warning = 2,
};

} // namespace Pelmor

struct Palette {
    VSTGUI::CColor foreground{0, 0, 0, 255};
    VSTGUI::CColor foregroundButtonOn{0, 0, 0, 255};
    VSTGUI::CColor background{255, 255, 255, 255};
    VSTGUI::CColor boxBackground{255, 255, 255, 255};
    VSTGUI::CColor border{0, 0, 0, 255};
    VSTGUI::CColor unfocused{221, 221, 221, 255};
    VSTGUI::CColor highlightMain{11, 164, 241, 255};
    VSTGUI::CColor highlightAccent{19, 193, 54, 255};
    VSTGUI::CColor highlightButton{252, 192, 79, 255};
    VSTGUI::CColor highlightWarning{252, 128, 128, 255};
    VSTGUI::CColor overlay{0, 0, 0, 136};
    VSTGUI::CColor overlayHighlight{0, 255, 0, 51};

    // Reads the style file over the colours held now; a missing file keeps them.
    void load();

    // The hover colour of a widget style.
    template <Pelmor::Style style>
    const VSTGUI::CColor& highlight() const
    {
        if constexpr (style == Pelmor::Style::warning)
            return highlightWarning;
        else
            return highlightMain;
    }
};

// The parsed style file, or a null value when there is no readable file.
nlohmann::json loadStyleJson();
// Sets color from json[key] when that is a usable colour text.
void readColor(const nlohmann::json& json, const std::string& key, VSTGUI::CColor& color);
// Two hexadecimal characters as a channel; false when no digit can be read.
bool hexToUInt8(const std::string& text, uint8_t& channel);
