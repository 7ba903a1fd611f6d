#pragma once
// The core's cursors as the desktop shows them: pictures as cursors of their own, the
// standard ones by their theme names, and none as a blank cursor.
#include <memory>
#include <optional>

#include "platform/win/Cursors.h"

typedef struct _GdkCursor GdkCursor;

namespace gdkdesk {

// What to show, read on the core's side: a picture, or the theme name of a standard cursor.
struct TCursorLook {
    std::optional<TIconInfo> Picture;
    const char* Name = nullptr; // nullptr with no picture: blank
};
TCursorLook CursorLookOf(HCURSOR Cursor, bool Showing);

// Display thread: the GDK cursor for a look; the caller unreferences it.
GdkCursor* GdkCursorOf(const TCursorLook& Look);

} // namespace gdkdesk
