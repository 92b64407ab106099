// The open project's document. This is the share that the raw file reaches
// today (the project's name); the project's folder, file paths, settings and
// loading complete it with the application shell.
#pragma once

#include "platform/base/CString.h"

class CKestrelwickDoc {
public:
    CKestrelwickDoc() = default;
    virtual ~CKestrelwickDoc() = default;
    CKestrelwickDoc(const CKestrelwickDoc&) = delete;
    CKestrelwickDoc& operator=(const CKestrelwickDoc&) = delete;

    // The base name shared by the project's files (no folder, no extension).
    CString GetProjectName() const { return m_projectName; }
    void SetProjectName(const CString& name) { m_projectName = name; }

private:
    CString m_projectName;
};
