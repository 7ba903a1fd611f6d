#pragma once
// Pictures: the persistent base whose Assign copies content, and the graphic base of every
// picture kind, which tells its owner about changes.
#include <cstdint>
#include <functional>

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/System.h"

class EConvertError : public Exception { using Exception::Exception; };

class TPersistent : public TObject {
public:
    // A kind that cannot take Source's content raises EConvertError.
    virtual void Assign(const TPersistent& Source);
};

class TGraphic : public TPersistent {
public:
    virtual bool GetEmpty() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetWidth(int32_t Value) = 0;
    virtual void SetHeight(int32_t Value) = 0;

    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    bool PaletteModified = false;
    std::function<void(TGraphic& Sender)> OnChange;

protected:
    // Marks the picture modified and tells OnChange.
    virtual void Changed();

private:
    bool FModified = false;
};
