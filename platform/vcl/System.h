#pragma once
#include <cstdint>
#include <string>

// The root of the classes whose objects are owned and freed through a base pointer.
class TObject {
public:
    virtual ~TObject() = default;
};

// The process's command line: ParamStr(0) is the program, 1..ParamCount its parameters.
int32_t ParamCount();
std::u16string ParamStr(int32_t Index); // empty outside 0..ParamCount
