// Where the user sets the project's horizontal and vertical coordinate
// systems. This is the share that the conversion service reaches today (it
// runs the dialog when the project's systems cannot be set up); the dialog
// itself comes with the coordinate system dialogs. Until then running it
// changes nothing and returns at once.
#pragma once

class CCoordSysSettingsDlg {
public:
    CCoordSysSettingsDlg();
    virtual ~CCoordSysSettingsDlg();
    CCoordSysSettingsDlg(const CCoordSysSettingsDlg&) = delete;
    CCoordSysSettingsDlg& operator=(const CCoordSysSettingsDlg&) = delete;

    // Runs the dialog modally; mode 1 explains that the project's systems
    // failed to set up and cannot be cancelled. IDOK or IDCANCEL.
    int RunModal(int mode);
};
