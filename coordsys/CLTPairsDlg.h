// The local transformation control pairs dialog. The application makes it
// at start-up, without a parent, and keeps it for the run; the pairs
// themselves live with the parameters (CLTParamDlg). The dialog's window
// and editing complete it with the coordinate systems subsystem.
#pragma once

class CLTPairsDlg {
public:
    CLTPairsDlg();
    virtual ~CLTPairsDlg();
    CLTPairsDlg(const CLTPairsDlg&) = delete;
    CLTPairsDlg& operator=(const CLTPairsDlg&) = delete;
};
