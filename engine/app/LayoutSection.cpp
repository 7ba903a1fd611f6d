#include "engine/app/LayoutSection.h"

#include "Units/gui/SharedGUISettings.h"
#include "engine/app/EngineStart.h"
#include "platform/win/CodePage.h"
#include "platform/win/Input.h"
#include "platform/win/Monitors.h"

std::u16string LayoutSection;

void BuildLayoutSectionName()
{
    // The whole virtual desktop, so that adding a second screen counts as a new configuration.
    const auto Text = [](int32_t V) { return Utf8ToUtf16(std::to_string(V)); };
    LayoutSection = WindowsSection + u"\\" + Text(GetSystemMetrics(SM_CXVIRTUALSCREEN)) + u"x" +
                    Text(GetSystemMetrics(SM_CYVIRTUALSCREEN)) + u"x" + Text(PPISettings.Main);
}
