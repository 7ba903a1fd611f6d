// Renders onto a disk that fills up: each format says so, the earlier file of its name stays byte
// for byte, and no temporary file is left; a render that completes replaces the earlier files.
#include "engine/mixer/tests/RenderRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

// Every write past Bytes into any file fails, as on a full disk: the process's file size limit.
class TFileSizeLimit {
public:
    // The limit applies to the whole process, so it also reaches the files written by the render's
    // thread. Keep the object's scope to the render alone.
    explicit TFileSizeLimit(rlim_t Bytes)
    {
        getrlimit(RLIMIT_FSIZE, &Old);
        // A write past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write returns an error instead, so this must come before the limit
        // is lowered.
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit Limit = Old;
        // Only the soft limit changes. Lowering the hard one could not be undone by an
        // unprivileged process.
        Limit.rlim_cur = Bytes;
        setrlimit(RLIMIT_FSIZE, &Limit);
    }
    ~TFileSizeLimit()
    {
        // The limit goes back first, so that the signal's default action is not in force while the
        // low limit still holds.
        setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit Old{};
    void (*OldHandler)(int) = SIG_DFL;
};

// Directory order is unspecified, so the names are sorted to make two listings comparable.
std::vector<std::string> FilesIn(const std::string& Folder)
{
    std::vector<std::string> Names;
    for (const auto& E : std::filesystem::directory_iterator(Folder))
        if (E.is_regular_file())
            Names.push_back(E.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

void WriteFile(const std::string& Path, const std::vector<uint8_t>& Bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the caller goes on.
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

// At 3000 bytes this is smaller than a complete render in the formats tested, which lets the
// second test tell by size that a file was replaced.
const std::vector<uint8_t> Earlier(3000, 0x5A);

} // namespace

TEST(RenderFullDisk, EachFormatSaysSoAndKeepsTheEarlierFile)
{
    const struct {
        const char* File;
        // The pointer to member picks the one option that O.*F.Format switches on, so each pass
        // renders a single format.
        bool TRenderOptions::*Format;
        const char16_t* Shown; // a part of the message, which also says the earlier file is kept
    } Formats[] = {
        {"Song.wav", &TRenderOptions::WAV, u"Song.wav\" could not be completed"},
        {"Song.flac", &TRenderOptions::FLAC, u"Song.flac\" could not be completed"},
        {"Song.ogg", &TRenderOptions::OGG, u"Song.ogg\" could not be completed"},
        {"Song.mp3", &TRenderOptions::MP3, u"Song.mp3\" could not be completed"},
    };
    for (const auto& F : Formats) {
        SCOPED_TRACE(F.File);
        TRenderRig Rig;
        Rig.BuildDemo();
        WriteFile(Rig.Folder.Path(F.File), Earlier);
        const std::vector<std::string> Before = FilesIn(Rig.Folder.Folder);
        // This drops boxes shown so far, so that the list taken after the render holds only its
        // own messages.
        TakeShownMessageBoxes();
        TRenderOptions O;
        O.*F.Format = true;
        {
            // A 16-bit stereo WAV of the song needs about 600000 bytes, far more than these 16384.
            // The inner scope lifts the limit before the checks run.
            TFileSizeLimit Full(16 * 1024);
            Rig.RenderToEnd(O);
        }
        const std::vector<TShownMessageBox> Shown = TakeShownMessageBoxes();
        EXPECT_TRUE(std::any_of(Shown.begin(), Shown.end(), [&](const TShownMessageBox& B) {
            return B.Message.find(F.Shown) != std::u16string::npos &&
                   B.Message.ends_with(u"The earlier file of that name is kept.");
        })) << (Shown.empty() ? std::string("no box") : Utf16ToUtf8(Shown.back().Message));
        for (const TShownMessageBox& B : Shown)
            EXPECT_EQ(B.Message.find(u".saving-"), std::u16string::npos) << "the temporary file's name is shown";
        EXPECT_EQ(Rig.Bytes(F.File), Earlier);
        // Before already contains the earlier file, so equal lists mean that no temporary file was
        // left and none was lost.
        EXPECT_EQ(FilesIn(Rig.Folder.Folder), Before);
    }
}

TEST(RenderFullDisk, ACompleteRenderReplacesTheEarlierFiles)
{
    TRenderRig Rig;
    Rig.BuildDemo();
    for (const char* File : {"Song.wav", "Song.flac", "Song.ogg", "Song.mp3"})
        WriteFile(Rig.Folder.Path(File), Earlier);
    const std::vector<std::string> Before = FilesIn(Rig.Folder.Folder);
    namespace fs = std::filesystem;
    // Read access for the group but not for others differs from the 0644 a new file gets under the
    // common umask of 022, so a file that didn't take over the permissions would show.
    fs::permissions(Rig.Folder.Path("Song.wav"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TakeShownMessageBoxes();
    TRenderOptions O;
    O.WAV = O.FLAC = O.OGG = O.MP3 = true;
    Rig.RenderToEnd(O);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
    for (const char* File : {"Song.wav", "Song.flac", "Song.ogg", "Song.mp3"})
        EXPECT_GT(Rig.Bytes(File).size(), Earlier.size()) << File;
    EXPECT_EQ(FilesIn(Rig.Folder.Folder), Before);
    // The replaced file keeps the earlier one's permissions.
    EXPECT_EQ(fs::status(Rig.Folder.Path("Song.wav")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
