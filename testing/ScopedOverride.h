#pragma once
// Sets a global option or an environment variable for one test and restores the old value when
// the scope ends, also when an assertion leaves the test early.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace vntest {

template <typename T>
class TScopedOverride {
public:
    TScopedOverride(T& Global, T Value) : FGlobal(Global), FOld(std::move(Global)) { FGlobal = std::move(Value); }
    ~TScopedOverride() { FGlobal = std::move(FOld); }
    TScopedOverride(const TScopedOverride&) = delete;
    TScopedOverride& operator=(const TScopedOverride&) = delete;
private:
    T& FGlobal;
    T FOld;
};

// Value null: the variable is unset for the scope.
class TScopedEnv {
public:
    TScopedEnv(const char* Name, const char* Value) : FName(Name)
    {
        if (const char* Old = std::getenv(Name))
            FOld = Old;
        Value ? setenv(Name, Value, 1) : unsetenv(Name);
    }
    ~TScopedEnv() { FOld ? setenv(FName.c_str(), FOld->c_str(), 1) : unsetenv(FName.c_str()); }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;
private:
    std::string FName;
    std::optional<std::string> FOld;
};

} // namespace vntest
