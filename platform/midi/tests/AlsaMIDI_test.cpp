// The ALSA sequencer backend. These machines have no sequencer device: there the backend must
// list nothing and say so once; where /dev/snd/seq exists, a peer client's ports get their
// Windows names and carry messages.
#include "platform/midi/MIDIPorts.h"
#include "platform/midi/tests/MIDITestLog.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

// Asks for read and write, so a device this user may not open counts as missing.
bool HaveSequencer()
{
    return access("/dev/snd/seq", R_OK | W_OK) == 0;
}

// Each test gets a new backend, because a start is tried once per backend and its failure is
// logged only then.
class AlsaMIDI : public ::testing::Test {
protected:
    void SetUp() override
    {
        miditest::ClearLog();
        SetMIDILog(miditest::KeepLogLine);
        UseMIDIBackend(MakeAlsaMIDIBackend("Velvona"));
    }
    void TearDown() override
    {
        SetMIDILog(nullptr);
        // Throws if a test left a port open. Null drops this backend, and a later listing makes
        // the default one.
        UseMIDIBackend(nullptr);
    }
};

// Two count calls but one line: the second finds the start already tried.
TEST_F(AlsaMIDI, WithoutTheSequencerListsNothingAndSaysSoOnce)
{
    if (HaveSequencer())
        GTEST_SKIP() << "this machine has an ALSA sequencer: AlsaMIDI.NamesAndCarries runs instead";
    EXPECT_EQ(MIDIInCount(), 0u);
    EXPECT_EQ(MIDIOutCount(), 0u);
    const std::vector<std::string> Lines = miditest::Logged();
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_NE(Lines[0].find("ALSA sequencer"), std::string::npos) << Lines[0];
}

// Plays a second client on the sequencer: its ports must show up under their Windows names, and a
// note sent to one must arrive.
TEST_F(AlsaMIDI, NamesAndCarries)
{
    if (!HaveSequencer())
        GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is missing)";
    snd_seq_t* Peer = nullptr;
    ASSERT_EQ(snd_seq_open(&Peer, "default", SND_SEQ_OPEN_DUPLEX, 0), 0);
    snd_seq_set_client_name(Peer, "vn peer");
    // The flags are the peer's view: a port others may read is an input for us, one they may write
    // an output.
    const unsigned Sends = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    const unsigned Takes = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    const unsigned Type = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
    int Taking = -1;
    // All three ports send, but only the first and third take, so the third must be named
    // MIDIOUT2: numbers run within a direction.
    for (unsigned Caps : {Sends | Takes, Sends, Sends | Takes}) {
        const int Port = snd_seq_create_simple_port(Peer, "port", Caps, Type);
        if (Taking < 0)
            Taking = Port;
    }
    std::vector<std::u16string> Ins, Outs;
    for (uint32_t I = 0, N = MIDIInCount(); I < N; ++I) {
        TMIDIPortCaps Caps;
        MIDIInCaps(I, Caps);
        if (Caps.Name.find(u"vn peer") != std::u16string::npos)
            Ins.push_back(Caps.Name);
    }
    int32_t PeerOut = -1;
    // Counting lists afresh, so it is done once; PeerOut is an index into this list, which Open
    // reads.
    for (uint32_t I = 0, N = MIDIOutCount(); I < N; ++I) {
        TMIDIPortCaps Caps;
        MIDIOutCaps(int32_t(I), Caps);
        if (Caps.Name.find(u"vn peer") != std::u16string::npos) {
            if (PeerOut < 0)
                PeerOut = int32_t(I);
            Outs.push_back(Caps.Name);
        }
    }
    EXPECT_EQ(Ins, (std::vector<std::u16string>{u"vn peer", u"MIDIIN2 (vn peer)", u"MIDIIN3 (vn peer)"}));
    EXPECT_EQ(Outs, (std::vector<std::u16string>{u"vn peer", u"MIDIOUT2 (vn peer)"}));

    ASSERT_GE(PeerOut, 0);
    std::unique_ptr<TMIDIOut> Out;
    ASSERT_EQ(TMIDIOut::Open(PeerOut, Out), MMSYSERR_NOERROR);
    ASSERT_EQ(Out->ShortMsg(0x403C90), MMSYSERR_NOERROR);
    snd_seq_event_t* Event = nullptr;
    // Waits until the event comes, as the peer was opened in blocking mode.
    ASSERT_GE(snd_seq_event_input(Peer, &Event), 0);
    EXPECT_EQ(Event->type, SND_SEQ_EVENT_NOTEON);
    EXPECT_EQ(Event->dest.port, Taking);
    EXPECT_EQ(Event->data.note.note, 0x3C);
    EXPECT_EQ(Event->data.note.velocity, 0x40);
    Out.reset();
    snd_seq_close(Peer);
}

} // namespace
