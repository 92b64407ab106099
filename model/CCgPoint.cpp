#include "model/CCgPoint.h"

#include <cstring>

namespace {

// Copies text cut to the field's capacity (one byte is the terminator).
template <size_t N> void CopyCut(char (&field)[N], const CString& text)
{
    size_t n = static_cast<size_t>(text.GetLength());
    if (n > N - 1)
        n = N - 1;
    std::memcpy(field, static_cast<const char*>(text), n);
    std::memset(field + n, 0, N - n);
}

} // namespace

CCgPoint::CCgPoint()
{
    SetTypeId(kLandXmlTypeCgPoint);
}

CCgPoint::CCgPoint(CLandXmlElement* parent)
    : CCgPoint()
{
    SetParent(parent);
}

CCgPoint::CCgPoint(const CString& name)
    : CCgPoint()
{
    SetName(name);
}

void CCgPoint::ToCogoPoint(cogo_point_rec* rec) const
{
    if (rec == nullptr)
        return;
    // The code/description field carries the code; the LandXML desc stands
    // in for a missing code.
    CopyCut(rec->code, HasCode() ? GetCode() : HasDesc() ? GetDesc() : CString());
    CopyCut(rec->note, m_note);
    CopyCut(rec->id, GetName());
    rec->east = GetX();
    rec->north = GetY();
    rec->elevation = GetZ();
    // A point held by the project's point database is linked by its handle
    // (status 1); a free point links to nothing (status 0).
    if (m_handle > 0) {
        rec->link = m_handle;
        rec->status = 1;
    } else {
        rec->link = 0;
        rec->status = 0;
    }
}
