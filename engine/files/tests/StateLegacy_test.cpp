// One small stream per version threshold of the song events, read into a fresh project.
#include <gtest/gtest.h>

#include <functional>

#include "engine/files/StateEventIDs.h"
#include "engine/files/StateReader.h"
#include "engine/files/tests/StateRig.h"
#include "engine/files/tests/StateStreamBuilder.h"

namespace {

// Version is the text the stream builder gets, and Expected needs to be just a piece of
// TStateRig::Dump, because the test searches for it. Spacing and quotes must still match Dump
// exactly.
struct TLegacyCase {
    const char* Version;
    std::function<void(TStateStreamBuilder&)> Events;
    const char* Expected; // a piece of the model's dump
};

// Five little-endian words make one 20-byte note. 0x4002783C is stored as 3C 78 02 40: note 60,
// pitch offset 120, release 2, then 40. At 3.1.5 the release comes back as 64 (hex 40). The last
// byte comes back as CC, although ReadOldNoteRecords alone leaves it at 80.
const std::vector<uint8_t> LegacyNote = LE32s({96, 0x14000, 48, 0x4002783C, int32_t(0x80806440)});

// Neighbouring cases mostly feed the same event to both sides of a threshold. The old volume 100
// reads as 10000 up to 5.3.6 and as 100 from 5.3.7; the link smoothing 5 reads as -20 at 4.6.0 and
// as 5 at 4.6.1. At 8.0.9 colour C0B0A0 loses hex 70 per byte and gives 504030, while C8C1B8 gives
// 565148, the colour of a pattern that sets none, and not the 585148 of that subtraction.
const TLegacyCase LegacyCases[] = {
    {"1.3.9", [](auto& B) { B.Byte(ID_TimeSigNum, 12).Byte(ID_TimeSigBeat, 4); }, "sig 3/4"},
    {"1.4.0", [](auto& B) { B.Byte(ID_TimeSigNum, 12).Byte(ID_TimeSigBeat, 4); }, "sig 3/4"},
    {"1.4.0", [](auto& B) { B.Byte(ID_TimeSigNum, 6).Byte(ID_TimeSigBeat, 4); }, "sig 6/1"},
    {"3.6.2", [](auto& B) { B.Byte(ID_TimeSigNum, 7).Byte(ID_TimeSigBeat, 4); }, "sig 7/4"},
    {"11.9.9", [](auto& B) { B.Byte(ID_TimeSigNum, 32).Byte(ID_TimeSigBeat, 4); }, "sig 16/4"},
    {"12.0.0", [](auto& B) { B.Byte(ID_TimeSigNum, 32).Byte(ID_TimeSigBeat, 4); }, "sig 32/4"},
    {"2.0.9", [](auto& B) { B.Int(ID_PLItemOld, 2 << 16 | 1); }, "00010000 00000060 80010000 e5030000"},
    {"2.1.0", [](auto& B) { B.Int(ID_PLItemOld, 2 << 16 | 1); }, "80010000 00000060 80010000 e5030000"},
    {"3.1.5", [](auto& B) { B.Word(ID_NewPat, 2).Data(ID_PatNoteEvents, LegacyNote); },
     "60000000 00400100 30000000 3c000000 78004040 406480cc"},
    {"3.6.0", [](auto& B) { B.Data(ID_EditorSel, LE32s({10, 20})); }, "selection -1..-1"},
    {"3.6.1", [](auto& B) { B.Data(ID_EditorSel, LE32s({10, 20})); }, "selection 10..20"},
    {"3.6.5", [](auto& B) { B.Data(ID_PLItems, LE32s({0, 2, 5, 0x11, 0})); },
     "00000000 02000000 05000000 75000000 00000000 00000000 000080bf 000080bf"},
    {"3.6.6", [](auto& B) { B.Data(ID_PLItems, LE32s({0, 2, 5, 0x11, 0, 0, 0})); },
     "00000000 02000000 05000000 75000000 00000000 00000000 00000000 00000000"},
    {"4.6.0", [](auto& B) { B.Data(ID_CtrlLink0, LE32s({1, 0, 2, 0, 5})); }, "link 0: 1 0 2 4 -20 ''"},
    {"4.6.1", [](auto& B) { B.Data(ID_CtrlLink1, LE32s({1, 0, 2, 0, 5})).Text(ID_CtrlLinkFormula, u"1-Input"); },
     "link 1: 1 0 2 8 5 '1-Input'"},
    {"5.3.6", [](auto& B) { B.Byte(ID_MainVolOld, 100); }, "main volume 10000"},
    {"5.3.7", [](auto& B) { B.Byte(ID_MainVolOld, 100); }, "main volume 100"},
    {"7.9.9", [](auto& B) { B.Text(ID_DataFolder, u"d").Text(ID_Title, u"t"); }, "info 't' '' '' '' '' ''"},
    {"8.0.0", [](auto& B) { B.Text(ID_DataFolder, u"d"); }, "info '' '' '' 'd' '' ''"},
    {"8.0.9", [](auto& B) { B.Word(ID_NewPat, 4).Int(ID_PatColor, 0xC8C1B8).Byte(ID_PatSSBeats, 2); },
     "pattern 4 '' color 565148 ssbeats 2"},
    {"8.0.9", [](auto& B) { B.Word(ID_NewPat, 4).Int(ID_PatColor, 0xC0B0A0); }, "pattern 4 '' color 504030"},
    {"8.1.0", [](auto& B) { B.Word(ID_NewPat, 4).Int(ID_PatColor, 0x504030); }, "pattern 4 '' color 504030"},
    {"11.5.0", [](auto& B) { B.Word(ID_NewPat, 5).Int(ID_TimeMarkerTime, 96).Text(ID_TimeMarkerName, u"m"); },
     "playlist\n  marker 96 mode 0 'm'"},
    {"11.5.1", [](auto& B) { B.Word(ID_NewPat, 5).Int(ID_TimeMarkerTime, 96).Text(ID_TimeMarkerName, u"m"); },
     "pattern 5 '' color 565148 ssbeats 0 ssloop 0\n  marker 96 mode 0 'm'"},
    {"11.5.4", [](auto& B) { B.Text(ID_Title, u"ansi"); }, "info 'ansi'"},
    {"11.5.4", [](auto& B) {
         // The payload is raw RTF closed by a zero byte. The dump must show the bare words, so the
         // group braces and control words have to be gone after loading.
         const std::string Rtf = "{\\rtf1\\ansi Old comments}";
         std::vector<uint8_t> Bytes(Rtf.begin(), Rtf.end());
         Bytes.push_back(0);
         B.Data(ID_CommentsRTF, Bytes);
     }, "info '' '' '' '' 'Old comments' ''"},
    {"11.5.5", [](auto& B) { B.Text(ID_Title, u"юникод"); }, "info 'юникод'"},
};

} // namespace

TEST(StateLegacy, EachVersionThreshold)
{
    for (const TLegacyCase& Case : LegacyCases) {
        SCOPED_TRACE(Case.Version);
        TStateStreamBuilder B(Case.Version);
        Case.Events(B);
        // A new rig per case keeps values of an earlier stream from satisfying the search.
        TStateRig Rig;
        EXPECT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
        // Load also returns StateLoadOK for streams that stop on damage, so the error code has to
        // be checked separately.
        EXPECT_EQ(LastLoadError, 0);
        EXPECT_NE(Rig.Dump().find(Case.Expected), std::string::npos) << Rig.Dump();
    }
}
