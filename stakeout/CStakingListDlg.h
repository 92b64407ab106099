// The Staking List dialog: the ordered list of design points to stake out.
// One object, made by the application on first use and kept for the run.
// This is the share that the application reaches today (shown modeless,
// handed the dialog that asked for it); the list and its buttons complete
// it with the stakeout subsystem: until then showing it shows nothing.
#pragma once

class CXGDialog;

class CStakingListDlg {
public:
    CStakingListDlg();
    virtual ~CStakingListDlg();
    CStakingListDlg(const CStakingListDlg&) = delete;
    CStakingListDlg& operator=(const CStakingListDlg&) = delete;

    // Shows (1) or hides (0) the dialog modeless; 0 while it has no window.
    int ShowModeless(int show);
    // The dialog that asked for the list (none from the menu); the list is
    // filled anew.
    void SetReturnDialog(CXGDialog* caller) { m_returnDialog = caller; }
    CXGDialog* GetReturnDialog() const { return m_returnDialog; }

private:
    CXGDialog* m_returnDialog = nullptr;
};
