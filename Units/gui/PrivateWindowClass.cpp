/*
 * Registers a window class for a procedure, keeping a matching registration and replacing a
 * different one.
 */
#include "Units/gui/PrivateWindowClass.h"

bool EnsureWindowClass(const std::string& ClassName, TClassWndProc Proc)
{
    TWndClass Class;
    if (GetClassInfo(ClassName, Class)) {
        // Null when the class holds another kind of callable, which counts as a mismatch.
        const TClassWndProc* Registered = Class.lpfnWndProc.target<TClassWndProc>();
        if (Registered && *Registered == Proc)
            return true;
        UnregisterClass(ClassName);
    }
    TWndClass Own;
    Own.lpfnWndProc = Proc;
    Own.lpszClassName = ClassName;
    return RegisterClass(Own) != 0;
}
