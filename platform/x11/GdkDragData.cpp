/*
 * Converts a drag's contents and its permitted actions between the core's form and the desktop's.
 * Going out, OfferOf turns files, text and registered formats into pairs of target name and bytes.
 * Coming in, WantedTargets picks which offered targets are worth fetching, and DataOf rebuilds the
 * drag's data from the bytes that arrived. The functions keep no state between calls.
 */
#include "platform/x11/GdkDragData.h"

#include <gdk/gdk.h>

#include "platform/win/Clipboard.h"
#include "platform/win/CodePage.h"
#include "platform/win/MouseInput.h"
#include "platform/x11/GdkClipboard.h"

namespace gdkdesk {

TDragOffer OfferOf(const TDragData& Data)
{
    TDragOffer Offer;
    if (!Data.Files.empty()) {
        const std::string List = UriListOf(Data.Files);
        Offer.emplace_back(UriListTarget, std::vector<uint8_t>(List.begin(), List.end()));
    }
    if (Data.Text) {
        const std::string Utf8 = Utf16ToUtf8(*Data.Text);
        // The same UTF-8 bytes go out under each name text is known by, so the receiver can ask
        // for whichever it knows.
        for (std::string& Target : TargetsOf(CF_UNICODETEXT))
            Offer.emplace_back(std::move(Target), std::vector<uint8_t>(Utf8.begin(), Utf8.end()));
    }
    for (const auto& [Format, Block] : Data.Formats)
        for (std::string& Target : TargetsOf(Format))
            Offer.emplace_back(std::move(Target), ToTargetBytes(Format, Block));
    return Offer;
}

namespace {

bool IsText(const std::string& Target)
{
    for (const std::string& T : TargetsOf(CF_UNICODETEXT))
        if (T == Target)
            return true;
    return false;
}

} // namespace

// Keeps the order offered. Of several text targets the first is kept, as the data holds one text:
// two text names followed by text/uri-list give the first name and the list.
std::vector<std::string> WantedTargets(const std::vector<std::string>& Offered)
{
    std::vector<std::string> Wanted;
    bool TextWanted = false;
    for (const std::string& Target : Offered) {
        const bool Text = IsText(Target);
        if (Target == UriListTarget || (Text && !TextWanted) ||
            (!Text && FindClipboardFormat(Utf8ToUtf16(Target)) != 0))
            Wanted.push_back(Target);
        TextWanted |= Text;
    }
    return Wanted;
}

TDragData DataOf(const std::map<std::string, std::vector<uint8_t>>& Fetched)
{
    TDragData Data;
    // The map runs by name, not by preference, which does no harm as files, text and each format
    // have their own place. A target matching none of them is dropped.
    for (const auto& [Target, Bytes] : Fetched) {
        const std::string_view View(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
        if (Target == UriListTarget)
            Data.Files = FilesOf(View);
        else if (IsText(Target))
            Data.Text = Utf8ToUtf16(View);
        else if (const UINT Format = FindClipboardFormat(Utf8ToUtf16(Target)))
            Data.Formats[Format] = Bytes;
    }
    return Data;
}

// Each entry ends in CR LF, the last one too. A name GLib cannot turn into a URI, such as a
// relative path, is skipped.
std::string UriListOf(const std::vector<std::u16string>& Files)
{
    std::string List;
    for (const std::u16string& File : Files)
        if (gchar* Uri = g_filename_to_uri(Utf16ToUtf8(File).c_str(), nullptr, nullptr)) {
            List += Uri;
            List += "\r\n";
            g_free(Uri);
        }
    return List;
}

// Takes LF and CR LF line ends and a last line without one. For "ab\r\ncd" the first End is 3 and
// the line is cut to "ab"; the next search finds nothing, so End becomes 6, and Start = 7 ends the
// loop.
std::vector<std::u16string> FilesOf(std::string_view UriList)
{
    std::vector<std::u16string> Files;
    size_t Start = 0;
    while (Start < UriList.size()) {
        size_t End = UriList.find('\n', Start);
        if (End == std::string_view::npos)
            End = UriList.size();
        std::string Line(UriList.substr(Start, End - Start));
        Start = End + 1;
        while (!Line.empty() && (Line.back() == '\r' || Line.back() == '\0'))
            Line.pop_back();
        if (Line.empty() || Line[0] == '#')
            continue;
        if (gchar* Name = g_filename_from_uri(Line.c_str(), nullptr, nullptr)) {
            Files.push_back(Utf8ToUtf16(Name));
            g_free(Name);
        }
    }
    return Files;
}

DWORD EffectsOf(int Actions)
{
    return ((Actions & GDK_ACTION_COPY) ? DROPEFFECT_COPY : 0) | ((Actions & GDK_ACTION_MOVE) ? DROPEFFECT_MOVE : 0) |
           ((Actions & GDK_ACTION_LINK) ? DROPEFFECT_LINK : 0);
}

int ActionsOf(DWORD Effects)
{
    return ((Effects & DROPEFFECT_COPY) ? GDK_ACTION_COPY : 0) | ((Effects & DROPEFFECT_MOVE) ? GDK_ACTION_MOVE : 0) |
           ((Effects & DROPEFFECT_LINK) ? GDK_ACTION_LINK : 0);
}

namespace {

// Tries move, then copy, then link: copy and link together give copy, no effect gives 0.
int FirstOf(DWORD Effects)
{
    for (DWORD Effect : {DROPEFFECT_MOVE, DROPEFFECT_COPY, DROPEFFECT_LINK})
        if (Effects & Effect)
            return ActionsOf(Effect);
    return 0;
}

} // namespace

int SuggestedAction(DWORD Allowed, DWORD Keys)
{
    const bool Control = Keys & MK_CONTROL, Shift = Keys & MK_SHIFT;
    const DWORD Asked = Control && Shift ? DROPEFFECT_LINK : Control ? DROPEFFECT_COPY : Shift ? DROPEFFECT_MOVE : 0;
    // Keys asking for something not allowed count as no keys: Ctrl with only move and link allowed
    // gives move.
    return FirstOf(Asked & Allowed ? Asked : Allowed);
}

// Effects that hold neither copy, move nor link give 0, which refuses the drag.
int ChosenAction(DWORD Effects, int Suggested)
{
    return (ActionsOf(Effects) & Suggested) ? Suggested : FirstOf(Effects);
}

} // namespace gdkdesk
