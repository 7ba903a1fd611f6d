/*
 * Converts display scaling between the PPI values the GUI uses and the step indexes of the
 * settings boxes. Reading takes the values in memory, while writing only stores them, so
 * CurrentDisplayScalingChoice does not show a change that was just written.
 */
#include "engine/app/DisplayScalingSettings.h"

#include "Units/base/QuickRegIniFile.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/SharedGUISettings.h"

TDisplayScalingChoice CurrentDisplayScalingChoice()
{
    TDisplayScalingChoice Choice;
    Choice.Main = GetPPIStepIndex(PPISettings.Main);
    Choice.Popups = GetPPIStepIndex(PPISettings.Popups);
    Choice.Toolbars = GetPPIStepIndex(PPISettings.Toolbars);
    Choice.Cursors = GetPPIStepIndex(PPISettings.Cursors);
    // Whole multiples of 96, with the remainder dropped: 192 gives 2, and 144 gives 1, which would
    // be written back as 96.
    Choice.Rounded = PPISettings.Rounded / 96;
    Choice.TruePPI = PPISettings.TruePPI;
    Choice.ThickPixels = PPIFlags & 1;
    return Choice;
}

void WriteDisplayScaling(const TDisplayScalingChoice& Choice)
{
    TQuickRegIniFile User;
    User.WriteInteger(SharedGUISettingsKey, u"Main PPI", PPIOfStepIndex(Choice.Main));
    User.WriteInteger(SharedGUISettingsKey, u"Popups PPI", PPIOfStepIndex(Choice.Popups));
    User.WriteInteger(SharedGUISettingsKey, u"Toolbars PPI", PPIOfStepIndex(Choice.Toolbars));
    User.WriteInteger(SharedGUISettingsKey, u"Cursors PPI", PPIOfStepIndex(Choice.Cursors));
    User.WriteInteger(SharedGUISettingsKey, u"Rounded PPI", Choice.Rounded * 96);
    User.WriteInteger(SharedGUISettingsKey, u"True PPI", Choice.TruePPI);
    User.WriteInteger(SharedGUISettingsKey, u"PPI flags", Choice.ThickPixels ? 1 : 0);
}
