// The map window's picture between redraws: a bitmap the scene kit draws in
// and that is copied onto the window. It is kept from one redraw to the
// next (and made again only when the window's size changes), so a redraw
// allocates nothing and a pan moves the kept pixels and draws only what
// came into view.
#pragma once

#include "platform/scene/SceneTypes.h"
#include "platform/win/WinStructs.h"

#include <cairo.h>

class MapBackBuffer {
public:
    MapBackBuffer() = default;
    ~MapBackBuffer();
    MapBackBuffer(const MapBackBuffer&) = delete;
    MapBackBuffer& operator=(const MapBackBuffer&) = delete;

    // Draws the window segment at the window's client size and copies the
    // picture onto the window. False when there is nothing to draw on.
    bool Paint(SceneKey key, HWND hwnd);
    // Whether the last paint moved the kept pixels (a pan) rather than
    // drawing the whole picture.
    bool LastPaintMoved() const { return m_moved; }

private:
    bool Fit(HWND hwnd, int width, int height);
    void Release();

    HBITMAP m_bitmap = nullptr;
    cairo_surface_t* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_moved = false;
};
