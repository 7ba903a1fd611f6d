#pragma once
// A playlist-clip voice of its pool; its state and rendering come with the playlist code.
class TPLVoice {};
