// A terrain surface of the project: the share that the point-style editors
// and the point database reach today (its name, whether it is loaded,
// bringing its display up to date after the points it is built from
// changed, and redrawing it). The surfaces subsystem completes it.
#pragma once

#include "platform/base/CString.h"

class CSurface {
public:
    CSurface() = default;
    virtual ~CSurface() = default;

    // The surface's name, which is also its key in the surface library.
    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    // The display and information operations act only while this is 1.
    int IsLoaded() const { return m_loaded; }
    void SetLoaded(int loaded) { m_loaded = loaded; }
    // Brings the surface in line with its display modes and redraws it;
    // `force` redraws even when nothing seems to have changed.
    virtual void UpdateDisplay(int force);
    // Rebuilds the surface's map display from the surface library.
    virtual void Redraw();

private:
    CString m_name;
    int m_loaded = 0;
};
