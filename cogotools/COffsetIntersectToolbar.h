// The offset intersection tool bar.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

class COffsetIntersectToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(COffsetIntersectToolbar)
public:
    enum : UINT { IDD = 2057 };

    COffsetIntersectToolbar() = default;
    ~COffsetIntersectToolbar() override = default;
    COffsetIntersectToolbar(const COffsetIntersectToolbar&) = delete;
    COffsetIntersectToolbar& operator=(const COffsetIntersectToolbar&) = delete;

    void Start() { ++m_starts; }
    int GetStartCount() const { return m_starts; }

private:
    int m_starts = 0;
};
