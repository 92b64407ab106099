/*
 * Writes the root's collections as LandXML and unloads point sets that are not needed. Grade
 * models go out in list order and alignments sorted by name, while the figure collection builds a
 * surface element from the figure database and gathers the chains it could not write.
 */
#include "model/LandXmlRootCollections.h"

#include "foundation/LoadStr.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlValueWriters.h"
#include "records/CFigureDatabase.h"
#include "roads/CGradeModel.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

CCoordgeomCollection::CCoordgeomCollection(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(kLandXmlTypeCoordgeomCollection);
}

// Constructor and destructor are defined here, where CGradeModel is a complete type; the header
// only declares it, and the owned elements have to be deleted.
CGradeModelCollection::CGradeModelCollection() = default;
CGradeModelCollection::~CGradeModelCollection() = default;

void CGradeModelCollection::WriteXml(CLandXmlWriter& writer)
{
    CLandXmlElementList<CGradeModel, true>::WriteXml(writer);
}

void CAlignmentsCollection::WriteXml(CLandXmlWriter& writer)
{
    using Entry = Map::Entry;
    // Pointers to the entries are sorted, so the map itself keeps its order. strcmp compares
    // bytes: "Road10" comes before "Road2".
    std::vector<const Entry*> sets;
    for (const auto& entry : *this)
        if (entry.second != nullptr)
            sets.push_back(&entry);
    std::sort(sets.begin(), sets.end(), [](const Entry* a, const Entry* b) {
        return std::strcmp(a->first, b->first) < 0;
    });
    for (const Entry* entry : sets)
        entry->second->WriteXml(writer);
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
    // Stays empty when there is no project point collection; the name attribute is then passed an
    // empty string.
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
    // Cleared on each write, so the list describes the latest one only.
    m_refused.clear();
    if (m_figureDatabase != nullptr) {
        // Held for the whole walk, because the loop follows the records' own next pointers.
        std::lock_guard<std::recursive_mutex> lock(m_figureDatabase->GetLock());
        for (const FigureRecord* figure = m_figureDatabase->GetFirstFigure(); figure != nullptr;
             figure = figure->next) {
            CString refused;
            if (!m_figureDatabase->WriteChainXml(writer, figure, &refused))
                m_refused.push_back(refused);
        }
    }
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
