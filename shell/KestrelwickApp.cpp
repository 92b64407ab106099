#include "shell/KestrelwickApp.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"

namespace {

CKestrelwickApp* g_app = nullptr;

} // namespace

CKestrelwickApp* GetApp()
{
    return g_app;
}

CKestrelwickApp::CKestrelwickApp()
{
    g_app = this;
}

CKestrelwickApp::~CKestrelwickApp()
{
    if (g_app == this)
        g_app = nullptr;
}

CUnitsSettings* CKestrelwickApp::GetUnitsSettings()
{
    if (!m_units)
        m_units = std::make_unique<CUnitsSettings>();
    return m_units.get();
}

cogo_job_rec* CKestrelwickApp::GetJobSettings()
{
    if (!m_jobSettings) {
        m_jobSettings = std::make_unique<cogo_job_rec>();
        cogo_job_settings_clear(m_jobSettings.get());
    }
    return m_jobSettings.get();
}
