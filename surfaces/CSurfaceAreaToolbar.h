// The surface area tool bar: the area of a surface for volumes.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

class CSurfaceAreaToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CSurfaceAreaToolbar)
public:
    enum : UINT { IDD = 2850 };

    CSurfaceAreaToolbar() = default;
    ~CSurfaceAreaToolbar() override = default;
    CSurfaceAreaToolbar(const CSurfaceAreaToolbar&) = delete;
    CSurfaceAreaToolbar& operator=(const CSurfaceAreaToolbar&) = delete;

    void Start() { ++m_starts; }
    int GetStartCount() const { return m_starts; }

private:
    int m_starts = 0;
};
