// The point/figure template import tool bar.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

class CTemplateImportToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CTemplateImportToolbar)
public:
    enum : UINT { IDD = 2986 };

    CTemplateImportToolbar() = default;
    ~CTemplateImportToolbar() override = default;
    CTemplateImportToolbar(const CTemplateImportToolbar&) = delete;
    CTemplateImportToolbar& operator=(const CTemplateImportToolbar&) = delete;

    void Start() { m_open = 1; }
    // Ends (`closing` 1: the frame closes it).
    void Close(int) { m_open = 0; }
    int IsOpen() const { return m_open; }

private:
    int m_open = 0;
};
