#pragma once
// The files a scan pass looks at: the entries of a native plugin folder, and every file of a
// format below a VST or VST3 folder, collected before any is probed so that each can be reported
// with its place and the count. Sub-folders and hidden entries count; links to folders are not
// entered.
#include <functional>
#include <string>
#include <vector>

// Every entry of Folder but "." and "..", files and folders alike, in file-system order.
std::vector<std::u16string> ListPluginFolderEntries(const std::u16string& Folder);

// The files below Folder whose extension, upper-cased, is UpperExtension (".SO"), in
// file-system order. With BundlesAreCandidates a folder of that extension (a VST3 bundle) is
// itself a candidate and is not entered. EnterFolder is asked before each sub-folder is entered
// and told its path; false ends the whole walk.
std::vector<std::u16string> CollectPluginCandidates(const std::u16string& Folder, const std::string& UpperExtension,
                                                    bool BundlesAreCandidates,
                                                    const std::function<bool(const std::u16string&)>& EnterFolder);
