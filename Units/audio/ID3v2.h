#pragma once
// ID3v2 tags at the start of MP3 files: versions 2.2 and 2.3 read, 2.3 written. Texts are 8-bit
// in the system code page.
#include <cstdint>
#include <string>
#include <vector>

class TID3v2 {
public:
    bool FExists = false;
    uint8_t FVersionID = 0;
    int32_t FSize = 0; // including the 10-byte header
    std::string FTitle, FArtist, FAlbum;
    uint8_t FTrack = 0;
    std::string FYear, FGenre, FComment, FURL, FEncoder, FBPM;

    TID3v2() { ResetData(); }
    void ResetData();
    // False when the first 10 bytes could not be read; nothing raises.
    bool ReadFromFile(const std::u16string& FileName);
    // Puts this tag in front of the file's audio, replacing an old ID3v2 tag. The new file is
    // written beside the old one and renamed over it, so a failure leaves the file as it was.
    bool SaveToFile(const std::u16string& FileName);

    void SetTitle(const std::string& Value);
    void SetArtist(const std::string& Value);
    void SetAlbum(const std::string& Value);
    void SetYear(const std::string& Value);
    void SetGenre(const std::string& Value);
    void SetComment(const std::string& Value);
    void SetURL(const std::string& Value);
    void SetBPM(const std::string& Value);
    void SetEncoder(const std::string& Value);
    void SetTrack(uint8_t Value) { FTrack = Value; }

    // The tag bytes SaveToFile puts in front of the audio.
    std::vector<uint8_t> BuildTag() const;
};

// Size of a leading ID3v2 tag including its header, from the first 10 bytes of a file of
// FileSize bytes; 0 when there is none or it claims more than the file holds.
int32_t ID3v2TagSize(const uint8_t* Header, size_t HeaderSize, int64_t FileSize);

// The file's bytes after its leading ID3v2 tag (all of them when it has none). False when the
// file cannot be read.
bool CopyMP3Audio(const std::u16string& FileName, std::vector<uint8_t>& Audio);
