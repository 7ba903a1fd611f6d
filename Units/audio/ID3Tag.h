#pragma once
// The 128-byte ID3v1 tag at the end of MP3 files.
#include <cstdint>
#include <string>

extern const char* const ID3Genres[126];

class TID3Tag {
public:
    std::string FTitle, FArtist, FAlbum, FYear, FComment, FGenre;
    int32_t FTagPos = 0; // file offset of the tag, or the file size when there is none
    std::u16string FFileName;
    bool FModified = false;

    virtual ~TID3Tag() = default;
    virtual void ReadTag();
    virtual void WriteTag();

    // Reads the tag when the name changes and the file exists.
    void SetFileName(const std::u16string& Value);
    void Read() { ReadTag(); }
    void SetTitle(const std::string& Value);
    void SetArtist(const std::string& Value);
    void SetAlbum(const std::string& Value);
    void SetYear(const std::string& Value);
    void SetComment(const std::string& Value);
    // A name of the genre list (any letter case), else "Unknown".
    void SetGenre(const std::string& Value);
};
