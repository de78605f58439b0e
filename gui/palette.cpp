/*
 * Loads per-user colour overrides from a JSON style file. loadStyleJson looks for the file under
 * $XDG_CONFIG_HOME, or else under $HOME/.config. It returns a null value when the file is missing,
 * cannot be opened or cannot be parsed, and logs the reason to stderr. readColor accepts seven- or
 * nine-character colour texts and writes a colour only when every channel parses. Palette::load
 * applies readColor to each of its colours, so an absent or malformed key leaves that colour as it
 * was.
 */
#include "gui/palette.hpp"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

nlohmann::json loadStyleJson()
{
    nlohmann::json data;

    fs::path configDir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) {
        configDir = xdg;
    } else if (const char* home = std::getenv("HOME")) {
        configDir = fs::path(home) / ".config";
    } else {
        std::cerr << "$XDG_CONFIG_HOME and $HOME is empty.\n";
    }
    const fs::path stylePath = configDir / "PelmorPlugins/style/style.json";

    // The throwing form would let a link loop or an unsearchable folder end the editor.
    std::error_code error;
    if (!fs::is_regular_file(stylePath, error)) {
        std::cerr << stylePath << " is not regular file or doesn't exist.\n";
        return data;
    }

    std::ifstream stream(stylePath);
    if (!stream.is_open()) {
        std::cerr << "Failed to open " << stylePath << "\n";
        return data;
    }

    // The stream reader stops after the first value; text after it is not read.
    try {
        nlohmann::json parsed;
        stream >> parsed;
        // data is assigned only after a complete parse, so a failed parse still returns null and
        // the caller keeps its colours.
        data = std::move(parsed);
    } catch (const std::exception& e) {
        std::cerr << "Brimlark: the style file " << stylePath << " cannot be parsed, so the default colours stay: "
                  << e.what() << "\n";
    }
    return data;
}

bool hexToUInt8(const std::string& text, uint8_t& channel)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol skips leading whitespace, accepts a sign and stops at the first non-hex character. So
    // "7z" gives 7, while "zz" reads no digit and returns false.
    const long number = std::strtol(begin, &end, 16);
    if (end == begin)
        return false;
    // Two hex digits cannot exceed 255, but a sign can make the number negative: "-f" gives -15,
    // which is clamped to 0.
    channel = static_cast<uint8_t>(number < 0 ? 0 : number > 255 ? 255 : number);
    return true;
}

void readColor(const nlohmann::json& json, const std::string& key, VSTGUI::CColor& color)
{
    if (!json.is_object())
        return;
    const auto member = json.find(key);
    if (member == json.end() || !member->is_string())
        return;
    const auto& text = member->get_ref<const std::string&>();

    uint8_t alpha = 255;
    // Nine characters carry alpha in the last pair, and seven mean opaque. Any other length leaves
    // the colour unchanged. The first character is never checked. For example, "#102030" gives red
    // 16, green 32, blue 48.
    if (text.size() == 9) {
        if (!hexToUInt8(text.substr(7, 2), alpha))
            return;
    } else if (text.size() != 7) {
        return;
    }
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    if (!hexToUInt8(text.substr(5, 2), blue) || !hexToUInt8(text.substr(3, 2), green) ||
        !hexToUInt8(text.substr(1, 2), red))
        return;
    // Written only after all channels parse, so a partly valid text changes nothing.
    color = VSTGUI::CColor(red, green, blue, alpha);
}

void Palette::load()
{
    try {
        const nlohmann::json data = loadStyleJson();
        // Null means no readable file, so the colours held now stay.
        if (data.is_null())
            return;
        readColor(data, "foreground", foreground);
        readColor(data, "foregroundButtonOn", foregroundButtonOn);
        readColor(data, "background", background);
        readColor(data, "boxBackground", boxBackground);
        readColor(data, "border", border);
        readColor(data, "unfocused", unfocused);
        readColor(data, "highlightMain", highlightMain);
        readColor(data, "highlightAccent", highlightAccent);
        readColor(data, "highlightButton", highlightButton);
        readColor(data, "highlightWarning", highlightWarning);
        readColor(data, "overlay", overlay);
        readColor(data, "overlayHighlight", overlayHighlight);
    } catch (const std::exception& e) {
        // The palette is complete at every step, so whatever was read stays.
        std::cerr << "Brimlark: the style file could not be read (" << e.what() << ")\n";
    }
}
