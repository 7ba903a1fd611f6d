#pragma once
// ".BST" files loaded onto a channel (its templates among them): handed to a plugin that
// takes them itself, read into the channel, or, when they hold a state of another kind,
// applied where that kind belongs.
#include <cstdint>
#include <string>

class TChannel;
class TSampleWork;

// Set while a channel state is read into an existing channel; the reader keeps the channel's
// mixer track then.
extern bool ChannelStateLoading;

// Results of the state reader for a channel state.
enum : int32_t { ChannelStateRead = 0, ChannelStateOfAnotherKind = 5 };

void LoadChannelStateFile(TSampleWork& Work, TChannel& Channel, const std::u16string& FileName);
