// The point's attributes of the point table and its LandXML reading and
// writing.
#include "model/CCgPoint.h"

#include "foundation/cogo_fcf.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>

void CCgPoint::SetOID(const CString& oid)
{
    m_oid = oid;
    m_hasOid = true;
}

void CCgPoint::SetSurveyOrder(const CString& order)
{
    m_surveyOrder = order;
    m_hasSurveyOrder = true;
}

void CCgPoint::SetPntSurv(int type)
{
    m_pntSurv = type;
    m_hasPntSurv = true;
}

void CCgPoint::SetZoneNumber(int zone)
{
    m_zoneNumber = zone;
    if (zone != 0)
        m_hasZoneNumber = true;
}

void CCgPoint::SetSurveyHorizontalOrder(const CString& order)
{
    m_surveyHorizontalOrder = order;
    m_hasSurveyHorizontalOrder = true;
}

void CCgPoint::SetSurveyVerticalOrder(const CString& order)
{
    m_surveyVerticalOrder = order;
    m_hasSurveyVerticalOrder = true;
}

void CCgPoint::ReadAttributes(LandXmlAttributes attributes)
{
    CLandXmlPoint::ReadAttributes(attributes);
    CString value;
    if (GetAttribute(value, "OID", attributes))
        SetOID(value);
    if (GetAttribute(value, "surveyOrder", attributes))
        SetSurveyOrder(value);
    if (GetAttribute(value, "surveyHorizontalOrder", attributes))
        SetSurveyHorizontalOrder(value);
    if (GetAttribute(value, "surveyVerticalOrder", attributes))
        SetSurveyVerticalOrder(value);
    int index;
    if (GetAttribute(value, "pntSurv", attributes) && (index = ParsePointSurveyType(value)) >= 0)
        SetPntSurv(index);
    int zone = 0;
    if (GetAttribute(value, "zoneNumber", attributes) && std::sscanf(value, "%d", &zone) == 1 && zone > 0)
        SetZoneNumber(zone);
}

void CCgPoint::ReadContent(const char* text)
{
    CLandXmlPoint::ReadContent(text);
    if (IsLoadRequested())
        MarkLoaded();
}

void CCgPoint::WriteXml(CLandXmlWriter& writer)
{
    const CString& noDesc = writer.GetNoDescText();
    static const CString kNoDescMark("NODESC");
    writer.Write("<CgPoint");
    if (HasZoneNumber()) {
        writer.Write(" zoneNumber=\"");
        WriteXmlInt(m_zoneNumber, writer);
        writer.Write("\"");
    }
    if (HasName()) {
        CKestrelwickApp* app = GetApp();
        if (app != nullptr && app->GetLxmlPrefixIds() != 0) {
            const CString& prefix = HasCode() && !CodeText().IsEmpty() ? CodeText() : kNoDescMark;
            WriteXmlAttribute("name", prefix + NameText(), writer);
        } else {
            WriteXmlAttribute("name", NameText(), writer);
        }
    }
    if (HasDesc())
        WriteXmlAttribute("desc", DescText() == noDesc ? kNoDescMark : DescText(), writer);
    else if (!m_note.IsEmpty())
        WriteXmlAttribute("desc", m_note, writer);
    if (HasCode())
        WriteXmlAttribute("code", CodeText() == noDesc ? kNoDescMark : CodeText(), writer);
    if (HasPointGeometry()) {
        writer.Write(" pointGeometry=\"");
        WritePointGeometryType(GetPointGeometry(), writer);
        writer.Write("\"");
    }
    // Without an own DTM attribute (or with "determinebyfeature") the
    // feature code decides whether the point enters the terrain model.
    int dtm = GetDTMAttribute();
    if (!HasDTMAttribute() || dtm == 1) {
        fcf_feature_rec* feature = cogo_fcf_find_or_first(CodeText());
        dtm = feature != nullptr && feature->no_dtm != 0 ? 2 : 12;
    }
    writer.Write(" DTMAttribute=\"");
    WriteDtmAttributeType(dtm, writer);
    writer.Write("\"");
    if (HasTimeStamp())
        WriteXmlAttribute("timeStamp", TimeStampText(), writer);
    if (HasRole()) {
        writer.Write(" role=\"");
        WritePointRole(GetRole(), writer);
        writer.Write("\"");
    }
    writer.Write(">");
    WriteCoordinates(writer);
    writer.Write("</CgPoint>");
}
