#pragma once
// The root of the classes whose objects are owned and freed through a base pointer.
class TObject {
public:
    virtual ~TObject() = default;
};
