#pragma once
// The splash: the skin's title picture in the middle of the screen while the windows are made,
// turning slowly and shrinking, drawn by its own thread so that it keeps moving while the GUI
// thread is busy. ShowSplash and CloseSplash run on the GUI thread.
#include "Units/gui/DragThumb.h"

class TAboutForm : public TDragThumbForm {
public:
    explicit TAboutForm(TComponent* AOwner);
    // The animation thread ends while the splash is whole: its steps read the splash's fields.
    ~TAboutForm() override;
    // The screen point the picture is centred on.
    double StartX = 0, StartY = 0;
};

// The one splash, cleared when it has freed itself.
extern TDragThumbForm* SplashForm;

// Nothing while a splash exists, or when the title picture does not load.
void ShowSplash();
// The splash animates out and frees itself; nothing without one.
void CloseSplash();
// Each frame, on the splash's thread: only the form's own fields change.
void SplashAnim(TAboutForm& Form);
// Unless the setting "SplashBox" is off or the command line asks for none.
void ShowSplashIfWanted();
