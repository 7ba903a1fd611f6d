#pragma once
// Moving data and single values over the clipboard: a stream to or from a format (the audio
// clipboard and the other private formats), text, a number as text, and a pasted text read as
// a value between 0 and 1 (knobs and sliders take 50%, 0.5 or 1/2). Nothing here raises.
#include <string>
#include <string_view>

#include "platform/vcl/Classes.h"
#include "platform/win/Clipboard.h"

// Writes the format's whole block into Stream at its position and rewinds it to 0; nothing
// when the format is absent.
void ReadClipboardToStream(UINT Format, TStream& Stream);
// Replaces the clipboard's contents with the whole stream under Format.
bool WriteStreamToClipboard(UINT Format, TCustomMemoryStream& Stream);

bool SetClipboardText(std::u16string_view Text);
bool GetClipboardText(std::u16string& Text); // false when the clipboard holds no text
bool IsClipboardTextAvailable();

// General format, 15 significant digits, "." as decimal separator.
void CopyFloatToClipboard(double Value);
std::u16string FloatToClipboardText(double Value);

// 50% and 50 give 0.5, 0.25 gives 0.25, 3/4 gives 0.75, 3/0 gives 3; false for no number or a
// text outside 1..63 characters.
bool ParseNormalizedValue(std::u16string_view Text, double& Value);
bool GetClipboardValue(double& Value);
bool PasteNormalizedValue(double& Value); // clamped to 0..1
