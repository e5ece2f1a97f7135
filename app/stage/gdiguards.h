#pragma once
// Guards of the GDI objects of one drawing, shared by the main window, the picture painting and
// the directory chooser: every object made is deleted and every selection undone on every path.

#include <windows.h>

// The device context of a window, released when the drawing ends.
class WindowDc {
public:
    explicit WindowDc(HWND window) : m_Window(window), m_Dc(GetDC(window)) {}
    ~WindowDc() { if (m_Dc) ReleaseDC(m_Window, m_Dc); }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return m_Dc; }
private:
    HWND m_Window;
    HDC m_Dc;
};

// Any GDI object that we create and must delete (bitmap, brush, pen, region, font).
template <typename Handle>
class GdiObject {
public:
    explicit GdiObject(Handle object = nullptr) : m_Object(object) {}
    ~GdiObject() { Reset(); }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    Handle Get() const { return m_Object; }
    Handle Release()
    {
        Handle object = m_Object;
        m_Object = nullptr;
        return object;
    }
    void Reset(Handle object = nullptr)
    {
        if (m_Object) DeleteObject(m_Object);
        m_Object = object;
    }
private:
    Handle m_Object;
};

// Selects an object into a device context for one scope (nothing for a null object) and puts
// the previous one back.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : m_Dc(dc), m_Previous(object ? SelectObject(dc, object) : nullptr) {}
    ~Selected() { if (m_Previous && m_Previous != HGDI_ERROR) SelectObject(m_Dc, m_Previous); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
private:
    HDC m_Dc;
    HGDIOBJ m_Previous;
};
