#pragma once
// The framework's own window classes, each tied to one procedure of this module: a class of the
// same name that something else registered with another procedure is taken over.
#include <string>

#include "platform/win/WindowTree.h"

using TClassWndProc = LRESULT (*)(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// True when the class is registered with Proc afterwards.
bool EnsureWindowClass(const std::string& ClassName, TClassWndProc Proc);
