// The coordinate import dialog: reads an ASCII coordinate file into the
// project's points.
// This is the share that the application's menu command reaches today
// (made, given its folder, run modally); the dialog itself completes it with
// the data exchange subsystem: until then running it shows nothing.
#pragma once

#include "platform/base/CString.h"

class CWnd;

class CImportCoordsDlg {
public:
    explicit CImportCoordsDlg(CWnd* parent = nullptr);
    virtual ~CImportCoordsDlg();
    CImportCoordsDlg(const CImportCoordsDlg&) = delete;
    CImportCoordsDlg& operator=(const CImportCoordsDlg&) = delete;

    // The folder the file browser starts in (the data folder).
    void SetFolder(const CString& folder) { m_folder = folder; }
    const CString& GetFolder() const { return m_folder; }
    // Runs the dialog modally: IDOK or IDCANCEL.
    int DoModal();

private:
    CString m_folder;
};
