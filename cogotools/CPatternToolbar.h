// The point pattern tool bar (bolt patterns).
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

class CPatternToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CPatternToolbar)
public:
    enum : UINT { IDD = 2906 };

    CPatternToolbar() = default;
    ~CPatternToolbar() override = default;
    CPatternToolbar(const CPatternToolbar&) = delete;
    CPatternToolbar& operator=(const CPatternToolbar&) = delete;

    // Starts with a pattern's name (empty for a new pattern).
    void Start(const CString& pattern) { m_pattern = pattern; }
    const CString& GetPattern() const { return m_pattern; }

private:
    CString m_pattern;
};
