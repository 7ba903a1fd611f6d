/*
 * Bridges the core's clipboard blocks and GTK's CLIPBOARD selection. Writers change FKept and
 * FOwned under FLock on their own thread, then post Offer, which hands GTK a target list; GTK
 * calls Answer when another program asks and Lost when the offer goes. Readers are served from
 * FKept while FOwned holds; otherwise Request or OtherTargets posts a question to the display
 * thread and waits on a TPending.
 */
#include "platform/x11/GdkClipboard.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>

#include <gtk/gtk.h>

#include "platform/win/CodePage.h"
#include "platform/x11/GdkDisplayThread.h"

namespace gdkdesk {

namespace {

constexpr auto RequestTimeOut = std::chrono::milliseconds(1000);

GtkClipboard* DesktopClipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

// An answer from the display thread's callbacks, awaited by the asking thread.
template <typename T>
struct TPending {
    std::mutex Lock;
    std::condition_variable Ready;
    bool Done = false;
    std::optional<T> Value;

    void Set(std::optional<T> V)
    {
        std::lock_guard<std::mutex> Guard(Lock);
        Value = std::move(V);
        Done = true;
        Ready.notify_all();
    }
    // The predicate covers an answer that came before the wait began, and wake-ups without one.
    // After a time-out Value is still empty, so a late answer looks like a refusal.
    std::optional<T> Await()
    {
        std::unique_lock<std::mutex> Held(Lock);
        Ready.wait_for(Held, RequestTimeOut, [this] { return Done; });
        return Value;
    }
};

// Desktop programs break lines with LF; ours with CR LF (or a lone CR).
std::string DesktopLineBreaks(const std::string& Text)
{
    std::string Out;
    Out.reserve(Text.size());
    for (size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] != '\r') {
            Out += Text[I];
            continue;
        }
        Out += '\n';
        // The LF of a CR LF pair is skipped, its break being written already: "a\r\nb\rc" becomes
        // "a\nb\nc".
        if (I + 1 < Text.size() && Text[I + 1] == '\n')
            ++I;
    }
    return Out;
}

std::string WindowsLineBreaks(const char* Bytes, size_t Size)
{
    std::string Out;
    Out.reserve(Size + Size / 16);
    for (size_t I = 0; I < Size; ++I) {
        // Only an LF with no CR before it gains one, so existing pairs are not doubled:
        // "a\nb\r\nc" becomes "a\r\nb\r\nc". A lone CR passes unchanged.
        if (Bytes[I] == '\n' && (I == 0 || Bytes[I - 1] != '\r'))
            Out += '\r';
        Out += Bytes[I];
    }
    return Out;
}

} // namespace

std::vector<std::string> TargetsOf(UINT Format)
{
    if (Format == CF_UNICODETEXT)
        return {"UTF8_STRING", "text/plain;charset=utf-8"};
    if (Format == CF_DIB)
        return {CF_DIB_MimeType};
    const std::u16string Name = GetClipboardFormatName(Format);
    // Without a name there is no target, and Put refuses the format.
    if (Name.empty())
        return {};
    return {Utf16ToUtf8(Name)};
}

std::vector<uint8_t> ToTargetBytes(UINT Format, const std::vector<uint8_t>& Block)
{
    if (Format == CF_DIB)
        return DIBToBMPFile(Block);
    if (Format != CF_UNICODETEXT)
        return Block;
    std::u16string Text;
    // Units are stored low byte first: AC 20 gives 0x20AC. The bound I + 1 drops an odd last byte
    // instead of reading past the block.
    for (size_t I = 0; I + 1 < Block.size(); I += 2) {
        const char16_t Unit = char16_t(Block[I] | Block[I + 1] << 8);
        if (!Unit)
            break; // the closing zero
        Text += Unit;
    }
    const std::string Utf8 = DesktopLineBreaks(Utf16ToUtf8(Text));
    return std::vector<uint8_t>(Utf8.begin(), Utf8.end());
}

std::optional<std::vector<uint8_t>> FromTargetBytes(UINT Format, const std::vector<uint8_t>& Bytes)
{
    if (Format == CF_DIB) {
        std::vector<uint8_t> DIB;
        if (!BMPFileToDIB(Bytes, DIB))
            return std::nullopt;
        return DIB;
    }
    if (Format != CF_UNICODETEXT)
        return Bytes;
    const std::u16string Text = Utf8ToUtf16(WindowsLineBreaks(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
    std::vector<uint8_t> Block;
    // The same byte order as ToTargetBytes reads: "A\n", by now with CR LF, gives 41 00 0D 00 0A
    // 00 and then the closing zero. Empty text gives just the two zero bytes.
    for (char16_t Unit : Text) {
        Block.push_back(uint8_t(Unit));
        Block.push_back(uint8_t(Unit >> 8));
    }
    Block.insert(Block.end(), {0, 0});
    return Block;
}

// GTK holds this object's pointer as the callbacks' user data, so a standing offer has to go
// before the members do. FReplacing makes Lost return at once.
TGdkClipboard::~TGdkClipboard()
{
    // Other programs can no longer be answered: the clipboard lets go of our data.
    FDisplay.Ask<bool>([this] {
        bool Owned;
        {
            std::lock_guard<std::mutex> Guard(FLock);
            Owned = FOwned;
        }
        if (Owned) {
            FReplacing = true;
            gtk_clipboard_clear(DesktopClipboard());
        }
        return true;
    });
}

// Ownership is taken before the display thread has acted, so a Get right after finds an empty
// clipboard instead of asking another program for its data.
void TGdkClipboard::Clear()
{
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FKept.clear();
        FOwned = true;
    }
    // FLock must be free by now: on the display thread Post runs Offer directly, and Offer locks
    // the same non-recursive mutex.
    FDisplay.Post([this] { Offer(); });
}

bool TGdkClipboard::Put(UINT Format, std::vector<uint8_t> Data)
{
    if (TargetsOf(Format).empty())
        return false;
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FKept[Format] = std::move(Data);
        FOwned = true;
    }
    FDisplay.Post([this] { Offer(); });
    return true;
}

void TGdkClipboard::Offer()
{
    std::vector<std::string> Names;
    std::vector<GtkTargetEntry> Targets;
    {
        std::lock_guard<std::mutex> Guard(FLock);
        if (!FOwned)
            return;
        for (const auto& [Format, Block] : FKept)
            for (std::string& Name : TargetsOf(Format)) {
                Names.push_back(std::move(Name));
                // The info field carries the format, so Answer finds the block whichever of its
                // names was asked for. The name pointer is filled in later, because Names may
                // still grow and move its strings.
                Targets.push_back(GtkTargetEntry{nullptr, 0, Format});
            }
    }
    if (Targets.empty()) {
        // Emptied: other programs see nothing of ours, and the clipboard stays ours.
        FReplacing = true;
        gtk_clipboard_clear(DesktopClipboard());
        FReplacing = false;
        return;
    }
    for (size_t I = 0; I < Targets.size(); ++I)
        Targets[I].target = Names[I].data();
    // Offering anew lets go of the offer before: that is no loss.
    FReplacing = true;
    gtk_clipboard_set_with_data(DesktopClipboard(), Targets.data(), guint(Targets.size()),
                                reinterpret_cast<GtkClipboardGetFunc>(&TGdkClipboard::Answer),
                                reinterpret_cast<GtkClipboardClearFunc>(&TGdkClipboard::Lost), this);
    FReplacing = false;
}

void TGdkClipboard::Answer(void*, void* Selection, unsigned Format, void* Data)
{
    auto* Self = static_cast<TGdkClipboard*>(Data);
    std::vector<uint8_t> Bytes;
    {
        std::lock_guard<std::mutex> Guard(Self->FLock);
        auto Found = Self->FKept.find(Format);
        if (Found == Self->FKept.end())
            return;
        // Converted anew for each request into a local copy, so the reply itself needs no lock.
        Bytes = ToTargetBytes(Format, Found->second);
    }
    auto* S = static_cast<GtkSelectionData*>(Selection);
    gtk_selection_data_set(S, gtk_selection_data_get_target(S), 8, Bytes.data(), gint(Bytes.size()));
}

void TGdkClipboard::Lost(void*, void* Data)
{
    auto* Self = static_cast<TGdkClipboard*>(Data);
    // Our own clearing and offering anew also end up here; FKept then holds what is about to be
    // offered and must survive.
    if (Self->FReplacing)
        return;
    std::lock_guard<std::mutex> Guard(Self->FLock);
    Self->FOwned = false;
    Self->FKept.clear();
}

std::optional<std::vector<uint8_t>> TGdkClipboard::Request(const std::string& Target)
{
    // Both sides share ownership: if the asker gives up, a late callback still writes into a
    // living TPending. GTK passes on only a plain pointer, so a shared_ptr travels on the heap and
    // the callback's unique_ptr frees it.
    auto Pending = std::make_shared<TPending<std::vector<uint8_t>>>();
    FDisplay.Post([Pending, Target] {
        gtk_clipboard_request_contents(
            DesktopClipboard(), gdk_atom_intern(Target.c_str(), false),
            [](GtkClipboard*, GtkSelectionData* S, gpointer Data) {
                std::unique_ptr<std::shared_ptr<TPending<std::vector<uint8_t>>>> P(
                    static_cast<std::shared_ptr<TPending<std::vector<uint8_t>>>*>(Data));
                const gint Length = gtk_selection_data_get_length(S);
                // A negative length means the request failed; zero is an answer with no bytes.
                if (Length < 0) {
                    (*P)->Set(std::nullopt);
                    return;
                }
                const guchar* Bytes = gtk_selection_data_get_data(S);
                (*P)->Set(std::vector<uint8_t>(Bytes, Bytes + Length));
            },
            new std::shared_ptr<TPending<std::vector<uint8_t>>>(Pending));
    });
    return Pending->Await();
}

std::vector<std::string> TGdkClipboard::OtherTargets()
{
    auto Pending = std::make_shared<TPending<std::vector<std::string>>>();
    FDisplay.Post([Pending] {
        gtk_clipboard_request_targets(
            DesktopClipboard(),
            [](GtkClipboard*, GdkAtom* Atoms, gint Count, gpointer Data) {
                std::unique_ptr<std::shared_ptr<TPending<std::vector<std::string>>>> P(
                    static_cast<std::shared_ptr<TPending<std::vector<std::string>>>*>(Data));
                std::vector<std::string> Names;
                for (gint I = 0; I < Count; ++I) {
                    gchar* Name = gdk_atom_name(Atoms[I]);
                    Names.emplace_back(Name);
                    g_free(Name);
                }
                (*P)->Set(std::move(Names));
            },
            new std::shared_ptr<TPending<std::vector<std::string>>>(Pending));
    });
    return Pending->Await().value_or(std::vector<std::string>());
}

bool TGdkClipboard::Get(UINT Format, std::vector<uint8_t>& Data)
{
    {
        std::lock_guard<std::mutex> Guard(FLock);
        if (FOwned) {
            auto Found = FKept.find(Format);
            if (Found == FKept.end())
                return false;
            Data = Found->second;
            return true;
        }
    }
    // FLock is released before waiting, since the display thread may need it meanwhile. Text tries
    // its second name if the first fails in the request or the conversion, with up to a second for
    // each; Data is left alone on failure.
    for (const std::string& Target : TargetsOf(Format))
        if (std::optional<std::vector<uint8_t>> Bytes = Request(Target))
            if (std::optional<std::vector<uint8_t>> Block = FromTargetBytes(Format, *Bytes)) {
                Data = std::move(*Block);
                return true;
            }
    return false;
}

bool TGdkClipboard::Has(UINT Format)
{
    {
        std::lock_guard<std::mutex> Guard(FLock);
        if (FOwned)
            return FKept.count(Format) > 0;
    }
    // Only names are compared and no data is fetched, so a Get after a true answer can still fail.
    const std::vector<std::string> Offered = OtherTargets(), Wanted = TargetsOf(Format);
    return std::any_of(Wanted.begin(), Wanted.end(), [&](const std::string& T) {
        return std::find(Offered.begin(), Offered.end(), T) != Offered.end();
    });
}

} // namespace gdkdesk
