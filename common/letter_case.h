// common/letter_case.h -- letter case of UTF-8 names as the Windows file
// system ignores it: every character that has a simple upper-case form is
// folded to it, so that both builds match the same names.
#pragma once

#include <string>

#include "common/text.h"

// The simple upper-case form of a character, or the character itself.
char32_t UpperCaseOf(char32_t c);
// The characters of a UTF-8 text, each upper-cased; a byte that begins no
// valid sequence stays a character of its own, equal only to that byte.
void UpperCasedCharacters(TextView utf8, std::u32string& characters);
