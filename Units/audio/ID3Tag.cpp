/*
 * Loads the fixed-width fields of a trailing tag into trimmed strings and writes them back in the
 * same layout. SetFileName triggers the read, which also fixes FTagPos, the place where WriteTag
 * later puts its 128 bytes. The setters change only memory and raise FModified, and without that
 * flag WriteTag does nothing. The genre travels as a one-byte index into ID3Genres, so the order
 * of that table is part of the file format.
 */
#include "Units/audio/ID3Tag.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

const char* const ID3Genres[126] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
    "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
    "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
    "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental",
    "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul",
    "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
    "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream",
    "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk",
    "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes",
    "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical",
    "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion",
    "Bebob", "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock",
    "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus",
    "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music",
    "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club",
    "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet",
    "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall"};

namespace {

// Takes the bytes before the first zero, or all Width of them, then strips blanks and control
// characters from both ends. Fields padded with zeros and fields padded with spaces thus give the
// same text.
std::string Field(const char* P, size_t Width) {
    size_t n = 0;
    while (n < Width && P[n] != 0) ++n;
    size_t b = 0;
    while (b < n && uint8_t(P[b]) <= ' ') ++b;
    while (n > b && uint8_t(P[n - 1]) <= ' ') --n;
    return std::string(P + b, n - b);
}

// A linear search that ignores letter case; -1 means the name is not in the list.
int32_t GenreIndex(const std::string& Name) {
    for (int32_t i = 0; i < 126; ++i)
        if (SameText(ID3Genres[i], Name)) return i;
    return -1;
}

// Cuts text longer than the field and adds no terminator. The rest of a shorter field keeps what
// the caller filled the block with, which is spaces in WriteTag.
void PutField(char* P, const std::string& Text, size_t Width) {
    std::memcpy(P, Text.data(), std::min(Width, Text.size()));
}

} // namespace

void TID3Tag::ReadTag() {
    char Tag[128];
    // The blank block stands in when the file has no tag, so the text fields then come out empty.
    std::memset(Tag, ' ', 128);
    std::memcpy(Tag, "TAG", 3);
    std::ifstream File(Utf16ToUtf8(FFileName), std::ios::binary);
    File.seekg(0, std::ios::end);
    int64_t Size = File ? int64_t(File.tellg()) : 0;
    // Assumes no tag at first: the position is the end of the file, where WriteTag would append
    // one.
    FTagPos = int32_t(std::max<int64_t>(Size, 0));
    char Read[128];
    // The last 128 bytes go into a separate buffer, so a failed read or a missing "TAG" mark
    // leaves the blank block intact.
    if (Size >= 128 && File.seekg(Size - 128) && File.read(Read, 128) &&
        std::memcmp(Read, "TAG", 3) == 0) {
        std::memcpy(Tag, Read, 128);
        FTagPos = int32_t(Size - 128);
    }
    FTitle = Field(Tag + 3, 30);
    FArtist = Field(Tag + 33, 30);
    FAlbum = Field(Tag + 63, 30);
    FYear = Field(Tag + 93, 4);
    FComment = Field(Tag + 97, 30);
    uint8_t Genre = uint8_t(Tag[127]);
    FGenre = Genre < 126 ? ID3Genres[Genre] : "Unknown";
}

void TID3Tag::WriteTag() {
    if (!FModified) return;
    char Tag[128];
    std::memset(Tag, ' ', 128);
    std::memcpy(Tag, "TAG", 3);
    PutField(Tag + 3, FTitle, 30);
    PutField(Tag + 33, FArtist, 30);
    PutField(Tag + 63, FAlbum, 30);
    PutField(Tag + 93, FYear, 4);
    PutField(Tag + 97, FComment, 30);
    int32_t Genre = GenreIndex(FGenre);
    Tag[127] = char(Genre < 0 ? 255 : Genre);
    // Opening for both input and output neither creates a missing file nor truncates an existing
    // one. The write at FTagPos replaces the old tag or extends the file, and a second write lands
    // on the same tag again.
    std::fstream File(Utf16ToUtf8(FFileName), std::ios::binary | std::ios::in | std::ios::out);
    // Leaving early keeps FModified set, so a later call tries again.
    if (!File || !File.seekp(FTagPos) || !File.write(Tag, 128)) return;
    FModified = false;
}

void TID3Tag::SetFileName(const std::u16string& Value) {
    if (Value == FFileName) return;
    FFileName = Value;
    struct stat Info;
    if (stat(Utf16ToUtf8(Value).c_str(), &Info) == 0) ReadTag();
}

// Assigning an equal value does not mark the tag as modified; SetGenre below marks it on each
// call.
#define ID3TAG_SETTER(Name, Member)                                \
    void TID3Tag::Name(const std::string& Value) {                 \
        if (Member == Value) return;                               \
        Member = Value;                                            \
        FModified = true;                                          \
    }
ID3TAG_SETTER(SetTitle, FTitle)
ID3TAG_SETTER(SetArtist, FArtist)
ID3TAG_SETTER(SetAlbum, FAlbum)
ID3TAG_SETTER(SetYear, FYear)
ID3TAG_SETTER(SetComment, FComment)
#undef ID3TAG_SETTER

void TID3Tag::SetGenre(const std::string& Value) {
    // The index only checks the name. FGenre keeps the caller's letter case, and WriteTag looks
    // the index up again, storing 255 for "Unknown", which ReadTag turns back into "Unknown".
    int32_t Index = GenreIndex(Value);
    FGenre = Index < 0 ? std::string("Unknown") : Value;
    FModified = true;
}
