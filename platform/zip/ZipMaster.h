#pragma once
// The zip component the project commands use: packs a list of files into one archive by their
// bare names, and unpacks an archive into a folder. An archive is outside input: an entry that
// climbs out of the folder (".." or an absolute name) or is a symbolic link fails the whole
// unpacking before anything is written.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// What unpacking throws: a damaged archive, an unsafe entry or a file that cannot be written.
class EZipMaster : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TZipAddOption { AddHiddenFiles = 1 };

class TZipMaster {
public:
    std::u16string ZipFileName;
    // The folder Extract unpacks into (created when missing).
    std::u16string ExtrBaseDir;
    // The files Add packs, each under its name without folder.
    std::vector<std::u16string> FSpecArgs;
    // Without AddHiddenFiles, files whose name starts with "." stay out.
    uint32_t AddOptions = 0;
    // Bytes of one item done, and the total of the operation.
    std::function<void(int64_t ItemSize, int64_t TotalSize)> OnItemProgress;

    // 0 after a successful Add; ErrMessage says what failed otherwise.
    int32_t ErrCode = 0;
    std::u16string ErrMessage;

    // Writes ZipFileName anew (deflated, level 6).
    void Add();
    // Unpacks every entry of ZipFileName under ExtrBaseDir; throws EZipMaster on failure.
    void Extract();
};

constexpr uint32_t operator|(uint32_t Options, TZipAddOption Option) { return Options | uint32_t(Option); }
