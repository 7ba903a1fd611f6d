#!/usr/bin/env python3
"""The settings store after a first start and stop on an empty store, worked out from the
settings' own tables (names, sections and start values), in the store file's text form without
the window layout's sections.

Arguments: program_folder device_entry [plugin]. program_folder ends in "/"; device_entry is
the opened output as its kind digit and name; "plugin" for the plugin build's start."""
import sys

PROGRAM, DEVICE = sys.argv[1], sys.argv[2]
PLUGIN = len(sys.argv) > 3 and sys.argv[3] == "plugin"
APP = "Software\\Quorvane\\Velvona 12"
P = "Plugin version specific\\" if PLUGIN else ""

store = {}


class DWord(int):
    """An integer value the store keeps as a number, not as text."""


def put(section, name, value):
    store.setdefault(section, {})[name] = value if isinstance(value, DWord) else str(value)


# The values of "General": the piano roll's, the editor's, the wallpaper, the metronome and the scopes.
GENERAL = {
    "GhostChannels": 1, "EditableGhosts": 0, "BlackKeys": 1, "KeyDetection": 0, "NotePropLength": 1,
    "AUGlass": 2, "AUZeroCrossing": 0, "AUStretch": 0, "NoteCol": 0, "AUGrid": 0, "AUStep": 0, "AUSlide": 1,
    "BackPicFileName": PROGRAM + "Artwork/Wallpapers/VELVONA dark.png",
    "BackHTMLFileName": PROGRAM + "Artwork/Wallpapers/Default.txt", "BackMode": 2,
    "Metronome number": 1, "Precount time": 1, "Only when recording": 0,
    "Scope Stereo": 0, "Scope Long": 0, "Scope Mode": 1, "Skin": "Default", "Snap": 0,
    "Run counter": 1,
}
for name, value in GENERAL.items():
    put(APP + "\\General", name, value)

# The MIDI switches, the template.
put(APP + "\\" + P + "General", "Enable MIDI output", 0)
put(APP + "\\" + P + "General", "Enable MIDI sync", 0)
put(APP + "\\" + P + "General", "Enable MIDI input", 0 if PLUGIN else 1)
TEMPLATE = "Other/Patch bank/Patch bank.vnp" if PLUGIN else "Minimal/Basic with limiter/Basic with limiter.vnp"
put(APP + "\\" + P + "General", "Template", PROGRAM + "Data/Projects/Templates/" + TEMPLATE)

# The audio output.
OUTPUT = APP + "\\" + P + "Devices\\Audio output"
put(OUTPUT, "Sample rate", 44100)
put(OUTPUT, "Buffer length (DS)", 4096)
if not PLUGIN:
    put(OUTPUT, "Device name", DEVICE)

# The MIDI outputs without a port (no system ports here): the mapper's row, and the plugin
# build's host row, named after the host's MIDI port (none here) and numbered 10.
MIDI_OUTPUT = APP + "\\" + P + "Devices\\MIDI output"
put(MIDI_OUTPUT + "\\Microsoft MIDI Mapper", "Port", -1)
put(MIDI_OUTPUT + "\\Microsoft MIDI Mapper", "Sync", 0)
if PLUGIN:
    put(MIDI_OUTPUT, "Port", 10)
    put(MIDI_OUTPUT, "Sync", 0)

# The settings window's 53 values, in the settings' order, at the controls' designed values
# (the splash on, the rack's linked selection and both mouse buttons, polled hardware buffers,
# autosave every ten minutes; the rest off or 0); in
# the plugin build the slave-tempo box is switched on before anything is read.
CONTROLS = ["AdjustChanNameBox", "DetachPlugsBox", "AutoZipBox", "AutoSelectBox", "AutoZoomBox", "MouseBtnBox",
            "dBMetersBox", "HoldClickBox", "SmootherUpdateBox", "DWMRefreshBox", "SmallScrollBox", "SplashBox",
            "MultithreadGenBox", "MultithreadFXBox", "SmartDisBox", "AlignTickLengthBox", "WindowLimitBox",
            "FastPrevBox", "ReadSampleTempoBox", "NoInitControlsBox", "AutoKeepOnDiskBox", "HPPowerPlanBox",
            "PlugResetBox", "PlayTruncatedNotesBox", "PBTrackingModeBox", "PBTrackingOfsSlider", "ASIOMixInBSBox",
            "AsioTripleBufBox", "BufLOfsSlider", "IPBox", "CloseDSBox", "SlaveTempoBox", "RecAutoBox",
            "AutoRemoteBox", "NoteOnVelLinkSelect", "ReleaseVelLinkSelect", "KbHoldSupportBox", "MuteRelBox",
            "PriorityBox", "SafeOverloadBox", "QVRemoteBox", "PollBox", "HardBufBox", "DS_32BitBufBox",
            "MuteChanSelect", "PLMarkerChanSelect", "PLLiveChanSelect", "MultiChanSelect", "PreviewTrackSelect",
            "UndoCapacitySelect", "UndoKnobBox", "AutoSaveBox", "IntSSBtn"]
DESIGNED = {"SplashBox": 1, "AutoSelectBox": 1, "MouseBtnBox": 1, "PollBox": 1, "HardBufBox": 1, "AutoSaveBox": 2, "IntSSBtn": 1,
            "SlaveTempoBox": 1 if PLUGIN else 0, "AdjustChanNameBox": 1, "SmootherUpdateBox": 1, "DWMRefreshBox": 1,
            "SmartDisBox": 1, "FastPrevBox": 1, "ReadSampleTempoBox": 1, "AutoKeepOnDiskBox": 1, "HPPowerPlanBox": 1,
            "PlugResetBox": 1, "AutoRemoteBox": 1, "KbHoldSupportBox": 1, "SafeOverloadBox": 1, "UndoKnobBox": 1,
            "IPBox": 3, "PriorityBox": 2, "NoteOnVelLinkSelect": 1, "ReleaseVelLinkSelect": 1,
            "UndoCapacitySelect": 100}
assert len(CONTROLS) == 53
for name in CONTROLS:
    put(APP + "\\General\\MIDIForm", name, DESIGNED.get(name, 0))
put(APP + "\\General\\MIDIForm", "SyncType", 0)

# The general option group, groups 1 to 4.
MAIN = APP + "\\General\\TamborelMainForm"
OPTION_BUTTONS = {"KbToMIDIBtn": 1, "MetronomeBtn": 0, "PrecountBtn": 1, "BlendRecordBtn": 0,
                  "LoopRecordBtn": 0, "AutoScrollBtn": 0}
BOOLS = {"LockToolbars": 0, "Show avail mem": 0, "EnableNews": 1, "RecMustPlay": 0, "RemSeekTime": 1,
         "SBAutoHide": 0, "SBThumbnails": 1, "PB_AutoOnly": 0, "PB_EmptyPat": 0, "Tap_Mute": 1,
         "EELiveClipProg": 1, "EELiveTrackProg": 1, "EEShowClipContent": 1, "TimeDisp_Min": 0,
         "TimeDisp_Beat": 0, "FlatPluginMenu": 0, "ChanRackMixerTrk": 0, "MuteRemovedSteps": 0}
INTEGERS = {"PresetsListMode": 1, "Browser snapshot": 0, "CPU meter speed": 20, "RecordingFilter2": 15,
            "KbRoot": 0, "EEKbViewMode": 0, "FXViewMode": 0, "TimeIndicatorVis": 1}
STRINGS = {"KbPianoName": "Layout Piano"}
for table in (OPTION_BUTTONS, BOOLS, INTEGERS, STRINGS):
    for name, value in table.items():
        put(MAIN, name, value)

# Groups 5 and 6, the mixer's.
MIXER = {"NamesTop": 0, "TracksRight": 0, "ViewWave": 0, "ViewSS": 1, "ViewPPanel": 1, "CompPlugList": 0,
         "ViewCables": 1, "MaxEQ": 0, "AutoUnarm": 0, "AutoCreateClip": 1, "LatencyCompensation": 1,
         "32BitRec": 1, "MixerVerticalLines": 1, "ColorfulMixerLvl": 1}
for name, value in MIXER.items():
    put(APP + "\\General\\FXForm", name, value)

# The main open dialog's favourite folders: none yet.
put(APP + "\\Favorite dirs", "Count", DWord(0))

# What the family's programs share: the display scaling as read (automatic) and eight empty tools.
for name, value in {"Main PPI": 0, "Popups PPI": 0, "Toolbars PPI": 0, "Cursors PPI": 0, "Rounded PPI": 0,
                    "True PPI": 0, "PPI flags": 1}.items():
    put("Software\\Quorvane\\Shared\\General", name, value)
for i in range(8):
    for name, value in {"Name": "", "FileName": "", "Params": 0}.items():
        put("Software\\Quorvane\\Shared\\Velvona tools\\%d" % i, name, value)

# The store file's order: keys and values by name, letter case aside.
for section in sorted(store, key=lambda s: [part.lower() for part in s.split("\\")]):
    print("[%s]" % section)
    for name in sorted(store[section], key=str.lower):
        value = store[section][name]
        if isinstance(value, DWord):
            print('"%s"=dword:%08x' % (name, value))
        else:
            print('"%s"=sz:"%s"' % (name, value))
