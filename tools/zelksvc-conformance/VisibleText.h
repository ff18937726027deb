// A detail as the checker prints and reports it. A detail may quote what the service sent (its
// interface descriptor), and a hostile service may send anything: control bytes, which would
// break the line and a terminal's state, or bytes that XML 1.0 cannot carry, which would make
// the JUnit report unreadable.

#ifndef ZELK_TOOLS_CONFORMANCE_VISIBLE_TEXT_H
#define ZELK_TOOLS_CONFORMANCE_VISIBLE_TEXT_H

#include <string>

// `text` with every byte outside printable characters written as \xNN (two hex digits) and the
// backslash as \\. Kept: printable ASCII and well-formed UTF-8 of the characters XML 1.0
// carries, apart from the C1 controls. Escaped: the C0 controls (tab, LF and CR too: a detail
// stays one line), DEL, the C1 controls, and every byte of a malformed or overlong sequence, a
// surrogate, U+FFFE and U+FFFF.
std::string visibleText(const std::string& text);

#endif  // ZELK_TOOLS_CONFORMANCE_VISIBLE_TEXT_H
