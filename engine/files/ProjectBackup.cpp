#include "engine/files/ProjectBackup.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <vector>

#include "Units/base/ProgramPaths.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

namespace fs = std::filesystem;

namespace {

constexpr char OverwrittenMark[] = " (overwritten ";

std::string NowAsDate()
{
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    char Text[32];
    std::strftime(Text, sizeof Text, "%Y-%m-%d %H-%M-%S", &Local);
    return Text;
}

// A name not yet taken in the folder.
fs::path FreeBackupPath(const std::u16string& FileName)
{
    const std::string Date = NowAsDate();
    fs::path Path = Utf16ToUtf8(BackupFileName(FileName, Date));
    for (int32_t N = 2; fs::exists(Path); ++N)
        Path = Utf16ToUtf8(BackupFileName(FileName, Date + " " + std::to_string(N)));
    return Path;
}

// Oldest first beyond the newest BackupHistoryLength.
void TrimBackupHistory(const fs::path& Folder)
{
    std::error_code Ignored;
    std::vector<fs::directory_entry> Backups;
    for (const auto& Entry : fs::directory_iterator(Folder, Ignored))
        if (Entry.is_regular_file(Ignored) && Entry.path().filename().string().find(OverwrittenMark) != std::string::npos)
            Backups.push_back(Entry);
    if (Backups.size() <= size_t(BackupHistoryLength))
        return;
    // Newest first; copies of one second are told apart by their counters.
    auto Age = [](const fs::directory_entry& E) {
        std::error_code Ignored;
        const std::string Name = E.path().filename().string();
        return std::tuple(E.last_write_time(Ignored), Name.size(), Name);
    };
    std::sort(Backups.begin(), Backups.end(),
              [&](const fs::directory_entry& A, const fs::directory_entry& B) { return Age(A) > Age(B); });
    for (size_t I = size_t(BackupHistoryLength); I < Backups.size(); ++I)
        fs::remove(Backups[I].path(), Ignored);
}

} // namespace

std::u16string BackupFolder() { return ProgramFolder + u"Data/Backup/"; }

std::u16string BackupFileName(const std::u16string& FileName, const std::string& Date)
{
    const fs::path Source = Utf16ToUtf8(FileName);
    const std::string Name = Source.stem().string() + OverwrittenMark + Date + ")" + Source.extension().string();
    return BackupFolder() + Utf8ToUtf16(Name);
}

bool BackupBeforeOverwrite(const std::u16string& FileName)
{
    if (ProgramFolder.empty())
        return false;
    std::ifstream In(Utf16ToUtf8(FileName), std::ios::binary);
    if (!In)
        return false;
    const std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    if (In.bad())
        return false;
    std::error_code Error;
    const fs::path Folder = Utf16ToUtf8(BackupFolder());
    fs::create_directories(Folder, Error);
    if (Error || !SaveFileThroughTemp(FreeBackupPath(FileName).string(), Bytes.data(), Bytes.size()))
        return false;
    TrimBackupHistory(Folder);
    return true;
}
