#pragma once
// An outside library opened when first needed rather than linked, so that a process that never
// uses it does not load it and its dependencies at start. Kept loaded for the life of the process.
#include <string>

class TOnDemandLibrary {
public:
    // What names the library in errors ("The analysis library"). Raises std::runtime_error when
    // FileName cannot be loaded.
    TOnDemandLibrary(const char* FileName, const char* What);

    // Sets Function to the library's Name; raises std::runtime_error when it has none.
    template <typename T>
    void Bind(T& Function, const char* Name) const
    {
        Function = reinterpret_cast<T>(Symbol(Name));
    }

private:
    void* Symbol(const char* Name) const;
    void* FHandle;
    std::string FDescription; // "The analysis library libaubio.so.5"
};
