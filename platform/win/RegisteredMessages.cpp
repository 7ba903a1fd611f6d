/*
 * Keeps one process-wide table of message names and numbers behind a mutex. Registering folds the
 * name, returns the number it already has or hands out the next one, and a second map leads from
 * the number back to the name. Entries are not removed, so a number keeps its meaning while the
 * process runs.
 */
#include "platform/win/RegisteredMessages.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Changes a to z only: "Ab1" becomes "AB1", and letters outside ASCII keep their case.
std::u16string FoldCase(std::u16string_view Name)
{
    std::u16string Folded(Name);
    for (char16_t& C : Folded)
        if (C >= u'a' && C <= u'z')
            C = char16_t(C - u'a' + u'A');
    return Folded;
}

struct TRegistry {
    std::mutex Lock;
    std::unordered_map<std::u16string, UINT> Numbers;
    std::unordered_map<UINT, std::u16string> Names; // as first registered
    UINT Next = FirstRegisteredMessage;
};

TRegistry& Registry()
{
    static TRegistry R;
    return R;
}

} // namespace

UINT RegisterWindowMessage(std::u16string_view Name)
{
    if (Name.empty())
        return 0;
    TRegistry& R = Registry();
    std::u16string Key = FoldCase(Name);
    std::lock_guard<std::mutex> Guard(R.Lock);
    auto Found = R.Numbers.find(Key);
    if (Found != R.Numbers.end())
        return Found->second;
    // Reached once 0x4000 names are taken; names registered earlier are still found above.
    if (R.Next > LastRegisteredMessage)
        return 0;
    UINT Number = R.Next++;
    R.Numbers.emplace(std::move(Key), Number);
    R.Names.emplace(Number, Name);
    return Number;
}

UINT FindWindowMessage(std::u16string_view Name)
{
    TRegistry& R = Registry();
    std::u16string Key = FoldCase(Name);
    std::lock_guard<std::mutex> Guard(R.Lock);
    auto Found = R.Numbers.find(Key);
    return Found == R.Numbers.end() ? 0 : Found->second;
}

std::u16string GetWindowMessageName(UINT Msg)
{
    TRegistry& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    auto Found = R.Names.find(Msg);
    return Found == R.Names.end() ? std::u16string() : Found->second;
}
