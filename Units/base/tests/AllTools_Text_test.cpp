/*
 * Checks key and value parsing, list and file name texts, number formatting, text comparison and
 * progress reports. Some of these work through state outside their arguments: GetValueForKey
 * leaves its success in KeyFound, number formatting must ignore the process locale, and the
 * progress callback and text belong to the calling thread. Tests that change the locale, the disk
 * or the callback put things back at their end. Case tables hold the edge cases, and their texts
 * are turned into UTF-8 for the failure messages.
 */
#include "Units/base/AllTools_Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Units/base/AllTools_Progress.h"
#include "platform/win/CodePage.h"

TEST(TextTools, KeysAndValues)
{
    // Keys match in any case. KeyFound tells a missing key from an empty value, so it has to be
    // read before the next call.
    EXPECT_EQ(GetValueForKey(u"VOLUME=80", u"volume"), u"80");
    EXPECT_TRUE(KeyFound);
    struct Miss { const char16_t* Line; const char16_t* Key; };
    // A leading apostrophe disables the line. The key must match in full: neither VOL nor VOLUMEX
    // answers to VOLUME.
    for (const Miss& M : {Miss{u"'VOLUME=80", u"volume"}, Miss{u"", u""}, Miss{u"VOLUME", u"VOLUME"},
                          Miss{u"VOL=80", u"VOLUME"}, Miss{u"VOLUMEX=1", u"VOLUME"}}) {
        EXPECT_EQ(GetValueForKey(M.Line, M.Key), u"") << Utf16ToUtf8(M.Line);
        EXPECT_FALSE(KeyFound);
    }
    EXPECT_EQ(GetValueForKey(u"A= b = c ", u"a"), u" b = c "); // nothing trimmed
    // An empty key is found when the line starts with the equals sign.
    EXPECT_EQ(GetValueForKey(u"=x", u""), u"x");

    struct Split { const char16_t* Line; const char16_t* Key; const char16_t* Value; };
    // A line with nothing after the equals sign counts as no pair, so even its key comes back
    // empty, while a missing key still gives the value.
    for (const Split& S : {Split{u"A=", u"", u""}, Split{u"A=B", u"A", u"B"}, Split{u"A=B=", u"A", u"B="},
                           Split{u"'A=B", u"", u""}, Split{u"AB", u"", u""}, Split{u"=B", u"", u"B"}}) {
        // The old texts prove that both outputs are overwritten, also when there is nothing to
        // split.
        std::u16string K = u"old", V = u"old";
        SplitKeyValue(S.Line, K, V);
        EXPECT_EQ(K, S.Key) << Utf16ToUtf8(S.Line);
        EXPECT_EQ(V, S.Value) << Utf16ToUtf8(S.Line);
    }
}

TEST(TextTools, ListTexts)
{
    std::u16string S = u"a,b,c";
    // The item and its comma are removed from S, so repeated calls walk through the list. The last
    // item leaves S empty.
    EXPECT_EQ(CutFirstItem(S), u"a");
    EXPECT_EQ(S, u"b,c");
    S = u"last";
    EXPECT_EQ(CutFirstItem(S), u"last");
    EXPECT_EQ(S, u"");
    S = u",x";
    EXPECT_EQ(CutFirstItem(S), u"");
    EXPECT_EQ(S, u"x");

    const std::vector<std::u16string> Items = {u"a", u"B", u"b"};
    // The search minds case: B at index 1 is passed over.
    EXPECT_EQ(IndexOfStrInArray(u"b", Items), 2);
    EXPECT_EQ(IndexOfStrInArray(u"c", Items), -1);

    // The cut is at the first number sign that follows a space; without the space the name stays
    // whole.
    EXPECT_EQ(RemoveHashSuffix(u"Sampler #2 #3"), u"Sampler");
    EXPECT_EQ(RemoveHashSuffix(u"Kick#2"), u"Kick#2");
    EXPECT_EQ(ConcatWithDash("Artist", "Title"), "Artist - Title");
    // A blank part counts as empty, so no dash is added.
    EXPECT_EQ(ConcatWithDash(" ", "Title"), "Title");
    EXPECT_EQ(ConcatWithDash("", "Title"), "Title");

    S = u"a\"b\"c\"d";
    ReplaceCharAlternating(S, u'«', u'»', u'"');
    EXPECT_EQ(S, u"a«b»c«d");

    const char Raw[] = {'a', 'b', 0, 'c'};
    // The text ends at the first zero byte or at the given length, whichever comes first.
    EXPECT_EQ(BufferToAnsiStr(Raw, 4), "ab");
    EXPECT_EQ(BufferToAnsiStr(Raw, 1), "a");
    char Dest[8];
    std::memset(Dest, '#', sizeof Dest);
    // The last argument is the highest index written, not a count: 5 fills six bytes, and 2 below
    // writes three.
    MoveStrPadded("abc", Dest, 5);
    EXPECT_EQ(std::string(Dest, 8), "abc   ##");
    MoveStrPadded("abcdefgh", Dest, 2);
    EXPECT_EQ(std::string(Dest, 8), "abc   ##");
}

TEST(TextTools, FileNames)
{
    struct Case { const char16_t* Path; const char16_t* NoExt; const char16_t* Lower; };
    // Both kinds of slash separate folders, and only the last extension is removed. A path ending
    // in a slash has no file name.
    for (const Case& C : {Case{u"C:\\Samples\\Kick.WAV", u"Kick", u"kick.wav"},
                          Case{u"/home/a.b/Loop.take2.Ogg", u"Loop.take2", u"loop.take2.ogg"},
                          Case{u"NoExt", u"NoExt", u"noext"},
                          Case{u"dir/", u"", u""}}) {
        EXPECT_EQ(ExtractFileNameNoExt(C.Path), C.NoExt) << Utf16ToUtf8(C.Path);
        EXPECT_EQ(ExtractFileNameLower(C.Path), C.Lower) << Utf16ToUtf8(C.Path);
    }

    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path Root = std::filesystem::temp_directory_path() / ("vn_text_" + std::to_string(getpid()));
    const std::u16string Deep = Utf8ToUtf16(Root.string()) + u"\\one\\two";
    EXPECT_FALSE(DirExists(Deep));
    EXPECT_TRUE(ForceDirs(Deep));
    EXPECT_TRUE(DirExists(Deep));
    // Asking with the native path shows that real nested folders were made, not one folder with
    // backslashes in its name.
    EXPECT_TRUE(DirExists(Utf8ToUtf16((Root / "one").string())));
    {
        // The temporary stream closes at the end of this statement, so the line is written before
        // the file is read.
        std::ofstream(Root / "one" / "file.txt") << "line\n";
    }
    std::ifstream F;
    EXPECT_TRUE(OpenTextFile(F, Utf8ToUtf16((Root / "one" / "file.txt").string())));
    std::string Line;
    std::getline(F, Line);
    EXPECT_EQ(Line, "line");
    // F is still open from the successful call; a failed one must leave it closed.
    EXPECT_FALSE(OpenTextFile(F, Utf8ToUtf16((Root / "missing.txt").string())));
    EXPECT_FALSE(F.is_open());
    EXPECT_FALSE(DirExists(Utf8ToUtf16((Root / "one" / "file.txt").string())));
    // A folder cannot be made below a plain file, and the failure comes back as false.
    EXPECT_FALSE(ForceDirs(Utf8ToUtf16((Root / "one" / "file.txt" / "sub").string())));
    std::filesystem::remove_all(Root);
}

TEST(TextTools, CommandLine)
{
    // The test binary runs with --gtest_brief=1 under CTest; without it there is nothing to find.
    EXPECT_FALSE(HasCommandLineParam(u"--no-such-switch"));
    EXPECT_FALSE(HasCommandLineParam(u""));
}

TEST(NumberText, IntegersPadded)
{
    struct Case { int64_t Value; int32_t Width; char16_t Fill; const char16_t* Padded; const char16_t* Fixed; };
    // IntToStrPadded counts digits only, so the sign comes on top of the width. IntToStrFixedWidth
    // returns exactly Width characters, sign included, and drops from the left what does not fit:
    // -12345 becomes 345. INT64_MIN is there because its positive counterpart does not fit in
    // int64_t.
    const Case Cases[] = {
        {-5, 3, u'0', u"-005", u"-05"},
        {5, 3, u'0', u"005", u"005"},
        {12345, 3, u'0', u"12345", u"345"},
        {-12345, 3, u' ', u"-12345", u"345"},
        {7, 0, u'0', u"7", u""},
        {42, 4, u' ', u"  42", u"  42"},
        {INT64_MIN, 1, u'0', u"-9223372036854775808", u"8"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(IntToStrPadded(C.Value, C.Width, C.Fill), C.Padded) << C.Value;
        EXPECT_EQ(IntToStrFixedWidth(C.Value, C.Width, C.Fill), C.Fixed) << C.Value;
    }
}

TEST(NumberText, FloatsAndTimes)
{
    struct Case { double X; int32_t Decimals; const char16_t* Text; };
    // Decimals of 0 means no rounding, so 2.5 stays and 0.1 + 0.2 shows the digits needed to tell
    // it from 0.3. Trailing zeros are dropped. The exponent form starts at 1E18 and, for small
    // values, below 0.0001.
    const Case Cases[] = {
        {0.1, 0, u"0.1"},
        {1.23456, 2, u"1.23"},
        {-1.23556, 2, u"-1.24"},
        {2.5, 0, u"2.5"},
        {0.125, 2, u"0.12"}, // ties to even
        {100, 3, u"100"},
        {1e17, 0, u"100000000000000000"},
        {1e18, 0, u"1E18"},
        {0.0001, 0, u"0.0001"},
        {0.00001, 0, u"1E-5"},
        {-1.5e-7, 0, u"-1.5E-7"},
        {0.1 + 0.2, 0, u"0.30000000000000004"},
        {0.1 + 0.2, 5, u"0.3"},
        {0, 2, u"0"},
        {1e300, 2, u"1E300"},
    };
    // Numbers must not follow the locale's separators.
    const char* Old = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the returned text.
    const std::string Saved = Old ? Old : "C";
    // If this locale is not installed, the call changes nothing and the cases run under the old
    // one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const Case& C : Cases)
        EXPECT_EQ(FloatToStrRounded(C.X, C.Decimals), C.Text) << C.X << " " << C.Decimals;
    std::setlocale(LC_NUMERIC, Saved.c_str());

    struct Time { double Seconds; const char16_t* Text; };
    // Milliseconds are truncated, so 59.9999 does not become a full minute. Minutes appear only
    // when there are some, and hours are not split off: 3600 gives 60 minutes.
    for (const Time& T : {Time{75.5, u"1:15:500"}, Time{3.04, u"3:040"}, Time{0, u"0:000"}, Time{59.9999, u"59:999"},
                          Time{-61.002, u"-1:01:002"}, Time{3600, u"60:00:000"}})
        EXPECT_EQ(SecondsToTimeStr(T.Seconds), T.Text) << T.Seconds;
}

TEST(NumberText, VersionsAndNotes)
{
    struct Version { const char16_t* Text; int32_t Value; };
    // Three parts count, as 20 x 1000000 + 8 x 1000 + 3 = 20008003. A fourth is ignored, and a
    // missing or unreadable part is 0.
    for (const Version& V : {Version{u"20.8.3.2304", 20008003}, Version{u"1.2", 1002000}, Version{u"", 0},
                             Version{u"x.5.y", 5000}, Version{u"3", 3000000}})
        EXPECT_EQ(VersionStrToInt(V.Text), V.Value) << Utf16ToUtf8(V.Text);

    struct Note { const char16_t* Text; int32_t Value; };
    // A name gives octave x 12 + semitone: A#3 is 36 + 10 = 46. Without a readable octave it is 0,
    // and a plain number is taken as it is. A#10 would be 130 and is limited to 127. Since -1 and
    // -2 are also results, a caller cannot take a negative value alone as failure.
    const Note Notes[] = {
        {u"C5", 60}, {u"A#3", 46}, {u"c0", 0}, {u"A#10", 127}, {u"B10", -1}, {u"free", -2}, {u"Lock", -1},
        {u"", -1}, {u"7", 7}, {u"-3", -3}, {u"C", 0}, {u"d#", 3}, {u"Cx", 0}, {u"H2", -1}, {u"G#9", 116},
    };
    for (const Note& N : Notes)
        EXPECT_EQ(ParseNoteValue(N.Text), N.Value) << Utf16ToUtf8(N.Text);
}

TEST(TextCompare, NaturalOrder)
{
    struct Case { const char16_t* A; const char16_t* B; int Sign; };
    // Runs of digits compare by value, so 2 comes before 10; at equal value the one with more
    // leading zeros comes first. Where one text is the start of the other, the longer comes first,
    // unlike plain string order.
    const Case Cases[] = {
        {u"file2", u"file10", -1}, {u"file02", u"file2", -1}, {u"abc", u"abc1", 1}, {u"abc", u"abc", 0},
        {u"File", u"file", 0}, {u"1abc", u"abc", -1}, {u"a10b2", u"a10b10", -1}, {u"", u"", 0}, {u"", u"a", 1},
        {u"x007", u"x7", -1}, {u"x9", u"x007", 1}, {u"Kick 2", u"kick 1", 1},
    };
    for (const Case& C : Cases) {
        const int32_t R = NaturalCompareText(C.A, C.B);
        // Only the sign is compared, as the size of the result carries no promise.
        EXPECT_EQ((R > 0) - (R < 0), C.Sign) << Utf16ToUtf8(C.A) << " vs " << Utf16ToUtf8(C.B);
    }
}

TEST(TextCompare, MatchingCharacters)
{
    struct Case { const char16_t* A; const char16_t* B; int32_t Count; };
    // The counts fit taking the longest common run and repeating on both sides of it: LVAN (4),
    // then PEN (3) on the left and A (1) on the right make 8.
    for (const Case& C : {Case{u"abcd", u"abxd", 3}, Case{u"", u"", 0}, Case{u"abc", u"", 0}, Case{u"abc", u"xyz", 0},
                          Case{u"PENNSYLVANIA", u"PENCILVANEYA", 8}, Case{u"WIKIMEDIA", u"WIKIMANIA", 7},
                          Case{u"aaa", u"aaa", 3}, Case{u"ab", u"ba", 1}})
        EXPECT_EQ(GetMatchingCharCount(C.A, C.B), C.Count) << Utf16ToUtf8(C.A) << " vs " << Utf16ToUtf8(C.B);
}

TEST(Progress, ReportsGoToTheThreadsOwnCallback)
{
    std::vector<int64_t> Seen;
    int Owner = 0;
    // The callback holds references to locals of this test, so it has to be cleared before they
    // go.
    ThreadProgressCallback = [&](void* Obj, int64_t Pos, int64_t Total) {
        EXPECT_EQ(Obj, &Owner);
        Seen.push_back(Pos);
        Seen.push_back(Total);
    };
    ReportThreadProgress(&Owner, 5, 10);
    ReportThreadProgressText(&Owner, "Resampling...", 6, 10);
    EXPECT_EQ(ThreadProgressText, "Resampling...");
    std::thread([] {
        // Another thread has no callback: nothing happens, and its text stays its own.
        ReportThreadProgressText(nullptr, "elsewhere", 1, 1);
        EXPECT_EQ(ThreadProgressText, "");
    }).join();
    // The other thread's report of 1 and 1 must not appear here.
    EXPECT_EQ(Seen, (std::vector<int64_t>{5, 10, 6, 10}));
    ThreadProgressCallback = nullptr;
    ThreadProgressText.clear();
}
