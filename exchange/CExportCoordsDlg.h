// The coordinate export dialog: writes the project's points to an ASCII
// coordinate file.
// This is the share that the application's menu command reaches today
// (made, given its folder, run modally); the dialog itself completes it with
// the data exchange subsystem: until then running it shows nothing.
#pragma once

#include "platform/base/CString.h"

class CWnd;

class CExportCoordsDlg {
public:
    explicit CExportCoordsDlg(CWnd* parent = nullptr);
    virtual ~CExportCoordsDlg();
    CExportCoordsDlg(const CExportCoordsDlg&) = delete;
    CExportCoordsDlg& operator=(const CExportCoordsDlg&) = delete;

    // The folder the file browser starts in (the project folder).
    void SetFolder(const CString& folder) { m_folder = folder; }
    const CString& GetFolder() const { return m_folder; }
    // Runs the dialog modally: IDOK or IDCANCEL.
    int DoModal();

private:
    CString m_folder;
};
