// The traverse and intersection tool bar over the map.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

class CTraverseToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CTraverseToolbar)
public:
    enum : UINT { IDD = 2032 };

    CTraverseToolbar() = default;
    ~CTraverseToolbar() override = default;
    CTraverseToolbar(const CTraverseToolbar&) = delete;
    CTraverseToolbar& operator=(const CTraverseToolbar&) = delete;

    // The tool starts over the map.
    void Start() { ++m_starts; }
    int GetStartCount() const { return m_starts; }

private:
    int m_starts = 0;
};
