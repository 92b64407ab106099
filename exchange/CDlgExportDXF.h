// The DXF export dialog: chooses what goes into a DXF file (points and their
// labels, lines, contours), keeping its choices in the application's DXF
// export options.
// This is the share that the application's menu command reaches today
// (made, given its folder, run modally); the dialog itself completes it with
// the data exchange subsystem: until then running it shows nothing.
#pragma once

#include "platform/base/CString.h"

class CWnd;

class CDlgExportDXF {
public:
    explicit CDlgExportDXF(CWnd* parent = nullptr);
    virtual ~CDlgExportDXF();
    CDlgExportDXF(const CDlgExportDXF&) = delete;
    CDlgExportDXF& operator=(const CDlgExportDXF&) = delete;

    // The folder the file browser starts in (the project folder).
    void SetFolder(const CString& folder) { m_folder = folder; }
    const CString& GetFolder() const { return m_folder; }
    // Runs the dialog modally: IDOK or IDCANCEL.
    int DoModal();

private:
    CString m_folder;
};
