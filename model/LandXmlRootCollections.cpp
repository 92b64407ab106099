#include "model/LandXmlRootCollections.h"

#include "foundation/LoadStr.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlValueWriters.h"

CCoordgeomCollection::CCoordgeomCollection(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(kLandXmlTypeCoordgeomCollection);
}

void CCgPointsCollection::UnloadAllExceptProject()
{
    for (const auto& entry : *this) {
        CCgPoints* points = entry.second;
        if (points != nullptr && points != m_projectCollection && !points->HasTable() && points->IsLoaded())
            points->Unload();
    }
}

void CFigureCollection::WriteXml(CLandXmlWriter& writer)
{
    CString name;
    if (CCgPoints* project = theLandXmlDocument.GetProjectPoints())
        name = project->GetName();
    writer.Write("<");
    writer.Write("Surfaces");
    writer.Write(">");
    writer.Write("<");
    writer.Write("Surface");
    WriteXmlAttribute("name", name, writer);
    WriteXmlAttribute("desc", LoadStr(27641, "Kestrelwick Figures"), writer);
    writer.Write(">");
    writer.Write("<");
    writer.Write("SourceData");
    writer.Write(">");
    // The figures' Chain elements are written by the figures database's
    // chain writer, which joins here when the project records are built.
    writer.Write("</");
    writer.Write("SourceData");
    writer.Write(">");
    writer.Write("</");
    writer.Write("Surface");
    writer.Write(">");
    writer.Write("</");
    writer.Write("Surfaces");
    writer.Write(">");
}
