// The point's attributes of the point table and its LandXML reading and
// writing.
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"

#include "foundation/cogo_fcf.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>
#include <string>
#include <string_view>

void CCgPoint::SetOID(const CString& oid)
{
    m_extras.Set(&Extras::oid, oid);
    m_hasOid = true;
}

void CCgPoint::SetSurveyOrder(const CString& order)
{
    m_extras.Set(&Extras::surveyOrder, order);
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
    m_extras.Set(&Extras::surveyHorizontalOrder, order);
    m_hasSurveyHorizontalOrder = true;
}

void CCgPoint::SetSurveyVerticalOrder(const CString& order)
{
    m_extras.Set(&Extras::surveyVerticalOrder, order);
    m_hasSurveyVerticalOrder = true;
}

void CCgPoint::ReadAttributes(LandXmlAttributes attributes)
{
    CLandXmlPoint::ReadAttributes(attributes);
    enum { kOid, kSurveyOrder, kHorizontalOrder, kVerticalOrder, kPntSurv, kZoneNumber, kCount };
    static constexpr LandXmlAttributeNames<kCount> kNames = { { "OID", "surveyOrder", "surveyHorizontalOrder",
        "surveyVerticalOrder", "pntSurv", "zoneNumber" } };
    const char* values[kCount];
    FindAttributeValues(attributes, kNames, values);
    if (values[kOid] != nullptr)
        SetOID(AttributeText(values[kOid]));
    if (values[kSurveyOrder] != nullptr)
        SetSurveyOrder(AttributeText(values[kSurveyOrder]));
    if (values[kHorizontalOrder] != nullptr)
        SetSurveyHorizontalOrder(AttributeText(values[kHorizontalOrder]));
    if (values[kVerticalOrder] != nullptr)
        SetSurveyVerticalOrder(AttributeText(values[kVerticalOrder]));
    int index;
    if (values[kPntSurv] != nullptr && (index = ParsePointSurveyType(AttributeText(values[kPntSurv]))) >= 0)
        SetPntSurv(index);
    int zone = 0;
    if (values[kZoneNumber] != nullptr && std::sscanf(AttributeText(values[kZoneNumber]), "%d", &zone) == 1
        && zone > 0)
        SetZoneNumber(zone);
}

void CCgPoint::ReadContent(const char* text)
{
    CLandXmlPoint::ReadContent(text);
    if (IsLoadRequested())
        MarkLoaded();
    // Drawn once, into the segment its point set holds open while the file
    // is read (never into a segment that someone else left open).
    auto* set = GetParent() != nullptr && GetParent()->GetTypeId() == kLandXmlTypeCgPoints
        ? static_cast<CCgPoints*>(GetParent())
        : nullptr;
    if (IsDisplayRequested() && !IsDisplayBuilt() && set != nullptr && set->IsReadDisplayOpen()) {
        DrawMarker();
        SetDisplayed();
    }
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
            std::string prefixed(HasCode() && !CodeText().empty() ? CodeText() : std::string_view(kNoDescMark.str()));
            prefixed += NameText();
            writer.WriteAttribute("name", prefixed);
        } else {
            writer.WriteAttribute("name", NameText());
        }
    }
    if (HasDesc())
        writer.WriteAttribute("desc", DescText() == noDesc.str() ? std::string_view(kNoDescMark.str()) : DescText());
    else if (!m_note.Empty())
        writer.WriteAttribute("desc", m_note.View());
    if (HasCode())
        writer.WriteAttribute("code", CodeText() == noDesc.str() ? std::string_view(kNoDescMark.str()) : CodeText());
    // The enumeration texts are words of the schema, written as markup.
    // An enumeration's first entry, "null", is no value of the schema: it
    // is left out (or, for the DTM attribute, resolved as an absent one).
    if (HasPointGeometry() && GetPointGeometry() != 0)
        writer.WriteMarkupAttribute("pointGeometry", GetPointGeometryTypeName(GetPointGeometry()));
    // Without an own DTM attribute (or with "null" or "determinebyfeature")
    // the feature code decides whether the point enters the terrain model.
    int dtm = GetDTMAttribute();
    if (!HasDTMAttribute() || dtm == 0 || dtm == 1) {
        fcf_feature_rec* feature = cogo_fcf_find_or_first(std::string(CodeText()).c_str());
        dtm = feature != nullptr && feature->no_dtm != 0 ? 2 : 12;
    }
    writer.WriteMarkupAttribute("DTMAttribute", GetDtmAttributeTypeName(dtm));
    if (HasTimeStamp())
        writer.WriteAttribute("timeStamp", TimeStampText());
    if (HasRole() && GetRole() != 0)
        writer.WriteMarkupAttribute("role", GetPointRoleName(GetRole()));
    writer.Write(">");
    WriteCoordinates(writer);
    writer.Write("</CgPoint>");
}
