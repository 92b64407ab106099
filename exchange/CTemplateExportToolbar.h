// The point/figure template export tool bar.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

class CTemplateExportToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CTemplateExportToolbar)
public:
    enum : UINT { IDD = 2983 };

    CTemplateExportToolbar() = default;
    ~CTemplateExportToolbar() override = default;
    CTemplateExportToolbar(const CTemplateExportToolbar&) = delete;
    CTemplateExportToolbar& operator=(const CTemplateExportToolbar&) = delete;

    void Start() { m_open = 1; }
    // Ends (`closing` 1: the frame closes it).
    void Close(int) { m_open = 0; }
    int IsOpen() const { return m_open; }

private:
    int m_open = 0;
};
