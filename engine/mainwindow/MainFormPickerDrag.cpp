// The main window's messages of its own, and the drag of a tile out of the plugin picker.
#include "engine/mainwindow/MainForm.h"

#include "Units/gui/DropSourceEx.h"
#include "Units/host/engine/PlugItem.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EnginePlugListLinks.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/GlobalCommandLinks.h"
#include "engine/mainwindow/PickerDrag.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "platform/vcl/Forms.h"

// True only while WMStartDrag is inside Execute.
bool DraggingOutOfProgram = false;

void TTamborelMainForm::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_PickerStartDrag) {
        // WParam carries a raw pointer whose ownership passes here: the sender must give up a
        // heap-made item and not delete it. A null one ends in WMStartDrag's first check.
        WMStartDrag(std::unique_ptr<TPlugItem>(reinterpret_cast<TPlugItem*>(Message.WParam)),
                    PointFromLParam(Message.LParam));
        return;
    }
    // Without ProjectCommands the message falls through to the general handling below.
    if (Message.Msg == WM_ReopenRecentFile && ProjectCommands) {
        ProjectCommands->WMReopen(int32_t(Message.WParam));
        return;
    }
    if (!HandleOutsideMessage(Message))
        TVectorForm::WndProc(Message);
}

void TTamborelMainForm::WMStartDrag(std::unique_ptr<TPlugItem> Item, TPoint Offset)
{
    if (!Item)
        return;
    // The window comes forward before Execute starts, so it is already in view while the preset is
    // being dragged.
    if (Item->ItemType == itEffectPreset)
        if (TCustomForm* Mixer = AppForm(TAppForm::FX)) {
            if (Mixer->Visible())
                Mixer->BringToFront();
            else
                Mixer->Show();
        }
    TDropFileSource DragWAV(nullptr);
    DragWAV.Files = {Item->FileName};
    // Borrowed from Item, which lives until this method returns and so outlasts the drag.
    DragWAV.DragImage = Item->Bitmap.get();
    DragWAV.ShowImage = DragWAV.DragImage != nullptr;
    DragWAV.ImageHotSpotX = Offset.X;
    DragWAV.ImageHotSpotY = Offset.Y;
    DragWAV.FromPlugList = true;
    // The handler holds a reference to the local DragWAV, so it may run only during Execute.
    DragWAV.OnDrop = [this, &DragWAV](TObject&, dragdrop::TDragType, bool&) { DragWAVDrop(DragWAV); };
    DraggingOutOfProgram = true;
    try {
        DragWAV.Execute();
    } catch (...) {
        // A drop target's failure ends the drag; the program goes on.
    }
    // Reached after a failed drag too, since the catch above lets nothing through; otherwise the
    // flag would stay set.
    DraggingOutOfProgram = false;
}

void TTamborelMainForm::DragWAVDrop(const TDropFileSource& Source)
{
    if (!EngineObjects || Source.Files.empty())
        return;
    // A preview still sounding would go on over the song once the file lands elsewhere.
    if (EngineObjects->Song().PlayState == PlayState_Playing)
        ReleaseChannelVoices(EngineObjects->Voices(), &EngineObjects->PreviewChannel());
    // Only the first file is recorded; WMStartDrag puts just one in the list.
    GlobalCommandLinks().BrowserAddRecentFile(Source.Files.front());
}
