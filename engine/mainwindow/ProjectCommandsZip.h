#pragma once
// The files of a zipped project: which samples go into the zip, and how a finished temporary
// file takes the place of an old one (the old one copied into the backup folder first).
#include <string>
#include <vector>

class TChannelRack;
class TPluginHosting;

// Every channel's sample file where it is now (missing ones left out), then the files the
// native plugins say they use; one per bare name (case-insensitive, the first kept, the list's
// own names too).
void CollectSampleFiles(const TChannelRack& Rack, TPluginHosting& Hosting, std::vector<std::u16string>& List);
// False when the temporary file could not take FileName's place; the old file then stays.
bool ReplaceWithTemp(const std::u16string& FileName, const std::u16string& TempName);
// The project of an unpacked zip: the first "*.vnp" in sorted order, else the first "*.vnm";
// empty when there is neither.
std::u16string FindUnzippedProject(const std::u16string& Folder);
