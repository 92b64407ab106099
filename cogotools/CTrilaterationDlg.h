// The trilateration tool: a point located from measured distances to known
// points. This is the share the instrument tool bar's mode 15 reaches (the
// tool shown beside the map and refreshed); the COGO tools complete it.
#pragma once

#include "ui/XGDialog.h"

class CTrilaterationDlg : public CXGDialog {
public:
    enum : UINT { IDD = 9413 };

    explicit CTrilaterationDlg(CWnd* parent = nullptr);
    ~CTrilaterationDlg() override;

    // Shows the tool's current state again.
    virtual void Refresh() { ++m_refreshes; }
    int GetRefreshCount() const { return m_refreshes; }

    BOOL OnInitDialog() override;

private:
    int m_refreshes = 0;
};
