// The points database dialog: the project's points, one line each. This is
// the share the main frame reaches (shown modeless and browsed, the list
// of the project's points); editing, searching and choosing a point
// complete it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGDialog.h"

class CCgPoint;

class CCgPointDBFDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2190, IDC_LIST = 1016, IDC_RTS = 2215 };
    // Told the point chosen while browsing.
    using BrowseCallback = void (*)(CCgPoint* point);

    explicit CCgPointDBFDlg(CWnd* parent = nullptr);
    ~CCgPointDBFDlg() override;

    // Fills the list from the project's points.
    void StartBrowsing(BrowseCallback callback);
    // The list as shown: a heading line, then one line per point.
    const CString& GetListText() const { return m_listText; }

    BOOL OnInitDialog() override;

    // "RTS": the rotate/translate/scale dialog takes over; closing it shows
    // this dialog again.
    afx_msg void OnRotateTranslateScale();

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CEdit m_list;
    CString m_listText;
    BrowseCallback m_callback = nullptr;
};
