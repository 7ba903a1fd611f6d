/*
 * Keeps the stored count in a global and then stores one more.
 */
#include "engine/app/RunCounter.h"

#include "Units/base/QuickRegIniFile.h"

int32_t RunCounter = 0;

void CountThisRun(TQuickRegIniFile& Settings)
{
    RunCounter = Settings.ReadInteger(u"General", u"Run counter", 0);
    Settings.WriteInteger(u"General", u"Run counter", RunCounter + 1);
}
