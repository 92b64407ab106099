// One point ("P") of a surface's TIN: a LandXML point with a numeric id
// (0 = none). The surface's Pnts element owns its points, keyed by the id.
#pragma once

#include "model/CLandXmlPoint.h"

class CTinPoint : public CLandXmlPoint {
public:
    CTinPoint();

    virtual int GetId() const { return m_id; }
    virtual void SetId(int id) { m_id = id; }
    virtual bool HasId() const { return m_id != 0; }
    virtual void ClearId() { m_id = 0; }

private:
    int m_id = 0;
};
