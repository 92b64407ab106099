#include "measure/CObsToolbar.h"

#include <cmath>

namespace {

DialogTemplate MakeObsToolbarTemplate()
{
    return MakeNamedBarTemplate(CObsToolbar::IDD, "Observation");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeObsToolbarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CObsToolbar, CXGToolbar)

void CObsToolbar::ShowGnssData(CGnssData* record)
{
    if (record == nullptr)
        return;
    const CGnssSolution* s = record->GetSolution();
    m_pdop = record->GetSatList()->Pdop;
    m_sigmaVertical = s->SigmaHeight;
    m_sigmaHorizontal = std::sqrt(s->SigmaLatitude * s->SigmaLatitude + s->SigmaLongitude * s->SigmaLongitude);
    m_time = s->Time;
    ++m_gnssShown;
}
