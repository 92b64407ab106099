#include "coordsys/CCoordSysConverter.h"

#include "shell/KestrelwickApp.h"

namespace {

const char* const kNoService = "No coordinate system service is available.";

} // namespace

CCoordSysConverter::CCoordSysConverter() = default;

CCoordSysConverter::~CCoordSysConverter() = default;

int CCoordSysConverter::Open(const CString& caption)
{
    m_lastMessage = kNoService;
    return 0;
}

int CCoordSysConverter::UseProjectSystems(int showDialogOnFailure)
{
    CKestrelwickApp* app = GetApp();
    if (app != nullptr) {
        m_horizontalSystem = app->GetHorizontalSystem();
        m_verticalSystem = app->GetVerticalSystem();
    }
    m_lastMessage = kNoService;
    return 0;
}

int CCoordSysConverter::GeodeticToGrid(
    double latitude, double longitude, double height, double* north, double* east, double* elevation)
{
    m_lastMessage = kNoService;
    return kFailed;
}
