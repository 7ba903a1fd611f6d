#pragma once
// What a drag carries between this program and others: files as a text/uri-list of file://
// URIs, text and registered formats as the clipboard's targets; and the desktop's drag actions
// as drop effects.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/DragDrop.h"

namespace gdkdesk {

constexpr const char* UriListTarget = "text/uri-list";

// Each target a drag offers with its bytes, in order of preference.
using TDragOffer = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
TDragOffer OfferOf(const TDragData& Data);

// Of another program's targets, those to fetch for a drag's data, in order.
std::vector<std::string> WantedTargets(const std::vector<std::string>& Offered);
// The drag's data from the bytes fetched, by target.
TDragData DataOf(const std::map<std::string, std::vector<uint8_t>>& Fetched);

std::string UriListOf(const std::vector<std::u16string>& Files);
// The local files of a URI list; other URIs and comments are left out.
std::vector<std::u16string> FilesOf(std::string_view UriList);

// GdkDragAction flags and DROPEFFECT_ flags.
DWORD EffectsOf(int Actions);
int ActionsOf(DWORD Effects);
// The one action a drag suggests with these MK_ keys held: Ctrl copies, Shift moves, both
// link, and otherwise a move where allowed.
int SuggestedAction(DWORD Allowed, DWORD Keys);
// The one action to answer for the effects a target takes, the suggested one if among them.
int ChosenAction(DWORD Effects, int Suggested);

} // namespace gdkdesk
