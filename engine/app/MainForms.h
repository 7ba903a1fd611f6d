#pragma once
// The program's forms, made in the start-up's order through one factory. A form whose window
// is not built yet is a placeholder: an empty vector form of its class and designed size; a
// window's own code installs its maker here.
#include <cstdint>
#include <functional>

#include "platform/win/WinTypes.h"

class TComponent;
class TCustomForm;
class TWinControl;

enum class TAppForm : uint8_t { MainForm, StepSeq, FX, MIDI, SampleList, EventEdit, HintBar };
constexpr int32_t AppFormCount = 7;

// A maker that answers nullptr (it cannot make its form now) leaves the placeholder.
using TAppFormMaker = std::function<TCustomForm*(TComponent* Owner)>;
// nullptr: the placeholder again.
void SetAppFormMaker(TAppForm Kind, TAppFormMaker Maker);

// The forms made so far (nullptr before and after).
TCustomForm* AppForm(TAppForm Kind);
HWND MainFormHandle();
// The main window's work panel, where windows with a parent live (the main window itself when
// it has none); nullptr before the main window is made.
TWinControl* MainWorkPanel();

// The application made by the start-up when the host made none; it owns the forms.
void CreateEngineApplication();
// Makes one form, owned by the application; the first made is the application's main form.
TCustomForm* CreateAppForm(TAppForm Kind);
// Runs once the forms are made, before the main window shows: the main window's one-time
// set-up, which opens the audio output. Without one the first device opens. nullptr: none.
void SetMainFormsInit(std::function<void()> Init);
// Runs as the program closes, while every form still stands: the main window's settings
// written. nullptr: none.
void SetMainFormsSave(std::function<void()> Save);
void SaveMainForms();
// The forms, the close question and, standalone, the main window shown.
void CreateMainForms();
// Every form the application owns, the last made first, then the application when the start-up
// made it.
void DestroyAppForms();

// Answers whether the project may be closed: 2 (cancel) keeps it open. The main window's
// project commands answer it (their save question); without them the answer is no (7): close
// without saving.
int32_t CheckIfSaved();
// nullptr: none again.
void SetProjectCloseQuery(std::function<int32_t()> Query);
