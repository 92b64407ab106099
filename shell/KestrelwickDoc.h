// The open project's document, the document of the program's one
// single-document template. This is the share that start-up and the raw
// file reach today (the project's name, an empty document); the project's
// folder, file paths, settings and loading complete it with the project
// document issue: until then opening or creating a project fails.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/DocView.h"

class CKestrelwickDoc : public CDocument {
    DECLARE_DYNCREATE(CKestrelwickDoc)
public:
    CKestrelwickDoc();
    ~CKestrelwickDoc() override;
    CKestrelwickDoc(const CKestrelwickDoc&) = delete;
    CKestrelwickDoc& operator=(const CKestrelwickDoc&) = delete;

    // The base name shared by the project's files (no folder, no extension).
    CString GetProjectName() const { return m_projectName; }
    void SetProjectName(const CString& name) { m_projectName = name; }

    // Opens the project folder `path`; FALSE while projects cannot be read.
    BOOL OnOpenDocument(LPCSTR path) override;
    // Creates a project in `path`; 0 while projects cannot be made.
    virtual int CreateProject(const CString& path);
    // Writes the project settings file; the project document completes it
    // (until a project can be opened there is none to write).
    virtual int WriteProjectSettings() { return 1; }

private:
    CString m_projectName;
};
