#pragma once
// Redirects one imported function of one loaded module by rewriting that module's entry in its
// global offset table: the module's own calls of the function go to the replacement, calls from
// elsewhere or through a run-time lookup do not.
#include <string>

using PHookFunc = void**;

class TApiHook {
public:
    // SetModuleHandle is a handle from dlopen, or nullptr for the program itself. DllName must
    // be among the module's needed libraries (compared ignoring case).
    TApiHook(const std::string& DllName, const std::string& FunctionToReplace, void* SetModuleHandle);
    ~TApiHook();
    TApiHook(const TApiHook&) = delete;
    TApiHook& operator=(const TApiHook&) = delete;

    bool InstallHook(void* NewFunc); // false when the module does not import the function
    void UnInstallHook();

    bool IsInstalled = false;
    PHookFunc AddressOfFunction = nullptr; // the module's table entry, nullptr when not imported
    void* CallerModule = nullptr;
    void* OldFunction = nullptr;
};
