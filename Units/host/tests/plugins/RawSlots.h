#pragma once
// Calls a virtual method by its vtable slot, the way code built against the contract without
// our class declarations would: the object read as a pointer to its vtable, Self first.
// Reference parameters are passed as pointers.
template <class R, class... A>
R CallSlot(void* Object, int Slot, A... Args)
{
    using TMethod = R (*)(void*, A...);
    void** VTable = *static_cast<void***>(Object);
    return reinterpret_cast<TMethod>(VTable[Slot])(Object, Args...);
}
