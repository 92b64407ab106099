// CGradeModelEditorDlg: the template editor. What stands so far is what the
// zone editor returns to: the dialog that is shown again, and rebuilds its
// view, when the zone editor closes.
#pragma once

#include "ui/XGDialog.h"

class CGradeModelEditorDlg : public CXGDialog {
    DECLARE_DYNAMIC(CGradeModelEditorDlg)
public:
    enum : UINT {
        IDD = 2787,
        IddHandheld = 2111,
    };

    explicit CGradeModelEditorDlg(CWnd* parent = nullptr);
    ~CGradeModelEditorDlg() override;
    CGradeModelEditorDlg(const CGradeModelEditorDlg&) = delete;
    CGradeModelEditorDlg& operator=(const CGradeModelEditorDlg&) = delete;

    // Rebuilds the zone grid and redraws the section view.
    virtual void RefreshView();
};
