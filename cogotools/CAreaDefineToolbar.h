// The area tool bar: an area defined by points or lines on the map.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

class CAreaDefineToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CAreaDefineToolbar)
public:
    enum : UINT { IDD = 2696 };

    CAreaDefineToolbar() = default;
    ~CAreaDefineToolbar() override = default;
    CAreaDefineToolbar(const CAreaDefineToolbar&) = delete;
    CAreaDefineToolbar& operator=(const CAreaDefineToolbar&) = delete;

    void Start() { ++m_starts; }
    int GetStartCount() const { return m_starts; }

private:
    int m_starts = 0;
};
