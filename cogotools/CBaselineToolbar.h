// The baseline offset tool bar.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

class CBaselineToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CBaselineToolbar)
public:
    enum : UINT { IDD = 2813 };

    CBaselineToolbar() = default;
    ~CBaselineToolbar() override = default;
    CBaselineToolbar(const CBaselineToolbar&) = delete;
    CBaselineToolbar& operator=(const CBaselineToolbar&) = delete;

    void Start() { ++m_starts; }
    int GetStartCount() const { return m_starts; }

private:
    int m_starts = 0;
};
