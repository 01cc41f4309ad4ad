// The command-line tail: what follows the program's own path on the command
// line that the system gives the program.
#include <gtest/gtest.h>

#include "shell/shell.h"

namespace {

TEST(CommandTailOf, Rows) {
    const struct {
        const wchar_t* commandLine;
        const wchar_t* tail;
    } rows[] = {
        {L"pagloom.exe", L""},
        {L"pagloom.exe   ", L""},  // only spaces behind the name
        {L"pagloom.exe MyScript.TXT", L"MyScript.TXT"},
        {L"pagloom.exe   MyScript.TXT   ", L"MyScript.TXT   "},    // trailing spaces stay
        {L"C:\\Tools\\pagloom.exe a b", L"a b"},                   // one path with a space
        {L"pagloom.exe \"My Script.txt\"", L"\"My Script.txt\""},  // quotes stay
        {L"\"C:\\My Tools\\pagloom.exe\" site.build.txt", L"site.build.txt"},
        {L"\"C:\\My Tools\\pagloom.exe\"    site.build.txt", L"site.build.txt"},
        {L"\"C:\\My Tools\\pagloom.exe\"", L""},
        {L"\"C:\\My Tools\\pagloom.exe\"site.txt", L"site.txt"},  // no space needed
        {L"\"C:\\pagloom.exe\"\tsite.txt", L"\tsite.txt"},        // after a quote only spaces go
        {L"\"C:\\never closed site.txt", L""},
        {L"pagloom.exe\tsite.txt", L"\tsite.txt"},    // a TAB ends the path and stays
        {L"pagloom.exe\t site.txt", L"\t site.txt"},  // and nothing after it is skipped
        {L"pagloom.exe \tsite.txt", L"\tsite.txt"},   // spaces first: skipped up to the TAB
        {L"pag\x1floom.exe x", L"\x1floom.exe x"},    // any control character
        {L"p\x00e4gloom.exe x", L"x"},                // letters beyond ASCII belong to the path
        {L"", L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "command line: " << row.commandLine);
        EXPECT_EQ(CommandTailOf(row.commandLine), std::wstring(row.tail));
    }
}

}  // namespace
