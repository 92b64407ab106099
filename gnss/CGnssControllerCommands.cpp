// The GNSS buttons of the instrument tool bar as the controller serves them.
// The GNSS commands complete these; until then the menu and the measurement
// show nothing.
#include "gnss/CGnssController.h"

#include "foundation/LoadStr.h"

void CGnssController::ShowGnssMenu()
{
}

CString CGnssController::GetDopCaption()
{
    return LoadStr(26474, "DOP");
}

CString CGnssController::GetSatellitesCaption()
{
    return CString("0");
}

CString CGnssController::GetMeasureCaption()
{
    return CString();
}

void CGnssController::CycleDopMode()
{
    m_dopMode = (m_dopMode + 1) % 3;
}

void CGnssController::CentreCommand()
{
    CentreMapOnPosition();
}

int CGnssController::CanMeasure()
{
    return 1;
}

void CGnssController::Measure(int)
{
}
