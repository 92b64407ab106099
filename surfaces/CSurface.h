// A terrain surface of the project: the share that the point-style editors
// reach today (whether it is loaded, and bringing its display up to date
// after the points it is built from changed). The surfaces subsystem
// completes it.
#pragma once

class CSurface {
public:
    CSurface() = default;
    virtual ~CSurface() = default;

    // The display and information operations act only while this is 1.
    int IsLoaded() const { return m_loaded; }
    void SetLoaded(int loaded) { m_loaded = loaded; }
    // Brings the surface in line with its display modes and redraws it;
    // `force` redraws even when nothing seems to have changed.
    virtual void UpdateDisplay(int force);

private:
    int m_loaded = 0;
};
