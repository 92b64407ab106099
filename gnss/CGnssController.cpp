#include "gnss/CGnssController.h"

#include "foundation/LoadStr.h"

CGnssController::CGnssController() = default;

CGnssController::~CGnssController() = default;

CString CGnssController::GetSolutionName(int solutionType, int longForm)
{
    bool full = longForm != 0;
    switch (solutionType) {
    case 2:
        return full ? LoadStr(26447, "No Solution") : LoadStr(26449, "No Sol");
    case 8:
        return full ? LoadStr(26444, "Autonomous") : LoadStr(26450, "Auton");
    case 16:
        return LoadStr(26451, "No Link");
    case 32:
        return LoadStr(26457, "DGPS");
    case 64:
        return LoadStr(26452, "SBAS");
    case 128:
        return LoadStr(26453, "Landstar");
    case 256:
        return LoadStr(26454, "CDGPS");
    case 512:
        return LoadStr(26455, "OmniVBS");
    case 1024:
        return LoadStr(26456, "OmniHP");
    case 2048:
        return LoadStr(26458, "RTK Float");
    case 4096:
    case 8192:
    case 16384:
    case 32768:
        return LoadStr(26459, "RTK Fixed");
    default:
        return LoadStr(26448, "No Data");
    }
}

int CGnssController::GetRawSolutionCode(int solutionType)
{
    switch (solutionType) {
    case 8:
    case 16:
        return 2;
    case 32:
    case 128:
    case 256:
    case 512:
        return 6;
    case 64:
        return 7;
    case 1024:
    case 2048:
        return 3;
    case 4096:
    case 8192:
    case 16384:
    case 32768:
        return 4;
    default:
        return 0;
    }
}
