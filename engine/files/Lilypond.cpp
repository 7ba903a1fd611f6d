/*
 * Turns a MIDI or LilyPond file into a PDF, or a MIDI file into LilyPond text, by running midi2ly
 * and lilypond as child processes on a thread per conversion. Create copies the settings and
 * starts Execute, which runs Convert, Finish and ClearPrivateFolder in that order. Each conversion
 * works in its own temporary folder, so equal file names do not collide. Conversions that free
 * themselves are owned by RunningConversions, while others belong to the caller, whose delete
 * waits for the thread.
 */
#include "engine/files/Lilypond.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "Units/base/NetTools.h"
#include "engine/files/MIDIFileParser.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"
#include "platform/win/WindowTree.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Guards the three folder settings below, which can be read and changed from different threads.
std::mutex FoldersLock;
std::string ToolsFolderSetting, WorkFolderSetting;
// Tells a folder that was set to empty from one that was never set. Only the latter makes
// LilypondToolsFolder search PATH.
bool ToolsFolderSet = false;

std::string WithSlash(std::string Folder)
{
    // An empty folder stays empty, as adding a slash would turn it into the root folder.
    if (!Folder.empty() && Folder.back() != '/')
        Folder += '/';
    return Folder;
}

std::string FolderOnPath(const char* Program)
{
    const char* Path = std::getenv("PATH");
    std::string Rest = Path ? Path : "";
    while (!Rest.empty()) {
        // For the last entry Colon is npos, so substr takes all that is left and the loop then
        // ends. With "/a:/b" it tries "/a/" first and returns the first folder where the program
        // can be executed.
        const size_t Colon = Rest.find(':');
        const std::string Dir = Rest.substr(0, Colon);
        Rest = Colon == std::string::npos ? "" : Rest.substr(Colon + 1);
        if (!Dir.empty() && access((WithSlash(Dir) + Program).c_str(), X_OK) == 0)
            return WithSlash(Dir);
    }
    return {};
}

std::string Stem(const std::string& File) { return fs::path(File).stem().string(); }

bool HasExtension(const std::string& File, const char* Ext)
{
    std::string E = fs::path(File).extension().string();
    // std::tolower is undefined for negative values, hence the cast through unsigned char. Ext
    // must be given in lower case with its dot, as in ".mid".
    for (char& C : E)
        C = char(std::tolower(static_cast<unsigned char>(C)));
    return E == Ext;
}

void RemoveQuietly(const std::string& File)
{
    // The overload with an error code does not throw, so a file that is missing or cannot be
    // removed is passed over.
    std::error_code Ignored;
    fs::remove(File, Ignored);
}

// At most 511 bytes, not ending inside a UTF-8 sequence.
std::string CutText(const std::string& Text)
{
    return std::string(Utf8Head(Text, LyMaxTextLength));
}

bool NeedsCleaning(const std::string& Text) { return Text.find_first_of("\"\\\r\n") != std::string::npos; }

// midi2ly copies track names and texts into quoted strings and comment lines of its output.
std::string CleanedMidiText(std::string Text)
{
    // Each character is replaced by exactly one other, so the text keeps its length: say "hi"
    // becomes say 'hi'.
    std::string Out;
    for (char C : Text)
        if (C == '"')
            Out += '\'';
        else if (C == '\\')
            Out += '/';
        else if (C == '\r' || C == '\n')
            Out += ' ';
        else
            Out += C;
    return Out;
}

// Cleans the texts of a MIDI file in place; true when one needed it.
bool CleanMidiTexts(TMidiStream& Midi)
{
    bool Cleaned = false;
    auto Clean = [&](std::string& Text) {
        if (NeedsCleaning(Text)) {
            Text = CleanedMidiText(Text);
            Cleaned = true;
        }
    };
    for (int32_t T = 0; T < Midi.TrackCount(); ++T) {
        TMidiTrack& Track = *Midi.Tracks(T);
        Clean(Track.FName);
        Clean(Track.FInstrument);
        for (int32_t I = 0; I < Track.EventCount(); ++I) {
            TMidiEvent* Event = Track.Events(I);
            if (auto* Marker = dynamic_cast<TMarkerEvent*>(Event))
                Clean(Marker->FName);
            // Types 1 to 15 are the text events of the MIDI file format. Other types hold binary
            // data such as a tempo, where replacing a byte that happens to equal a quote or line
            // break would change its value.
            if (auto* Meta = dynamic_cast<TMidiFileEvent*>(Event); Meta && Meta->FStatus >= 1 && Meta->FStatus <= 15) {
                std::string Text(Meta->FData.begin(), Meta->FData.end());
                Clean(Text);
                Meta->FData.assign(Text.begin(), Text.end());
            }
        }
    }
    return Cleaned;
}

bool CopyThroughTemp(const std::string& From, const std::string& To)
{
    std::ifstream In(From, std::ios::binary);
    if (!In)
        return false;
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    return !In.bad() && SaveFileThroughTemp(To, Data.data(), Data.size());
}

} // namespace

// The self-freeing conversions: reaped when the next one starts; at unload each running child
// is ended and its thread joined, so that no conversion outlives the library.
struct TRunningConversions {
    // Guards Threads, which holds the conversions that have no other owner.
    std::mutex Lock;
    std::vector<std::unique_ptr<TLilypondThread>> Threads;

    void Add(std::unique_ptr<TLilypondThread> Thread)
    {
        std::lock_guard Guard(Lock);
        // Erasing a thread object joins it. Finished is the last thing Execute sets, so that join
        // has next to nothing to wait for.
        std::erase_if(Threads, [](const auto& T) { return T->Finished.load(); });
        Threads.push_back(std::move(Thread));
    }
    void WaitAll()
    {
        // The list is taken out under the lock and destroyed outside it, because destroying it
        // waits for each conversion. Holding the lock meanwhile would block Add, and a callback
        // that starts another conversion would deadlock.
        std::vector<std::unique_ptr<TLilypondThread>> Taken;
        {
            std::lock_guard Guard(Lock);
            Taken.swap(Threads);
        }
        Taken.clear();
    }
    ~TRunningConversions()
    {
        std::lock_guard Guard(Lock);
        for (auto& T : Threads) {
            // Ending is set before the process number is read, while RunToolAndWait stores the
            // number before it reads Ending. Whichever side comes first, a child started at this
            // moment still gets its signal.
            T->Ending = true;
            // Zero means that no child is running. It must not reach kill, which would then signal
            // the whole process group.
            if (const pid_t Child = T->CurrentProcessHandle)
                kill(Child, SIGTERM);
        }
        // Joins the threads only after all children have been signalled, so they end side by side
        // and not one after another.
        Threads.clear();
    }
};

static TRunningConversions& RunningConversions()
{
    static TRunningConversions Running;
    return Running;
}

TLyConversionOptions& LyConversionOptions()
{
    // One set of options shared by the whole program. A conversion works on a copy, so later
    // changes do not reach one that is already running.
    static TLyConversionOptions Options;
    return Options;
}

std::string LilypondToolsFolder()
{
    std::lock_guard Guard(FoldersLock);
    return ToolsFolderSet ? ToolsFolderSetting : FolderOnPath("midi2ly");
}

void SetLilypondToolsFolder(const std::string& Folder)
{
    std::lock_guard Guard(FoldersLock);
    ToolsFolderSetting = WithSlash(Folder);
    ToolsFolderSet = true;
}

std::string ScoreWorkFolder()
{
    std::lock_guard Guard(FoldersLock);
    return WorkFolderSetting;
}

void SetScoreWorkFolder(const std::string& Folder)
{
    std::lock_guard Guard(FoldersLock);
    WorkFolderSetting = WithSlash(Folder);
}

std::string LilypondQuotedText(const std::string& Text)
{
    std::string Out;
    for (char C : Text) {
        if (C == '\r' || C == '\n')
            continue;
        // The backslash goes in front of the character it protects: A "B" becomes A \"B\". Line
        // breaks are dropped, not replaced by a space.
        if (C == '\\' || C == '"')
            Out += '\\';
        Out += C;
    }
    return Out;
}

TLilypondThread* TLilypondThread::Create(const std::string& Source, const std::string& Dest,
                                         TMidi2PdfCallback Callback, void* CallbackID, TConversionDest Conversion,
                                         bool DestroyWhenFinished, bool DeleteSource,
                                         const TLyConversionOptions* Options)
{
    std::unique_ptr<TLilypondThread> T(new TLilypondThread());
    T->SourceFilename = Source;
    T->DestFilename = Dest;
    T->Callback = std::move(Callback);
    T->CallbackID = CallbackID;
    T->Conversion = Conversion;
    T->DeleteSourceFile = DeleteSource;
    T->UseOptions = Options != nullptr;
    if (Options)
        T->Options = *Options;
    // Read here once, so a change of the folder does not affect a conversion under way.
    T->ToolsFolder = LilypondToolsFolder();
    // A callback makes the object free itself, even when DestroyWhenFinished is false.
    const bool FreesItself = T->Callback || DestroyWhenFinished;
    // Started after all settings are in place, because Execute reads them at once. The lambda
    // holds the plain pointer, which stays valid when the unique_ptr is moved into the list below.
    T->Thread = std::thread([Self = T.get()] { Self->Execute(); });
    if (FreesItself) {
        // From here on the object can be destroyed as soon as it has finished, so the caller gets
        // nullptr and no pointer that might go stale.
        RunningConversions().Add(std::move(T));
        return nullptr;
    }
    return T.release();
}

// Destroying a std::thread that is still joinable ends the program, so the destructor waits. It
// must therefore not run on the conversion's own thread, for example from its callback.
TLilypondThread::~TLilypondThread() { WaitFor(); }

void TLilypondThread::WaitFor()
{
    if (Thread.joinable())
        Thread.join();
}

bool TLilypondThread::WriteHeaderFile()
{
    // Convert sets this name only for a MIDI source.
    if (OptionalHeaderFilename.empty())
        return false;
    const struct { const char* Field; const std::string& Text; } Lines[] = {
        {"title", Options.SongTitle}, {"composer", Options.Composer}, {"instrument", Options.Instrument}};
    std::string Header;
    // Empty fields are left out. The text is cut before it is quoted, so the limit applies to the
    // text itself and cannot split an added backslash from its character.
    for (const auto& L : Lines)
        if (!L.Text.empty())
            Header += std::string("  ") + L.Field + " = \"" + LilypondQuotedText(CutText(L.Text)) + "\"\n";
    if (Header.empty())
        return false;
    // Field names without a backslash: the engraver reads "\title" as an unknown command.
    Header = "\\header {\n" + Header + "}\n";
    SaveFileThroughTemp(OptionalHeaderFilename, Header.data(), Header.size());
    std::error_code Ignored;
    // The result depends on the file being there, so midi2ly is not pointed at a header that was
    // never written.
    return fs::exists(OptionalHeaderFilename, Ignored);
}

std::vector<std::string> TLilypondThread::BuildCommandLine()
{
    // The first element is the program itself. Convert skips it, because RunToolAndWait puts the
    // path in front on its own.
    std::vector<std::string> Argv{ToolsFolder + "midi2ly"};
    if (!UseOptions)
        return Argv;
    if (Options.Preview)
        Argv.push_back("-p");
    // Three flats in minor give "--key=-3:1" and two sharps in major give "--key=2".
    if (Options.Key != 0)
        Argv.push_back("--key=" + std::to_string(Options.Key) + (Options.Scale == 1 ? ":1" : ""));
    // Building the command also writes the header file, so PrivateFolder and
    // OptionalHeaderFilename must be set before this is called.
    if (WriteHeaderFile())
        Argv.push_back("--include-header=" + OptionalHeaderFilename);
    return Argv;
}

bool TLilypondThread::RunToolAndWait(const std::string& Name, std::vector<std::string> Params,
                                     const std::string& File)
{
    // Keeps lilypond from being started after the library has begun to unload during midi2ly.
    if (Ending)
        return false;
    std::vector<std::string> Args;
    Args.push_back(ToolsFolder + Name);
    Args.insert(Args.end(), Params.begin(), Params.end());
    Args.push_back(File);
    // These pointers lead into the strings of Args, so Args must be complete before the loop and
    // stay unchanged until the child is started. The list has to end with a null pointer.
    std::vector<char*> Argv;
    for (std::string& A : Args)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // The tool starts inside the private folder, so output it writes under a bare name lands
    // there. A relative path among the arguments is looked up there as well.
    posix_spawn_file_actions_addchdir_np(&Actions, PrivateFolder.c_str());
    // What the tools print goes to the conversion's log, not to the program's terminal.
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, LogFilename().c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // The actions run in the order they were added. The log must already be open as standard
    // output when the error output is made a copy of it.
    posix_spawn_file_actions_adddup2(&Actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t Child = 0;
    const int Started = posix_spawn(&Child, Argv[0], &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Started != 0)
        return false;
    CurrentProcessHandle = Child;
    // Covers an unload that began after the first check, while the process number was still 0 and
    // nothing could be signalled.
    if (Ending)
        kill(Child, SIGTERM);
    int Status = 0;
    pid_t Waited;
    // A signal handled by this process can interrupt the wait. Without the retry the child would
    // be left behind and the step reported as failed.
    while ((Waited = waitpid(Child, &Status, 0)) < 0 && errno == EINTR) {
    }
    // Once the child has been waited for, the system may give its number to another process, so it
    // must no longer be offered to kill.
    CurrentProcessHandle = 0;
    // Only a normal exit with code 0 counts. A child ended by SIGTERM fails the WIFEXITED test.
    return Waited == Child && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

void TLilypondThread::Execute()
{
    CurrentProcessHandle = 0;
    Success = false;
    std::error_code Ignored;
    const bool ScoreTextSource = HasExtension(SourceFilename, ".ly");
    // A missing source, or a ".ly" file that should become ".ly", is passed over: no callback is
    // made and the source is not deleted.
    if (fs::exists(SourceFilename, Ignored) && !(ScoreTextSource && Conversion == TConversionDest::lydLY)) {
        Success = Convert();
        Finish();
        ClearPrivateFolder();
    }
    // Set last, because RunningConversions may destroy the object once it sees this.
    Finished = true;
}

bool TLilypondThread::Convert()
{
    OptionalHeaderFilename.clear();
    std::error_code Ignored;
    // An unset or vanished work folder is replaced by the system's temporary folder.
    std::string Work = ScoreWorkFolder();
    if (Work.empty() || !fs::is_directory(Work, Ignored))
        Work = WithSlash(fs::temp_directory_path(Ignored).string());
    std::string Pattern = Work + "score-XXXXXX";
    // mkdtemp creates the folder and writes its unique name over the six X characters, so Pattern
    // is the real path afterwards. On failure PrivateFolder stays empty and ClearPrivateFolder
    // does nothing.
    if (!mkdtemp(Pattern.data()))
        return false;
    PrivateFolder = WithSlash(Pattern);

    std::string ScoreText = SourceFilename;
    const bool MidiSource = HasExtension(SourceFilename, ".mid");
    if (MidiSource) {
        OptionalHeaderFilename = PrivateFolder + Stem(SourceFilename) + ".header";
        std::string Midi = SourceFilename;
        // An exception that leaves a thread's function ends the program, so a file that cannot be
        // read only makes this conversion fail.
        try {
            TMidiStream Stream;
            Stream.LoadFromFile(Utf8ToUtf16(SourceFilename));
            if (CleanMidiTexts(Stream)) {
                // The cleaned copy keeps the source's file name, so the output name expected below
                // is the same for both. The source itself is not changed.
                Midi = PrivateFolder + fs::path(SourceFilename).filename().string();
                Stream.SaveToFile(Utf8ToUtf16(Midi), true);
            }
        } catch (...) {
            return false;
        }
        const std::vector<std::string> Argv = BuildCommandLine();
        const bool Ran = RunToolAndWait("midi2ly", {Argv.begin() + 1, Argv.end()}, Midi);
        if (Midi != SourceFilename)
            RemoveQuietly(Midi);
        // For "song.mid" the tool's output is expected as "song-midi.ly" in the private folder.
        ScoreText = PrivateFolder + Stem(SourceFilename) + "-midi.ly";
        if (!Ran) {
            RemoveQuietly(ScoreText);
            RemoveQuietly(OptionalHeaderFilename);
            OptionalHeaderFilename.clear();
            return false;
        }
    }
    std::string Result = ScoreText;
    if (Conversion == TConversionDest::lydPDF) {
        const bool Typeset = RunToolAndWait("lilypond", {"-dgui"}, ScoreText);
        if (MidiSource)
            RemoveQuietly(ScoreText);
        RemoveQuietly(OptionalHeaderFilename);
        OptionalHeaderFilename.clear();
        // The PDF takes the stem of the score text: "song-midi.ly" gives "song-midi.pdf".
        Result = PrivateFolder + Stem(ScoreText) + ".pdf";
        if (!Typeset) {
            RemoveQuietly(Result);
            return false;
        }
    }
    // Without a destination the result stays in the private folder. Storing its path tells the
    // callback where it is and ClearPrivateFolder what to keep.
    if (DestFilename.empty())
        DestFilename = Result;
    // Result and destination are the same file here, and the copy and removal below would delete
    // it.
    if (Result == DestFilename)
        return fs::exists(Result, Ignored);
    const bool Copied = CopyThroughTemp(Result, DestFilename);
    RemoveQuietly(Result);
    return Copied;
}

std::string TLilypondThread::LogFilename() const { return PrivateFolder + Stem(SourceFilename) + "-midi.log"; }

void TLilypondThread::ClearPrivateFolder()
{
    if (PrivateFolder.empty())
        return;
    // PrivateFolder ends in a slash, so the parent path of "/tmp/score-ab/" is "/tmp/score-ab",
    // the same as that of a PDF inside it. That is how the test below recognises a result kept in
    // this folder.
    std::error_code Ignored;
    // A PDF delivered here (no destination given) stays; whatever else the tools left goes.
    if (fs::path(DestFilename).parent_path() == fs::path(PrivateFolder).parent_path()) {
        for (const auto& Entry : fs::directory_iterator(PrivateFolder, Ignored))
            if (Entry.path() != fs::path(DestFilename))
                fs::remove_all(Entry.path(), Ignored);
    } else {
        fs::remove_all(PrivateFolder, Ignored);
    }
}

void TLilypondThread::Finish()
{
    // The callback runs on the conversion's thread and comes first, while the source and the log
    // still exist. The source is then deleted after a failure too, if that was asked for.
    if (Callback)
        Callback(*this);
    if (DeleteSourceFile)
        RemoveQuietly(SourceFilename);
    RemoveQuietly(LogFilename());
    // Only this conversion's result: a file left by an earlier export is not shown as this one.
    if (Success)
        ShellOpenA(DestFilename, SW_SHOWNORMAL);
}

std::unique_ptr<TLilypondThread> StartScoreConversion(const std::string& Source, const std::string& Dest,
                                                      bool SelfFree, bool DeleteSource, bool UseOptions)
{
    // Passing a pointer to this local copy is fine, because Create copies the options before it
    // returns. With SelfFree the result is null. Otherwise the caller must keep it, since dropping
    // it waits for the conversion to end.
    const TLyConversionOptions Saved = LyConversionOptions();
    return std::unique_ptr<TLilypondThread>(TLilypondThread::Create(
        Source, Dest, nullptr, nullptr, TConversionDest::lydPDF, SelfFree, DeleteSource, UseOptions ? &Saved : nullptr));
}

// Waits only for conversions that free themselves and were in the list at the time of the call.
void WaitForScoreConversions() { RunningConversions().WaitAll(); }
