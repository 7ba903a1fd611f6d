/*
 * Parses the frames of a leading tag into text slots, cleans the slots into the fields of TID3v2,
 * and builds a new tag from those fields. ReadFromFile walks the frames, StoreInSlot picks those
 * with a known ID and DecodeFrameText reduces their data to 8-bit text. SaveToFile goes the other
 * way: it loads what follows the old tag, puts the bytes of BuildTag in front and writes both
 * through a temporary file. Reading, saving and CopyMP3Audio all rely on ID3v2TagSize to find
 * where the tag ends.
 */
#include "Units/audio/ID3v2.h"
#include "platform/win/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/win/CodePage.h"

namespace {

// Frame IDs by slot: the 2.3 IDs, then the 2.2 IDs of the same items (2.2 has no URL).
enum TSlotItem { siTitle, siArtist, siAlbum, siTrack, siYear, siGenre, siComment, siURL,
                 siEncoder, siBPM, siItemCount };
// Both tables are indexed by TSlotItem, and so is the list in BuildTag; a new item needs an entry
// at the same place in all three.
const char* const ID3v23IDs[siItemCount] = {"TIT2", "TPE1", "TALB", "TRCK", "TYER",
                                            "TCON", "COMM", "WXXX", "TENC", "TBPM"};
const char* const ID3v22IDs[siItemCount] = {"TT2", "TP1", "TAL", "TRK", "TYE",
                                            "TCO", "COM", nullptr, "TEN", "TBP"};
using TSlots = std::string[2][siItemCount];

// The cast to unsigned keeps characters from 0x80 up, negative where char is signed, from counting
// as blanks.
bool IsBlank(char c) { return uint8_t(c) <= ' '; }

std::string TrimRight(const std::string& S) {
    size_t e = S.size();
    while (e > 0 && S[e - 1] == ' ') --e;
    return S.substr(0, e);
}

// Blanks and control characters off both ends.
std::string TrimAll(const std::string& S) {
    size_t b = 0, e = S.size();
    while (b < e && IsBlank(S[b])) ++b;
    while (e > b && IsBlank(S[e - 1])) --e;
    return S.substr(b, e - b);
}

std::string UpToZero(const uint8_t* P, size_t Size) {
    size_t n = 0;
    while (n < Size && P[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(P), n);
}

// One byte per 16-bit unit: the low byte, in the order the byte-order mark gives.
std::string From16Bit(const uint8_t* P, size_t Size, bool BigEndian) {
    std::string Text;
    // The test on i + 1 leaves out an odd last byte.
    for (size_t i = 0; i + 1 < Size && Text.size() < 511; i += 2) {
        uint8_t c = BigEndian ? P[i + 1] : P[i];
        if (c == 0) break;
        Text += char(c);
    }
    return Text;
}

// Text frames start with an encoding byte, where 1 means 16-bit units. Comment frames follow it
// with a three-byte language and a description ended by a zero, both skipped here. For the data 01
// 'eng' FF FE 00 00 FF FE 41 00 the description ends at offset 6, the text begins at 8 with its
// own byte-order mark, and the result is "A".
std::string DecodeFrameText(const std::string& ID, const uint8_t* P, size_t Size) {
    bool IsComment = ID == "COMM" || ID == "COM";
    bool IsText = ID[0] == 'T' || IsComment || ID == "WXXX";
    if (!IsText) return UpToZero(P, Size);
    if (Size == 0) return {};
    bool Wide = P[0] == 1;
    size_t i = 1;
    if (IsComment) {
        i += 3; // language
        if (Wide) {
            while (i + 1 < Size && (P[i] != 0 || P[i + 1] != 0)) i += 2;
            i += 2;
        } else {
            while (i < Size && P[i] != 0) ++i;
            i += 1;
        }
    }
    // The skipping above may run past the end when the description has no terminator; such a frame
    // gives empty text.
    if (i >= Size) return {};
    bool BigEndian = false;
    // A byte-order mark switches to 16-bit decoding even if the encoding byte did not announce it.
    // Without a mark, 16-bit text is read low byte first.
    if (i + 1 < Size && ((P[i] == 0xFE && P[i + 1] == 0xFF) || (P[i] == 0xFF && P[i + 1] == 0xFE))) {
        BigEndian = P[i] == 0xFE;
        Wide = true;
        i += 2;
    }
    return Wide ? From16Bit(P + i, Size - i, BigEndian) : UpToZero(P + i, Size - i);
}

// Frames with other IDs are ignored, and when an ID occurs more than once the last frame wins.
void StoreInSlot(TSlots& Slots, const std::string& ID, const uint8_t* Data, size_t Size) {
    for (int Column = 0; Column < 2; ++Column) {
        for (int Item = 0; Item < siItemCount; ++Item) {
            const char* SlotID = Column == 0 ? ID3v23IDs[Item] : ID3v22IDs[Item];
            // The null test comes first because the 2.2 table has no entry for the URL.
            if (SlotID && ID == SlotID) Slots[Column][Item] = DecodeFrameText(ID, Data, Size);
        }
    }
}

// Reads the part before a slash, so "7/12" gives 7. Empty text or anything but digits gives 0,
// which BuildTag treats as no track.
uint8_t TrackFromText(const std::string& Text) {
    std::string Number = TrimAll(Text.substr(0, Text.find('/')));
    // Nine digits at most keep Value within 32 bits.
    if (Number.empty() || Number.size() > 9) return 0;
    int32_t Value = 0;
    for (char c : Number) {
        if (c < '0' || c > '9') return 0;
        Value = Value * 10 + (c - '0');
    }
    return uint8_t(Value % 256);
}

// Keeps what follows the last closing parenthesis: "(17)Rock" becomes "Rock".
std::string GenreFromText(const std::string& Text) {
    std::string Genre = TrimAll(Text);
    size_t Close = Genre.rfind(')');
    return Close == std::string::npos ? Genre : Genre.substr(Close + 1);
}

uint32_t BigEndian(const uint8_t* P, int Count) {
    uint32_t Value = 0;
    for (int i = 0; i < Count; ++i) Value = (Value << 8) | P[i];
    return Value;
}

void PutBigEndian(std::vector<uint8_t>& Out, uint32_t Value) {
    for (int Shift = 24; Shift >= 0; Shift -= 8) Out.push_back(uint8_t(Value >> Shift));
}

std::string PathOf(const std::u16string& FileName) { return Utf16ToUtf8(FileName); }

// Leaves the read position at the start, which the callers count on when they read the header
// next. A failed query gives a negative size.
int64_t FileSizeOf(std::ifstream& File) {
    File.seekg(0, std::ios::end);
    int64_t Size = File.tellg();
    File.seekg(0);
    return Size;
}

} // namespace

int32_t ID3v2TagSize(const uint8_t* Header, size_t HeaderSize, int64_t FileSize) {
    if (HeaderSize < 10 || std::memcmp(Header, "ID3", 3) != 0) return 0;
    // Each size byte carries seven bits: 00 00 02 01 means 2 x 128 + 1 = 257, and the 10 header
    // bytes make it 267.
    int64_t Size = ((Header[6] & 0x7F) << 21) | ((Header[7] & 0x7F) << 14) |
                   ((Header[8] & 0x7F) << 7) | (Header[9] & 0x7F);
    Size += 10;
    return Size > FileSize ? 0 : int32_t(Size);
}

void TID3v2::ResetData() {
    FExists = false;
    FVersionID = 0;
    FSize = 0;
    FTitle.clear(); FArtist.clear(); FAlbum.clear();
    FTrack = 0;
    FYear.clear(); FGenre.clear(); FComment.clear(); FURL.clear(); FEncoder.clear(); FBPM.clear();
}

bool TID3v2::ReadFromFile(const std::u16string& FileName) {
    ResetData();
    TSlots Slots;
    std::ifstream File(PathOf(FileName), std::ios::binary);
    if (!File) return false;
    int64_t FileSize = FileSizeOf(File);
    uint8_t Header[10];
    if (!File.read(reinterpret_cast<char*>(Header), 10)) return false;
    // A file without a tag, or with bit 5 or 6 of the flags byte set, still counts as read;
    // FExists stays false and the fields stay empty.
    if (std::memcmp(Header, "ID3", 3) != 0 || (Header[5] & 0x60) != 0) return true;
    FExists = true;
    FVersionID = Header[3];
    FSize = ID3v2TagSize(Header, 10, FileSize);
    // For other versions the caller gets FExists, FVersionID and FSize but no texts.
    if ((FVersionID != 2 && FVersionID != 3) || FSize <= 0) return true;

    // Version 2.2 frames have a three-byte ID and a three-byte size; 2.3 frames have four of each
    // plus two flag bytes.
    int HeaderBytes = FVersionID == 2 ? 6 : 10, IDBytes = FVersionID == 2 ? 3 : 4;
    int64_t Pos = 10;
    while (Pos < FSize) {
        uint8_t FrameHeader[10];
        File.seekg(Pos);
        if (!File.read(reinterpret_cast<char*>(FrameHeader), HeaderBytes)) break;
        // Padding after the last frame is zero bytes, so an ID that does not begin with a capital
        // letter ends the walk.
        if (FrameHeader[0] < 'A' || FrameHeader[0] > 'Z') break;
        std::string ID(reinterpret_cast<char*>(FrameHeader), IDBytes);
        int64_t FrameSize = BigEndian(FrameHeader + IDBytes, IDBytes == 3 ? 3 : 4);
        int64_t DataStart = Pos + HeaderBytes;
        // Bounded by the buffer and by the end of the tag; it turns negative when the frame header
        // reaches past that end, and then nothing is read.
        int64_t Take = std::min<int64_t>({FrameSize, 250, FSize - DataStart});
        uint8_t Data[250];
        if (Take > 0) {
            File.read(reinterpret_cast<char*>(Data), Take);
            Take = File.gcount();
            // A short read leaves the stream failed, and the next seek would not work without
            // this.
            File.clear();
        }
        StoreInSlot(Slots, ID, Data, size_t(std::max<int64_t>(Take, 0)));
        // Advances by the full frame size, not by Take, so a text cut at 250 bytes does not
        // misplace the next frame.
        Pos = DataStart + FrameSize;
    }

    // Only the column of the header's version counts, even if frames with IDs of the other length
    // were stored.
    const auto& S = Slots[FVersionID == 2 ? 1 : 0];
    FTitle = TrimAll(S[siTitle]);
    FArtist = TrimAll(S[siArtist]);
    FAlbum = TrimAll(S[siAlbum]);
    FTrack = TrackFromText(S[siTrack]);
    FYear = TrimAll(S[siYear]);
    FGenre = GenreFromText(S[siGenre]);
    FComment = S[siComment];
    FURL = S[siURL];
    FEncoder = S[siEncoder];
    FBPM = S[siBPM];
    return true;
}

std::vector<uint8_t> TID3v2::BuildTag() const {
    // Empty entries produce no frame. The length 4 in the comment's prefix takes in the zero after
    // "eng", which gives the language followed by an empty description.
    std::string Slots[siItemCount] = {FTitle, FArtist, FAlbum,
                                      FTrack ? std::to_string(FTrack) : std::string(), FYear,
                                      FGenre,
                                      FComment.empty() ? FComment : std::string("eng", 4) + FComment,
                                      FURL.empty() ? FURL : std::string("eng", 4) + FURL,
                                      FEncoder, FBPM};
    // Each frame costs 10 header bytes and one encoding byte besides its text. This sum has to
    // match what the loop below appends: a lone title "Abc" gives 14, and a tag of 24 bytes.
    uint32_t Size = 0;
    for (const auto& Text : Slots)
        if (!Text.empty()) Size += 11 + uint32_t(Text.size());
    std::vector<uint8_t> Tag = {'I', 'D', '3', 3, 0, 0, uint8_t((Size >> 21) & 0x7F),
                                uint8_t((Size >> 14) & 0x7F), uint8_t((Size >> 7) & 0x7F),
                                uint8_t(Size & 0x7F)};
    for (int Item = 0; Item < siItemCount; ++Item) {
        const std::string& Text = Slots[Item];
        if (Text.empty()) continue;
        Tag.insert(Tag.end(), ID3v23IDs[Item], ID3v23IDs[Item] + 4);
        // Frame sizes use all eight bits of each byte, unlike the tag size above, and count the
        // encoding byte but not the frame header.
        PutBigEndian(Tag, uint32_t(Text.size() + 1));
        // Two flag bytes, then encoding 0 for 8-bit text.
        Tag.insert(Tag.end(), {0, 0, 0});
        Tag.insert(Tag.end(), Text.begin(), Text.end());
    }
    return Tag;
}

bool TID3v2::SaveToFile(const std::u16string& FileName) {
    std::string Path = PathOf(FileName);
    std::ifstream Old(Path, std::ios::binary);
    if (!Old) return false;
    int64_t FileSize = FileSizeOf(Old);
    uint8_t Header[10];
    if (!Old.read(reinterpret_cast<char*>(Header), 10)) return false;
    // Skips the old tag, or nothing when the size is 0. All the rest is kept, including an ID3v1
    // tag at the end of the file.
    Old.seekg(ID3v2TagSize(Header, 10, FileSize));
    std::vector<uint8_t> Audio((std::istreambuf_iterator<char>(Old)), std::istreambuf_iterator<char>());
    if (Old.bad()) return false;

    std::vector<uint8_t> Tag = BuildTag();
    return SaveFileThroughTemp(Path, [&](int Fd) {
        return WriteAllBytes(Fd, Tag.data(), Tag.size()) && WriteAllBytes(Fd, Audio.data(), Audio.size());
    });
}

// The first six setters drop trailing spaces only; the last three strip blanks and control
// characters from both ends.
void TID3v2::SetTitle(const std::string& Value) { FTitle = TrimRight(Value); }
void TID3v2::SetArtist(const std::string& Value) { FArtist = TrimRight(Value); }
void TID3v2::SetAlbum(const std::string& Value) { FAlbum = TrimRight(Value); }
void TID3v2::SetYear(const std::string& Value) { FYear = TrimRight(Value); }
void TID3v2::SetGenre(const std::string& Value) { FGenre = TrimRight(Value); }
void TID3v2::SetComment(const std::string& Value) { FComment = TrimRight(Value); }
void TID3v2::SetURL(const std::string& Value) { FURL = TrimAll(Value); }
void TID3v2::SetBPM(const std::string& Value) { FBPM = TrimAll(Value); }
void TID3v2::SetEncoder(const std::string& Value) { FEncoder = TrimAll(Value); }

bool CopyMP3Audio(const std::u16string& FileName, std::vector<uint8_t>& Audio) {
    Audio.clear();
    std::ifstream File(PathOf(FileName), std::ios::binary);
    if (!File) return false;
    int64_t FileSize = FileSizeOf(File);
    if (FileSize < 0) return false;
    uint8_t Header[10];
    // A file shorter than 10 bytes fails this read. Its byte count makes ID3v2TagSize return 0,
    // and after clearing the error the whole file is copied.
    File.read(reinterpret_cast<char*>(Header), 10);
    size_t Got = size_t(File.gcount());
    File.clear();
    int64_t Start = ID3v2TagSize(Header, Got, FileSize);
    // Cannot go negative, since ID3v2TagSize returns at most FileSize.
    Audio.resize(size_t(FileSize - Start));
    File.seekg(Start);
    File.read(reinterpret_cast<char*>(Audio.data()), std::streamsize(Audio.size()));
    // A short read returns false with Audio already at full size, so its content counts only on
    // true.
    return File.gcount() == std::streamsize(Audio.size());
}
