#pragma once
// One guard for the system's handles: a handle obtained for one operation is closed on every way
// out of it. The closer of each kind says which value means "no handle" and how one is closed;
// the guard takes the handle, hands it out with Get, gives it up with Release and closes it in
// its destructor. A guard cannot be copied (two would close one handle twice); it can be moved.
// Free of <windows.h>, so that the portable readers use it too: the closers of the system's own
// handles are in infra/handle.h.

#include <cstdio>

template <typename Closer>
class UniqueHandle {
public:
    using Type = typename Closer::Type;

    UniqueHandle() noexcept : m_Handle(Closer::None()) {}
    explicit UniqueHandle(Type handle) noexcept : m_Handle(handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : m_Handle(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    Type Get() const noexcept { return m_Handle; }
    bool IsValid() const noexcept { return m_Handle != Closer::None(); }
    explicit operator bool() const noexcept { return IsValid(); }

    // The handle, no longer guarded: the caller closes it.
    Type Release() noexcept
    {
        Type handle = m_Handle;
        m_Handle = Closer::None();
        return handle;
    }
    // Closes the handle held (if any) and guards handle instead.
    void Reset(Type handle = Closer::None()) noexcept
    {
        if (m_Handle != Closer::None()) Closer::Close(m_Handle);
        m_Handle = handle;
    }
    // For the functions that return a handle through a pointer: the handle held is closed first.
    Type* Receive() noexcept
    {
        Reset();
        return &m_Handle;
    }

private:
    Type m_Handle;
};

// A C stream (the text files the program reads and writes line by line).
struct StreamCloser {
    using Type = FILE*;
    static FILE* None() { return nullptr; }
    static void Close(FILE* file) { fclose(file); }
};

using StreamHandle = UniqueHandle<StreamCloser>;
