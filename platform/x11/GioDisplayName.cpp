/*
 * Gets the name to show for a path with a blocking GIO query, passing the path as UTF-8 and the
 * answer back as UTF-16.
 */
#include "platform/x11/GioDisplayName.h"

#include <gio/gio.h>

#include "platform/win/CodePage.h"

std::u16string ShellDisplayName(const std::u16string& Path)
{
    if (Path == u"/")
        return Path;
    GFile* File = g_file_new_for_path(Utf16ToUtf8(Path).c_str());
    GFileInfo* Info = g_file_query_info(File, G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME, G_FILE_QUERY_INFO_NONE,
                                        nullptr, nullptr);
    std::u16string Name;
    // A failed query returns null, and Name then stays empty.
    if (Info) {
        Name = Utf8ToUtf16(g_file_info_get_display_name(Info));
        g_object_unref(Info);
    }
    g_object_unref(File);
    return Name;
}
