// common/device_names.h -- the names that Windows keeps for a device in
// every folder, which no file of a project may have: the builder refuses
// them for the files it writes and reads, the preview's server for the
// files it serves.
#pragma once

#include "common/text.h"

// True for a name that Windows keeps for a device in every folder: the
// console, the null device, a serial or printer port. The name before its
// first "." or ":", without trailing spaces and in any letter case, counts
// ("con.html" and "COM1 .txt" are devices too); the ports are numbered 0 to
// 9 and with the superscripts 1, 2 and 3 (one byte in code page 1252, two in
// UTF-8).
inline bool NamesADevice(TextView component) {
    TextView base = component.substr(0, component.find_first_of(".:"));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    Text upper(base);
    for (char& c : upper)
        c = AsciiUpper(c);
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
        upper == "CONOUT$") {
        return true;
    }
    if (upper.size() < 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0)) {
        return false;
    }
    const TextView number = TextView(upper).substr(3);
    if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') return true;
    const TextView superscripts[] = {"\xB9", "\xB2", "\xB3", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
    for (TextView superscript : superscripts) {
        if (number == superscript) return true;
    }
    return false;
}
