#pragma once
// A note voice of the voice pool; its state and rendering come with the voice code.
class TMixVoice {};
