// The application object: the one place through which every subsystem
// reaches the long-lived managers, the open project and the user's options.
// This is the share that the foundation and the data model reach today; the
// window layer's application base, start-up and the managers join it when
// the shell is built.
#pragma once

#include "platform/base/CString.h"

#include <memory>

class CUnitsSettings;
class CPointDatabase;
struct cogo_job_rec;

class CKestrelwickApp {
public:
    CKestrelwickApp();
    virtual ~CKestrelwickApp();
    CKestrelwickApp(const CKestrelwickApp&) = delete;
    CKestrelwickApp& operator=(const CKestrelwickApp&) = delete;

    // 9 (English) from construction; set at start-up when a language
    // resource is named.
    WORD GetLanguage() const { return m_language; }
    void SetLanguage(WORD language) { m_language = language; }

    CUnitsSettings* GetUnitsSettings();
    cogo_job_rec* GetJobSettings();

    // The open project's point database, or none.
    CPointDatabase* GetPointDatabase() const { return m_pointDatabase; }
    void SetPointDatabase(CPointDatabase* database) { m_pointDatabase = database; }

    // Non-zero when point IDs may hold letters.
    int GetAlphanumericIds() const { return m_alphanumericIds; }
    void SetAlphanumericIds(int on) { m_alphanumericIds = on; }

    // The project folder with a trailing '/', empty without a project.
    const CString& GetProjectFolder() const { return m_projectFolder; }
    void SetProjectFolder(const CString& folder) { m_projectFolder = folder; }

private:
    WORD m_language = 9;
    std::unique_ptr<CUnitsSettings> m_units;
    std::unique_ptr<cogo_job_rec> m_jobSettings;
    CPointDatabase* m_pointDatabase = nullptr;
    int m_alphanumericIds = 0;
    CString m_projectFolder;
};

// The running application object, or null before it is made (and after it
// is gone). The field program makes one; tests make their own.
CKestrelwickApp* GetApp();
