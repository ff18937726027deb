#include "VisibleText.h"

#include <stdint.h>

namespace {

// The length of the well-formed UTF-8 sequence at `at` of a character that XML 1.0 carries and
// that is no control, or 0.
size_t keptSequence(const std::string& text, size_t at) {
    const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    size_t length;
    uint32_t code;
    if (lead >= 0x20 && lead < 0x7f) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    const uint32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    const bool overlong = code < shortest;
    const bool control = code <= 0x9f;
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    const bool notXml = code == 0xfffe || code == 0xffff || code > 0x10ffff;
    return overlong || control || surrogate || notXml ? 0 : length;
}

}  // namespace

std::string visibleText(const std::string& text) {
    std::string visible;
    visible.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '\\') {
            visible += "\\\\";
            ++at;
            continue;
        }
        const size_t kept = keptSequence(text, at);
        if (kept > 0) {
            visible.append(text, at, kept);
            at += kept;
            continue;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        const auto byte = static_cast<uint8_t>(text[at]);
        visible += "\\x";
        visible += kHex[byte >> 4];
        visible += kHex[byte & 0xf];
        ++at;
    }
    return visible;
}
