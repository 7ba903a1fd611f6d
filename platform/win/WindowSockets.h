#pragma once
// Inside the window core: the Unix sockets of published windows. Each public class has one in a
// folder only the user can enter ($XDG_RUNTIME_DIR/velvona, else velvona in the user's temporary
// folder), and both ends check that the other runs as the expected user.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/WindowFrames.h"

namespace wincore {

using TDeadline = std::chrono::steady_clock::time_point;

// The socket of a class; empty when the folder is not private (or cannot be made, with Make) or
// the class name cannot name a socket there.
std::string ClassSocketPath(const std::string& ClassName, bool Make);
bool ValidSocketName(const std::string& ClassName);

// This process's user, unless a test expects another one.
uid_t ExpectedPeerUid();
void SetExpectedPeerUid(std::optional<uid_t> Uid);
bool PeerIsExpected(int Fd);

// A connected, non-blocking socket to Path whose listener is the expected user; -1 when nobody
// listens there (TimedOut false) or no connection came by the deadline (TimedOut true).
int ConnectSocket(const std::string& Path, TDeadline Deadline, bool& TimedOut);
// Whether a listener accepts connections at Path: a socket file nobody answers is stale.
bool SocketAnswers(const std::string& Path);

enum class TIoResult { Done, Closed, TimedOut };
TIoResult WriteAll(int Fd, const std::vector<uint8_t>& Bytes, TDeadline Deadline);
enum class TReadStep { Complete, NeedMore, Closed };
// Reads what has arrived, up to the end of the frame; Closed also for a bad frame.
TReadStep ReadAvailable(int Fd, TFrameReader& Reader);
// Reads until Reader holds a complete frame; Closed also for a bad one.
TIoResult ReadFrame(int Fd, TFrameReader& Reader, TDeadline Deadline);

} // namespace wincore
