// The project manager, run by start-up and the main menu. This is the share
// that start-up reaches today (the data folder and recent project it is
// given and gives back, its answer); the project list, creating, opening
// and deleting projects complete it with the project manager issue. Until
// then it answers that the user left it.
#pragma once

#include "platform/base/CString.h"

class CDlgStart {
public:
    CDlgStart();
    virtual ~CDlgStart();
    CDlgStart(const CDlgStart&) = delete;
    CDlgStart& operator=(const CDlgStart&) = delete;

    void SetDataPath(const CString& folder) { m_dataPath = folder; }
    const CString& GetDataPath() const { return m_dataPath; }
    void SetProjectName(const CString& name) { m_projectName = name; }
    const CString& GetProjectName() const { return m_projectName; }
    // The chosen project's folder.
    CString GetProjectPath() const;
    // ID_FILE_NEW (57600) a project is to be created, ID_FILE_OPEN (57601)
    // one is to be opened, anything else the user left. Mode 1 does not
    // show itself and answers "open" with the recent project.
    int Run(int mode);

private:
    CString m_dataPath;
    CString m_projectName;
};
