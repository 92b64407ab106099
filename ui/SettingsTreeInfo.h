// CSettingsTreeInfo: the description pane at the bottom of the property
// tree: the focused item's label in bold and its description below it.
#pragma once

#include "platform/win/WinLayer.h"

class CSettingsTree;

class CSettingsTreeInfo : public CStatic {
    DECLARE_DYNAMIC(CSettingsTreeInfo)
public:
    CSettingsTreeInfo() = default;
    ~CSettingsTreeInfo() override = default;

    void SetOwner(CSettingsTree* owner) { m_owner = owner; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    void Draw(CDC& dc, const CRect& client);

    CSettingsTree* m_owner = nullptr;
};
