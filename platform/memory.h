#pragma once

// The device's flat 32-bit address space. Device address a is host address base + a, so
// code reaches device memory (the frame buffer, the LCD controller, a runtime's image) with
// real loads and stores. Code addresses are device addresses too: on the device a function
// pointer and a code address are the same thing; here CodeAddressOf and CallProc convert.

#include <utility>

#include "platform/types.h"

PLATFORM_API BYTE* PocketMemoryBase();

template <class T> T* DevicePtr(DEVADDR address) {
    return reinterpret_cast<T*>(PocketMemoryBase() + address);
}

// The device address of a host pointer into device memory, 0 for any other pointer.
PLATFORM_API DEVADDR PocketDeviceAddressOf(const void* p);

// Answered from the device's table of committed regions; pointers outside device memory are
// the caller's own and count as good.
PLATFORM_API BOOL IsBadReadPtr(const void* lp, UINT_PTR ucb);
PLATFORM_API BOOL IsBadWritePtr(LPVOID lp, UINT_PTR ucb);

using PocketHostProc = void (*)();
// Registers a host function and gives it a code address (the same one every time).
PLATFORM_API FARPROC PocketCodeAddressOf(PocketHostProc fn);
// The host function behind a code address. An address that holds no function stops the
// calling process, as a jump into nowhere would on the device; it never returns null.
PLATFORM_API PocketHostProc PocketCodeAt(FARPROC address);

template <class F> FARPROC CodeAddressOf(F* fn) {
    return PocketCodeAddressOf(reinterpret_cast<PocketHostProc>(fn));
}

template <class Signature, class... Args> decltype(auto) CallProc(FARPROC address, Args&&... args) {
    auto* fn = reinterpret_cast<Signature*>(PocketCodeAt(address));
    return fn(std::forward<Args>(args)...);
}
