// builder/encoding_checks.cpp -- the warnings of bytes that are not UTF-8
// where the header template declares UTF-8: in the script's lines (each
// line with its byte and the word before it) and in a template or an
// included body (the first such byte and its line).
#include <algorithm>

#include "builder/build_state.h"

namespace {

// True when the text holds charset=utf-8 (or utf8), in any letter case and
// with or without quotes and spaces, as <meta charset> and <meta
// http-equiv> write it.
bool DeclaresUtf8(TextView text) {
    for (size_t at = 0; at + 7 <= text.size(); ++at) {
        if (AsciiUpper(text[at]) != 'C' || !EqualIgnoringAsciiCase(text.substr(at, 7), "charset"))
            continue;
        size_t value = text.find_first_not_of(" \t\r\n=\"'", at + 7);
        if (value == TextView::npos) return false;
        const TextView rest = text.substr(value);
        if (EqualIgnoringAsciiCase(rest.substr(0, 5), "utf-8") ||
            EqualIgnoringAsciiCase(rest.substr(0, 4), "utf8")) {
            return true;
        }
    }
    return false;
}

Text ByteInHex(char c) {
    const char* const digits = "0123456789ABCDEF";
    const auto b = static_cast<unsigned char>(c);
    return {digits[b >> 4], digits[b & 15]};
}

// The word before the byte at `at` of a line, up to 20 bytes of it, for
// the reader to find the byte by.
Text ByteAndWordBefore(TextView line, size_t at) {
    size_t start = line.find_last_of(" \t", at == 0 ? 0 : at - 1);
    start = (start == TextView::npos || at == 0) ? 0 : start + 1;
    if (at == 0 || start == at) return "byte " + ByteInHex(line[at]) + " first";
    if (at - start > 20) start = at - 20;
    while (start < at && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80)
        ++start;
    return "byte " + ByteInHex(line[at]) + " after \"" + Text(line.substr(start, at - start)) +
           "\"";
}

}  // namespace

void NoteDeclaredCharset(BuildState& state, TextView header) {
    SiteChecks& checks = state.Checks;
    checks.ExpectUtf8 = DeclaresUtf8(header);
    checks.ScriptNotUtf8 =
        checks.ExpectUtf8 && FirstNonUtf8Byte(state.ScriptText) != TextView::npos;
}

void NoteFileEncoding(BuildState& state, const Text& name, TextView bytes) {
    if (!state.Checks.ExpectUtf8) return;
    const size_t at = FirstNonUtf8Byte(bytes);
    if (at == TextView::npos) return;
    const auto line =
        std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
    AddWarningLine(state, name + " is not UTF-8 (byte " + ByteInHex(bytes[at]) + " on line " +
                              NumberText(line) + "): save it as UTF-8");
}

void NoteLinesEncoding(BuildState& state, size_t from, size_t to) {
    if (!state.Checks.ScriptNotUtf8) return;
    for (size_t index = from; index < to; ++index) {
        const TextView line = LineAt(state, index);
        const size_t at = FirstNonUtf8Byte(line);
        if (at == TextView::npos) continue;
        AddWarningLine(state, LineLabel(index) + "not UTF-8 (" + ByteAndWordBefore(line, at) +
                                  "): save the script as UTF-8");
    }
}
