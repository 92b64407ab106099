// The add invert tool bar.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

class CInvertTool : public CXGToolbar {
    DECLARE_DYNCREATE(CInvertTool)
public:
    enum : UINT { IDD = 2113 };

    CInvertTool() = default;
    ~CInvertTool() override = default;
    CInvertTool(const CInvertTool&) = delete;
    CInvertTool& operator=(const CInvertTool&) = delete;

    void Start() { ++m_starts; }
    int GetStartCount() const { return m_starts; }

private:
    int m_starts = 0;
};
