#pragma once
// The host of controls under test, on either backend: an application and a shown borderless
// form at Bounds (screen coordinates), and the controls put on it, freed before it.
#include <memory>
#include <utility>
#include <vector>

#include "Units/gui/CustomWPForm.h"
#include "platform/vcl/Application.h"

class TControlHost {
public:
    explicit TControlHost(const TRect& Bounds)
    {
        FApp = std::make_unique<TApplication>(nullptr);
        FForm = new TCustomWPForm(FApp.get());
        FForm->SetBorderStyle(TFormBorderStyle::bsNone);
        FForm->SetBounds(Bounds.Left, Bounds.Top, Bounds.Right - Bounds.Left, Bounds.Bottom - Bounds.Top);
        FForm->Show();
    }
    ~TControlHost()
    {
        FPlaced.clear();
        FApp.reset();
    }
    TControlHost(const TControlHost&) = delete;
    TControlHost& operator=(const TControlHost&) = delete;

    TCustomWPForm& Form() { return *FForm; }
    // A control made with Args, at Bounds in the form's coordinates.
    template <class T, class... TArgs> T& Place(TRect Bounds, TArgs&&... Args)
    {
        auto Made = std::make_unique<T>(std::forward<TArgs>(Args)...);
        T& C = *Made;
        C.SetParent(FForm);
        C.SetBoundsRect(Bounds);
        FPlaced.push_back(std::move(Made));
        return C;
    }

private:
    std::unique_ptr<TApplication> FApp;
    TCustomWPForm* FForm = nullptr;
    std::vector<std::unique_ptr<TControl>> FPlaced;
};
