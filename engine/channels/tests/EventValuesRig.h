#pragma once
// The event-value service over a fresh rack, song and mixer track table, with recording links,
// a fake glide list and a fake native plugin for parameters.
#include "ChannelRig.h"
#include "engine/channels/EventValues.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/win/CodePage.h"
// Same name as the channel level tests' plugin, so that a unity build sees one definition.
#define VN_PLUG_NAME "EventRecorder"
#include "Units/host/tests/plugins/TestPlug.h"

#include <map>
#include <string>
#include <vector>

// Lines are added in call order, so a test can compare the whole list and catch missing, extra or
// swapped calls.
class TRecordingEventValueLinks : public TEventValueLinks {
public:
    static std::string U8(const std::u16string& S) { return Utf16ToUtf8(S); }

    void RefreshControl(int32_t ID, int32_t Value) override { Calls.push_back("Refresh " + Hex(ID) + " " + std::to_string(Value)); }
    void SetFXTrackVolumeLabel(int32_t Track, const std::u16string& Text) override
    {
        Calls.push_back("Label " + std::to_string(Track) + " '" + U8(Text) + "'");
    }
    void ShowHintValue(const std::u16string& Caption, int32_t Value, int32_t Max) override
    {
        Calls.push_back("Hint " + U8(Caption) + " " + std::to_string(Value) + "/" + std::to_string(Max));
    }
    void ShowHintValue_Vol(int32_t Value, int32_t Max) override
    {
        Calls.push_back("HintVol " + std::to_string(Value) + "/" + std::to_string(Max));
    }
    void ShowHintValue_Pan(int32_t Value, int32_t Max) override
    {
        Calls.push_back("HintPan " + std::to_string(Value) + "/" + std::to_string(Max));
    }
    void ShowHintValue_Time(const std::u16string& Caption, int32_t Value) override
    {
        Calls.push_back("HintTime " + U8(Caption) + " " + std::to_string(Value));
    }
    void ShowHintText(const std::u16string& Caption, const std::u16string& Text) override
    {
        Calls.push_back("HintText " + U8(Caption) + ": " + U8(Text));
    }
    bool IsRecordingValues() override { return Recording; }
    void StartPlaybackOnInput() override { Calls.push_back("StartOnInput"); }
    bool IsMultiLinkLearning() override { return Learning; }
    // The suffix tells whether the calling thread held the mixer lock. MixLock must be set before
    // this runs, which the rig's constructor does.
    void AddMultiLinkID(int32_t ID) override { Calls.push_back("MultiLink " + Hex(ID) + (MixLock->IsHeldByCurrentThread() ? " locked" : "")); }
    void ReleaseChannelVoices(TChannel&) override { Calls.push_back("ReleaseChannelVoices"); }
    // Logs the title and the text offered before answering. On a cancel it returns false and
    // leaves Text as it was.
    bool EditName(const std::u16string& Title, std::u16string& Text) override
    {
        Calls.push_back("EditName " + U8(Title) + " [" + U8(Text) + "]");
        if (!Answer)
            return false;
        Text = *Answer;
        return true;
    }
    // The cast lets negative IDs print as eight digits, for example -5 as FFFFFFFB. Eight digits
    // and the closing zero fit in the buffer.
    static std::string Hex(int32_t ID)
    {
        char B[16];
        std::snprintf(B, sizeof B, "%08X", uint32_t(ID));
        return B;
    }
    // Matches a complete line, so any suffix such as " locked" has to be part of the text asked
    // for.
    bool Has(const std::string& Call) const { return std::find(Calls.begin(), Calls.end(), Call) != Calls.end(); }

    std::vector<std::string> Calls;
    bool Recording = false, Learning = false;
    // Not owned: the string must live until the editor has been called.
    const std::u16string* Answer = nullptr;  // the name editor's; nullptr: cancelled
    TPICriticalSection* MixLock = nullptr;
};

// Nothing moves over time here. Goals holds the glides in progress, one for each ID, and Added
// keeps every request ever made.
class TFakeGlides : public TValueGlides {
public:
    bool FindGoal(int32_t ID, int32_t& Goal) override
    {
        const auto It = Goals.find(ID);
        if (It == Goals.end())
            return false;
        Goal = It->second;
        return true;
    }
    void RemoveGlides(int32_t ID) override { Goals.erase(ID); }
    void AddSmoothedControl(int32_t ID, int32_t Target, int32_t Smoothing, int32_t Flags) override
    {
        // A second request for an ID replaces its goal, while Added below gets another entry.
        // RemoveGlides does not shorten that history.
        Goals[ID] = Target;
        Added.push_back({ID, Target, Smoothing, Flags});
    }
    struct TAdded {
        int32_t ID, Target, Smoothing, Flags;
    };
    std::map<int32_t, int32_t> Goals;
    std::vector<TAdded> Added;
};

// Four parameters kept as set; parameter 1 reports itself centred. Names: section 0 the
// parameter's, 1 its value's, 2 a key's.
class TParamPlug : public TTestPlug {
public:
    TParamPlug() : TTestPlug(nullptr, 0, 0, 4) {}
    // The answer 4 for parameter 1 is what the service reports as EF_Centred; other requests get
    // 0.
    intptr_t Dispatcher(intptr_t ID, intptr_t Index, intptr_t) override { return ID == 26 && Index == 1 ? 4 : 0; }
    // Index must be 0..3, the size of Params. The flags are kept as they came, so a test can check
    // what the service passed on.
    int32_t ProcessParam(int32_t Index, int32_t Value, int32_t RECFlags) override
    {
        LastFlags = RECFlags;
        return UpdateParam(Params[Index], Value, RECFlags);
    }
    void GetName(int32_t Section, int32_t Index, int32_t Value, char* Name) override
    {
        // The service is expected to drop the "^a " mark: parameter 3 shows up as "Cutoff 3".
        const std::string S = Section == 0 ? "^a Cutoff " + std::to_string(Index)
                            : Section == 1 ? std::to_string(Value) + " Hz"
                                           : "Key " + std::to_string(Index);
        // Name must have room for 261 bytes; longer text would be cut and still closed with a
        // zero.
        std::snprintf(Name, 261, "%s", S.c_str());
    }
    int32_t Params[4] = {};
    int32_t LastFlags = -1;
};

// The slot or channel gets a native plugin in place; closing it deletes the plugin.
inline TParamPlug& GiveParamPlugin(TDSPPlugin& P)
{
    auto* Plug = new TParamPlug;
    P.BrivoPlug = Plug;
    P.PluginType = PluginType_Native;
    // Must match the size of Params, since the service refuses a parameter index from this count
    // upwards.
    P.NumParams = 4;
    return *Plug;
}

struct TEventValuesRig : TChannelRig {
    TEventValuesRig()
    {
        Mixer.CreateFXTracks();
        Mixer.ResetFXTracks();
        // Needed before the first tweak while link learning is on, because the recorder asks this
        // lock who holds it.
        ValueLinks.MixLock = &SongRig.Mix.MixLock;
        ValueLinks.Glides = &Glides;
        // Channels 0 to 2 exist afterwards; tests rely on channel 3 being absent.
        for (int32_t I = 0; I < 3; ++I)
            Add();
        // Cleared last, so that the count covers the test's own writes and not the setup.
        SongRig.Posts.ProjectChangedCount = 0;
    }
    // The index must name an existing channel, as the pointer is followed at once.
    TPublicChannel& Chan(int32_t I) { return *Rack.ChanList.GetChannel(I); }

    TMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Hosting, TrackLinks};
    TRecordingEventValueLinks ValueLinks;
    TFakeGlides Glides;
    // Stays last because it is built on the rack, the mixer and the links, and so it is also
    // destroyed before them.
    TEventValues Values{Rack, Mixer, ValueLinks};
};
