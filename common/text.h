// common/text.h -- the text primitives of pagloom.
//
// Every text is a byte string: lengths and positions count bytes, positions
// start at 1, zero bytes are ordinary bytes. Comparisons are exact and
// case-sensitive. UpperCase depends on the code page and lives in platform.h.
#pragma once

#include <string>
#include <string_view>

using Text = std::string;
using TextView = std::string_view;

int Find(int start, TextView text, TextView pattern);
int FindLast(TextView text, TextView pattern);
Text RemoveAll(TextView text, TextView pattern);
// The same into a text of the caller's (not the one searched), whose room
// is kept.
void RemoveAllInto(TextView text, TextView pattern, Text& out);
Text ReplaceAll(TextView text, TextView pattern, TextView replacement);
// The same into the text itself, building in spare (which must be another text).
void ReplaceAllInPlace(Text& text, TextView pattern, TextView replacement, Text& spare);
Text Mid(TextView text, int start, int count);
Text Left(TextView text, int count);
Text Right(TextView text, int count);
Text ParseField(TextView text, TextView delimiter, int n);
Text Trim(TextView text);
TextView TrimView(TextView text);
int CountOccurrences(TextView text, TextView pattern);
Text NumberText(long long n);
// Appends the decimal digits of n (with "-" when negative) to the text.
void AppendNumber(Text& text, long long n);
Text Letter(int n);
// ASCII letters in one case; every other byte as it is.
inline char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
// A control character: codes 0 to 31 and 127 (DEL), which no name that
// leaves the program for a host or a batch line may hold.
inline bool IsControlByte(char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    return b < 32 || b == 127;
}
bool HasControlByte(TextView text);
// True when the texts are the same but for the case of ASCII letters.
bool EqualIgnoringAsciiCase(TextView a, TextView b);
// The value of a hexadecimal digit of either case, or -1.
int HexDigitValue(char c);
// The value of a text of decimal digits alone (0 for none), or -1 for a
// text with another byte or more than 15 digits.
long long DecimalValue(TextView digits);
// A time in seconds since 1970 as W3C and Atom write it, in UTC:
// 2027-01-04T15:42:39Z.
Text UtcTimeText(long long seconds);
// True for a text of one decimal digit or more and nothing else.
bool IsDecimalDigits(TextView text);
Text Repeat(int n, char character);
// The text with each CR a LF: a message's line breaks as a console or a
// page shows them.
Text WithLineFeeds(TextView text);

// A path split at its last separator ("\" or "/"): the folder up to and
// including it, or empty; and the name after it, or the whole path.
TextView FolderOfPath(TextView path);
TextView NameOfPath(TextView path);

// True when the text begins with the pattern (Find from 1 gives 1).
bool BeginsWith(TextView text, TextView pattern);
// True when the text contains the pattern (Find from 1 gives anything but 0).
bool Contains(TextView text, TextView pattern);

// True when the text is well-formed UTF-8 (no overlong form, surrogate or
// code point above U+10FFFF; zero bytes allowed) and holds a byte above 127:
// a text that UTF-8 and a one-byte code page would read differently.
bool IsUtf8WithHighBytes(TextView text);
// Where the first byte stands that is not part of well-formed UTF-8, or npos
// when the whole text is; then also whether it holds a byte above 127.
size_t FirstNonUtf8Byte(TextView text, bool* highBytes = nullptr);
