// The other process of the bridge tests: a client bridge on the address given with -address,
// with a data share 3 of PeerDataShareSize bytes. It answers the test commands of
// BridgeTestCommands.h and prints its events ("connected", "disconnected REASON", "changed
// INDEX", "note N"). Commands on its standard input, one a line:
//   mute                      stop answering requests (pings go on)
//   send CMD FLAGS P0         send a message; with bmfWantReply prints "reply OK P3" later
//   resize-raw INDEX SIZE     ask for a resize as a peer might; prints "resize-reply OK" when released
//   resize INDEX SIZE KEEP    ResizeShare; prints "ok RESULT"
//   size INDEX | peek INDEX OFFSET | poke INDEX OFFSET VALUE
//   exit                      close the bridge and end (also at the end of the input)
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Units/host/Bridge.h"
#include "Units/host/tests/BridgeTestCommands.h"
#include "Units/host/tests/programs/PeerLoop.h"
#include "platform/vcl/Synchronize.h"

using namespace vntest;

namespace {
using peerloop::Say;

std::atomic<bool> Muted{false};

void Handle(TBridge& Bridge, TBridgeMessage& Msg)
{
    switch (Msg.Command()) {
    case cmdEcho:
        Msg.SetParam(1, Msg.Param(0) * 2);
        Msg.SetAsString(Msg.AsString() + u"!");
        break;
    case cmdCallMeBack:
        if (TBridgeMessage* Back = Bridge.RequestMessage(0)) {
            Back->SetCommand(cmdCallBack);
            Back->SetFlags(bmfWantReply | (Msg.Param(1) ? bmfGUIThread : 0));
            Back->SetParam(0, Msg.Param(0));
            Back->SetParam(1, Msg.Param(1));
            Back->SetParam(2, Msg.Param(2));
            if (Bridge.SendMessage(0, Back, false))
                Msg.SetParam(3, Back->Param(3));
            Back->Release();
        }
        break;
    case cmdNote:
        Say("note " + std::to_string(Msg.Param(0)));
        break;
    default:
        break;
    }
    if (Muted)
        Msg.SetFlags(Msg.Flags() & ~bmfWantReply);
}
} // namespace

int main(int argc, char** argv)
{
    std::string Address;
    for (int I = 1; I + 1 < argc; ++I)
        if (std::strcmp(argv[I], "-address") == 0)
            Address = argv[I + 1];
    if (Address.empty())
        return 2;
    auto Bridge = std::make_unique<TBridge>(
        Address, 1996, 0, TBridgeClock{},
        std::vector<TShareInitInfo>{{3, PeerDataShareSize, 0, NewBridgeShare<TBridgeDataShare>}});
    Bridge->FOnConnected = [](TBridge&) { Say("connected"); };
    Bridge->FOnDisconnected = [](TBridge&, int Reason) { Say("disconnected " + std::to_string(Reason)); };
    Bridge->FOnShareMemoryChanged = [](TBridge&, int Index) { Say("changed " + std::to_string(Index)); };
    Bridge->FOnReceiveMessage = [](TBridge& B, int, TBridgeMessage& Msg) { Handle(B, Msg); };
    Bridge->Start();

    std::vector<std::thread> Workers;
    peerloop::RunCommands([&](std::istringstream& In, bool& Running) {
        std::string Command;
        In >> Command;
        if (Command == "mute") {
            Muted = true;
            Say("ok");
        } else if (Command == "send") {
            uint32_t Cmd = 0, Flags = 0;
            int64_t P0 = 0;
            In >> Cmd >> Flags >> P0;
            TBridgeMessage* Msg = Bridge->RequestMessage(0);
            Msg->SetCommand(Cmd);
            Msg->SetFlags(Flags);
            Msg->SetParam(0, P0);
            if (Flags & bmfWantReply) {
                Workers.emplace_back([&Bridge, Msg] {
                    const bool Ok = Bridge->SendMessage(0, Msg, false);
                    Say("reply " + std::to_string(Ok) + " " + std::to_string(Msg->Param(3)));
                    Msg->Release();
                });
            } else {
                Say("ok " + std::to_string(Bridge->SendMessage(0, Msg, true)));
            }
        } else if (Command == "resize-raw") {
            int64_t Index = 0, Size = 0;
            In >> Index >> Size;
            TBridgeMessage* Msg = Bridge->RequestMessage(0);
            Msg->SetCommand(bcResizeShare);
            Msg->SetFlags(bmfWantReply);
            Msg->SetParam(0, Index);
            Msg->SetParam(1, Size);
            Workers.emplace_back([&Bridge, Msg] {
                Say("resize-reply " + std::to_string(Bridge->SendMessage(0, Msg, true)));
            });
            Say("ok");
        } else if (Command == "resize") {
            int Index = 0, Keep = 0;
            int64_t Size = 0;
            In >> Index >> Size >> Keep;
            Say("ok " + std::to_string(Bridge->ResizeShare(Index, Size, Keep != 0)));
        } else if (Command == "size") {
            int Index = 0;
            In >> Index;
            Say(std::to_string(Bridge->GetShareBlockSize(Index)));
        } else if (Command == "peek" || Command == "poke") {
            int Index = 0, Value = 0;
            int64_t Offset = 0;
            In >> Index >> Offset >> Value;
            uint8_t* Data = Bridge->GetData(Index);
            if (!Data || Offset < 0 || Offset >= Bridge->GetShareBlockSize(Index)) {
                Say("fail");
            } else if (Command == "poke") {
                Data[Offset] = uint8_t(Value);
                Say("ok");
            } else {
                Say(std::to_string(Data[Offset]));
            }
        } else if (Command == "exit") {
            Running = false;
        } else {
            Say("unknown");
        }
    });
    // Waiters are released first, so that the workers end before the bridge goes.
    Bridge->Disconnect(2);
    for (std::thread& Worker : Workers)
        Worker.join();
    Bridge.reset();
    return 0;
}
