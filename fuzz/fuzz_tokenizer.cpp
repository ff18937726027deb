// tokenizePkgInfo with any text and delimiter. Input: one byte giving the delimiter's length (its
// value modulo 8), the delimiter's bytes, then the text, which ends at its first NUL.
//
// The tokens must cover the text exactly: between two tokens, and before the first and after the
// last, only delimiter characters; each token non-empty, not starting with a delimiter character
// and free of the whole delimiter; and each ends at the end of the text or at the delimiter.

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "IZelksvc.h"

namespace {

bool onlyDelimiterCharacters(const std::string& text, size_t from, size_t to,
                             const std::string& delim) {
    for (size_t i = from; i < to; ++i) {
        if (delim.find(text[i]) == std::string::npos) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t delim_len = std::min<size_t>(data[0] % 8, size - 1);
    const std::string delim(reinterpret_cast<const char*>(data + 1), delim_len);
    const char* rest = reinterpret_cast<const char*>(data + 1 + delim_len);
    // What a C string of the remaining bytes holds.
    const std::string text(std::string(rest, size - 1 - delim_len).c_str());

    // Tokens are appended: what the vector held before stays.
    std::vector<std::string> tokens{"kept"};
    tokenizePkgInfo(text.c_str(), delim, &tokens);
    FUZZ_CHECK(!tokens.empty() && tokens[0] == "kept");
    tokens.erase(tokens.begin());

    if (delim.empty()) {
        FUZZ_CHECK(tokens == (text.empty() ? std::vector<std::string>() : std::vector{text}));
        return 0;
    }
    size_t pos = 0;
    for (const std::string& token : tokens) {
        FUZZ_CHECK(!token.empty());
        FUZZ_CHECK(delim.find(token[0]) == std::string::npos);
        FUZZ_CHECK(token.find(delim) == std::string::npos);
        const size_t at = text.find(token, pos);
        FUZZ_CHECK(at != std::string::npos);
        FUZZ_CHECK(onlyDelimiterCharacters(text, pos, at, delim));
        pos = at + token.size();
        FUZZ_CHECK(pos == text.size() || text.compare(pos, delim.size(), delim) == 0);
    }
    FUZZ_CHECK(onlyDelimiterCharacters(text, pos, text.size(), delim));
    return 0;
}
