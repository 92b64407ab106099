// The 3D control bar.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

class C3DCtrlBar : public CXGToolbar {
    DECLARE_DYNCREATE(C3DCtrlBar)
public:
    enum : UINT { IDD = 2109 };

    C3DCtrlBar() = default;
    ~C3DCtrlBar() override = default;
    C3DCtrlBar(const C3DCtrlBar&) = delete;
    C3DCtrlBar& operator=(const C3DCtrlBar&) = delete;

    void Start() { ++m_starts; }
    int GetStartCount() const { return m_starts; }

private:
    int m_starts = 0;
};
