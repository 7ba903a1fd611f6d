/*
 * Unpacks an archive into a folder and packs a list of files into a new one, both through libzip.
 * Extract goes over the whole entry list before it writes anything, then makes folders and files
 * in archive order, and reports failures by throwing EZipMaster. Add queues the files, lets
 * zip_close read and compress them, and reports libzip and file errors in ErrCode and ErrMessage
 * instead. Both send progress to OnItemProgress as the bytes done since the last call, together
 * with the total.
 */
#include "platform/zip/ZipMaster.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <memory>

#include "platform/win/CodePage.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t ZipAddFailed = 1;
constexpr zip_uint32_t DeflateLevel = 6;
constexpr size_t CopyChunk = 1 << 16;

struct TArchiveCloser {
    // zip_discard drops pending changes, so leaving Add early writes no archive.
    void operator()(zip_t* Archive) const { zip_discard(Archive); }
};
using TArchive = std::unique_ptr<zip_t, TArchiveCloser>;

struct TEntryCloser {
    void operator()(zip_file_t* Entry) const { zip_fclose(Entry); }
};

std::string ArchiveError(int Code)
{
    // When zip_open fails there is no archive to ask for the message, just a code. The text
    // belongs to Error and is copied before zip_error_fini releases it.
    zip_error_t Error;
    zip_error_init_with_code(&Error, Code);
    std::string Text = zip_error_strerror(&Error);
    zip_error_fini(&Error);
    return Text;
}

bool IsSymbolicLink(zip_t* Archive, zip_uint64_t Index)
{
    zip_uint8_t System = 0;
    zip_uint32_t Attributes = 0;
    if (zip_file_get_external_attributes(Archive, Index, 0, &System, &Attributes) != 0)
        return false;
    // Unix archivers keep the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF, octal
    // 120777, which is a symbolic link.
    return System == ZIP_OPSYS_UNIX && S_ISLNK(Attributes >> 16);
}

// The entry's place under the folder, or an error for a name that would leave it.
fs::path SafeEntryPath(const std::string& Name)
{
    const fs::path Path(Name);
    if (Name.empty() || Path.is_absolute() || Name.front() == '/' || Name.front() == '\\')
        throw EZipMaster("unsafe entry \"" + Name + "\" in the archive");
    // A ".." part is refused even in "a/../b", which would stay inside the folder. Backslash and
    // colon separate paths and mark drives on Windows, though here they would be plain characters
    // of a name.
    for (const fs::path& Part : Path)
        if (Part == ".." || Part.string().find('\\') != std::string::npos || Part.string().find(':') != std::string::npos)
            throw EZipMaster("unsafe entry \"" + Name + "\" in the archive");
    return Path.lexically_normal();
}

// What extraction needs of an entry: Index opens its data, Path is relative to the target folder,
// and Folder is set when the stored name ends in a slash.
struct TZipEntry {
    zip_uint64_t Index;
    fs::path Path;
    zip_uint64_t Size;
    bool Folder;
};

// Every entry checked before the first byte is written.
std::vector<TZipEntry> CheckedEntries(zip_t* Archive, int64_t& Total)
{
    std::vector<TZipEntry> Entries;
    const zip_int64_t Count = zip_get_num_entries(Archive, 0);
    for (zip_int64_t I = 0; I < Count; ++I) {
        zip_stat_t Stat;
        if (zip_stat_index(Archive, zip_uint64_t(I), 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_NAME))
            throw EZipMaster(zip_strerror(Archive));
        const std::string Name = Stat.name;
        if (IsSymbolicLink(Archive, zip_uint64_t(I)))
            throw EZipMaster("symbolic link \"" + Name + "\" in the archive");
        const bool Folder = Name.back() == '/';
        Entries.push_back({zip_uint64_t(I), SafeEntryPath(Name), Stat.size, Folder});
        // Unpacked sizes are summed here, so the total for the progress reports is known before
        // the first file is written.
        Total += int64_t(Stat.size);
    }
    return Entries;
}

// O_NOFOLLOW and O_EXCL: nothing already in the folder is followed or written through.
void WriteZipEntry(zip_t* Archive, const TZipEntry& Entry, const fs::path& Target, int64_t Total,
                const std::function<void(int64_t, int64_t)>& Progress)
{
    std::unique_ptr<zip_file_t, TEntryCloser> In(zip_fopen_index(Archive, Entry.Index, 0));
    if (!In)
        throw EZipMaster(zip_strerror(Archive));
    std::error_code Ignored;
    // A file left from an earlier run has to go first, since O_EXCL makes open fail on an existing
    // name. If the removal fails, that same open reports it.
    fs::remove(Target, Ignored);
    const int Out = open(Target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (Out < 0)
        throw EZipMaster("cannot write \"" + Target.string() + "\"");
    std::vector<char> Buffer(CopyChunk);
    zip_int64_t Read;
    bool Written = true;
    while (Written && (Read = zip_fread(In.get(), Buffer.data(), Buffer.size())) > 0) {
        // A short write counts as a failure and ends the loop.
        Written = write(Out, Buffer.data(), size_t(Read)) == Read;
        if (Progress)
            Progress(Read, Total);
    }
    // Closed before the throws below, and checked because some write errors show up only at close.
    const bool Closed = close(Out) == 0;
    // 0 is the normal end of the entry, so an empty entry leaves an empty file; a negative count
    // is a read or decompression error.
    if (Read < 0)
        throw EZipMaster(zip_file_strerror(In.get()));
    if (!Written || !Closed)
        throw EZipMaster("cannot write \"" + Target.string() + "\"");
}

struct TAddProgress {
    const std::function<void(int64_t, int64_t)>* Report;
    int64_t Total;
    int64_t Done;
};

void OnAddProgress(zip_t*, double Fraction, void* Data)
{
    auto& P = *static_cast<TAddProgress*>(Data);
    // libzip gives the share done so far, while Report wants steps: with a Total of 1000, 0.25
    // reports 250 and a following 0.6 reports 350.
    const int64_t Now = int64_t(Fraction * double(P.Total));
    if (Now > P.Done && *P.Report)
        (*P.Report)(Now - P.Done, P.Total);
    P.Done = std::max(P.Done, Now);
}

} // namespace

void TZipMaster::Extract()
{
    int Code = 0;
    // ZIP_CHECKCONS makes the open fail when the archive's own records contradict each other.
    TArchive Archive(zip_open(Utf16ToUtf8(ZipFileName).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &Code));
    if (!Archive)
        throw EZipMaster(ArchiveError(Code));
    int64_t Total = 0;
    const std::vector<TZipEntry> Entries = CheckedEntries(Archive.get(), Total);
    const fs::path Base = Utf16ToUtf8(ExtrBaseDir);
    std::error_code Error;
    fs::create_directories(Base, Error);
    for (const TZipEntry& Entry : Entries) {
        const fs::path Target = Base / Entry.Path;
        // An archive need not list its folders, so a file's parent folders are made as well; one
        // that already exists is no error.
        fs::create_directories(Entry.Folder ? Target : Target.parent_path(), Error);
        if (Error)
            throw EZipMaster("cannot make the folder of \"" + Entry.Path.string() + "\"");
        if (!Entry.Folder)
            WriteZipEntry(Archive.get(), Entry, Target, Total, OnItemProgress);
    }
}

void TZipMaster::Add()
{
    ErrCode = 0;
    ErrMessage.clear();
    auto Fail = [this](const std::string& Message) {
        ErrCode = ZipAddFailed;
        ErrMessage = Utf8ToUtf16(Message);
    };
    int Code = 0;
    // ZIP_TRUNCATE starts from an empty archive instead of adding to the one already there.
    TArchive Archive(zip_open(Utf16ToUtf8(ZipFileName).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Code));
    if (!Archive)
        return Fail(ArchiveError(Code));
    TAddProgress Progress{&OnItemProgress, 0, 0};
    for (const std::u16string& File : FSpecArgs) {
        const fs::path Path = Utf16ToUtf8(File);
        const std::string Name = Path.filename().string();
        // Skipped before its size is added, so a hidden file left out does not count towards the
        // progress total.
        if (Name.starts_with('.') && !(AddOptions & uint32_t(TZipAddOption::AddHiddenFiles)))
            continue;
        std::error_code Error;
        Progress.Total += int64_t(fs::file_size(Path, Error));
        if (Error)
            return Fail("cannot read \"" + Path.string() + "\"");
        zip_source_t* Source = zip_source_file(Archive.get(), Path.c_str(), 0, -1);
        // Entries carry the bare file name without folders, so with ZIP_FL_OVERWRITE a later file
        // of the same name replaces the earlier one.
        const zip_int64_t Index =
            Source ? zip_file_add(Archive.get(), Name.c_str(), Source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (Index < 0) {
            // The archive owns the source only once zip_file_add succeeds; until then it is freed
            // here, and null is accepted.
            zip_source_free(Source);
            return Fail(zip_strerror(Archive.get()));
        }
        zip_set_file_compression(Archive.get(), zip_uint64_t(Index), ZIP_CM_DEFLATE, DeflateLevel);
    }
    // Registered just before zip_close, where the files are read and compressed; 0.001 asks for a
    // call about every 0.1 percent.
    zip_register_progress_callback_with_state(Archive.get(), 0.001, OnAddProgress, nullptr, &Progress);
    if (zip_close(Archive.get()) != 0)
        return Fail(zip_strerror(Archive.get()));
    // A successful zip_close has already freed the archive, so the pointer must not discard it
    // again; after a failed one it still has to.
    Archive.release();
}
