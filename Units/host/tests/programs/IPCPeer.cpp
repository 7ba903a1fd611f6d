// The other process of the pipe tests: opens a pipe end as told on its standard input, one command
// a line, and answers each on its standard output.
//   own ADDRESS                          hold the family lock of ADDRESS
//   multi-reader|multi-writer ADDRESS PAYLOAD BLOCKS
//   single-reader ADDRESS SIZE AUTO      AUTO 1: acknowledge each read at once
//   single-writer ADDRESS SIZE
//   write LENGTH FIRST TIMEOUT           LENGTH bytes FIRST, FIRST + 1, ...; answers the count
//   read SIZE TIMEOUT                    answers the count and the bytes in hex
//   finished                             ReadFinished
//   poke32|poke64 OFFSET VALUE           writes into the pipe's shared memory
//   die-in MS                            answers, then kills itself with SIGKILL after MS
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Units/host/IPC.h"
#include "platform/win/NamedObjectOwner.h"

int main()
{
    TNamedObjectOwner Owner;
    std::unique_ptr<TInterProcessPipe> Pipe;
    TSharedMemory* Share = nullptr;
    std::string Line;
    while (std::getline(std::cin, Line)) {
        std::istringstream In(Line);
        std::string Command, Address;
        In >> Command;
        std::string Answer = "ok";
        if (Command == "own") {
            In >> Address;
            Answer = Owner.Acquire(Address) ? "ok" : "fail";
        } else if (Command == "multi-reader" || Command == "multi-writer") {
            int64_t Payload = 0;
            uint32_t Blocks = 0;
            In >> Address >> Payload >> Blocks;
            std::unique_ptr<TMultiMessagePipe> Multi;
            if (Command == "multi-reader")
                Multi = std::make_unique<TMultiMessageReader>();
            else
                Multi = std::make_unique<TMultiMessageWriter>();
            Answer = Multi->Open(Address, Payload, Blocks) ? "ok" : "fail";
            Share = &Multi->Share;
            Pipe = std::move(Multi);
        } else if (Command == "single-reader" || Command == "single-writer") {
            int64_t Size = 0;
            int Auto = 0;
            In >> Address >> Size >> Auto;
            std::unique_ptr<TSingleMessagePipe> Single;
            if (Command == "single-reader")
                Single = std::make_unique<TSingleMessageReader>(Auto != 0);
            else
                Single = std::make_unique<TSingleMessageWriter>();
            Answer = Single->Open(Address, Size, 0) ? "ok" : "fail";
            Share = &Single->Share;
            Pipe = std::move(Single);
        } else if (Command == "write" && Pipe) {
            int64_t Length = 0;
            unsigned First = 0;
            uint32_t Timeout = 0;
            In >> Length >> First >> Timeout;
            std::vector<uint8_t> Bytes(static_cast<size_t>(std::max<int64_t>(Length, 0)));
            for (size_t I = 0; I < Bytes.size(); ++I)
                Bytes[I] = uint8_t(First + I);
            Answer = std::to_string(Pipe->Write(Bytes.data(), Length, Timeout));
        } else if (Command == "read" && Pipe) {
            int64_t Size = 0;
            uint32_t Timeout = 0;
            In >> Size >> Timeout;
            std::vector<uint8_t> Bytes(static_cast<size_t>(std::max<int64_t>(Size, 0)));
            const int64_t N = Pipe->Read(Bytes.data(), Size, Timeout);
            Answer = std::to_string(N) + " ";
            for (int64_t I = 0; I < N; ++I) {
                char Hex[3];
                std::snprintf(Hex, sizeof Hex, "%02x", Bytes[size_t(I)]);
                Answer += Hex;
            }
        } else if (Command == "finished" && Pipe) {
            Pipe->ReadFinished();
        } else if ((Command == "poke32" || Command == "poke64") && Share && Share->Memory()) {
            int64_t Offset = 0, Value = 0;
            In >> Offset >> Value;
            const size_t Width = Command == "poke32" ? 4 : 8;
            if (Offset < 0 || Offset + int64_t(Width) > Share->Size()) {
                Answer = "fail";
            } else {
                const int32_t Narrow = int32_t(Value);
                std::memcpy(Share->Memory() + Offset, Width == 4 ? static_cast<const void*>(&Narrow) : &Value, Width);
            }
        } else if (Command == "die-in") {
            unsigned Ms = 0;
            In >> Ms;
            std::cout << Answer << std::endl;
            usleep(Ms * 1000);
            raise(SIGKILL);
        } else {
            Answer = "unknown";
        }
        std::cout << Answer << std::endl;
    }
    return 0;
}
