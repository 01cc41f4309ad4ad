// common/platform_text_win32.h -- the conversions between program texts and
// UTF-16 in a code page, shared by the Win32 platform files alone: the
// platform's names (the system code page, or UTF-8 while UseUtf8Names
// holds) and the live preview's paths (always UTF-8).
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <string>

#include "common/text.h"

inline std::wstring WinWideIn(UINT codePage, TextView text) {
    if (text.empty()) return std::wstring();
    const int length = static_cast<int>(text.size());
    const int count = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (count <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), count);
    return wide;
}

inline Text WinTextIn(UINT codePage, const wchar_t* wide, size_t length) {
    if (length == 0) return Text();
    const int wideLength = static_cast<int>(length);
    const int count =
        WideCharToMultiByte(codePage, 0, wide, wideLength, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return Text();
    Text text(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(codePage, 0, wide, wideLength, text.data(), count, nullptr, nullptr);
    return text;
}

#endif  // _WIN32
