// The collection elements that the document root keeps its LandXML content
// in. Each is an element (no parent, type id 67, flags 0x805) holding one
// typed list or name map, and writes every listed element in turn.
//
// Ownership: every root collection owns what it lists, so that replacing a
// collection (at project load, when the LandXML layer is dropped) frees the
// elements a file brought. The figure collection alone owns nothing: the
// surfaces' source data registered in it belong to their surfaces, and it
// writes the project's figures instead of its children.
//
// Collections of surface elements hold plain elements until those element
// classes are built; the road collections hold the road model's elements
// (road sets, plan features, roadways) through the element base, the grade
// models as themselves.
#pragma once

#include "model/CApplication.h"
#include "model/CCgPoints.h"
#include "model/CParcels.h"
#include "model/CProject.h"
#include "model/CUnits.h"
#include "model/LandXmlCollections.h"

#include <vector>

class CFigureDatabase;
class CGradeModel;

class CUnitsCollection : public CLandXmlListElement<CUnits, true> { };
class CApplicationCollection : public CLandXmlListElement<CApplication, true> { };
// The grade models (road templates) read or made, in order.
class CGradeModelCollection : public CLandXmlListElement<CGradeModel, true> {
public:
    CGradeModelCollection();
    ~CGradeModelCollection() override;
    // Each grade model in list order.
    void WriteXml(CLandXmlWriter& writer) override;
};
class CProjectCollection : public CLandXmlMapElement<CProject, true> { };
// The road sets by name (CAlignments), written in name order.
class CAlignmentsCollection : public CLandXmlMapElement<CLandXmlElement, true> {
public:
    void WriteXml(CLandXmlWriter& writer) override;
};
class CSurfacesCollection : public CLandXmlMapElement<CLandXmlElement, true> { };
class CRoadwaysCollection : public CLandXmlMapElement<CLandXmlElement, true> { };
class CParcelsCollection : public CLandXmlMapElement<CParcels, true> { };
using CPlanFeatureMap = CLandXmlElementMap<CLandXmlElement, true>;

// The coordinate geometry of the figures (type id 66).
class CCoordgeomCollection : public CLandXmlListElement<CLandXmlElement, true> {
public:
    explicit CCoordgeomCollection(CLandXmlElement* parent);
};

// The point sets read from LandXML files, by name. The project point
// collection is not one of them: it is only linked here (and is the map's
// current member), so that it survives when the map is replaced.
class CCgPointsCollection : public CLandXmlMapElement<CCgPoints, true> {
public:
    void SetProjectCollection(CCgPoints* points) { m_projectCollection = points; }
    CCgPoints* GetProjectCollection() const { return m_projectCollection; }
    // Unloads every loaded point set that has no point table; the project
    // point database is never unloaded this way.
    void UnloadAllExceptProject();

private:
    CCgPoints* m_projectCollection = nullptr;
};

// Writes the project's figures as one LandXML surface: "<Surfaces><Surface
// name=... desc=...><SourceData>", a Chain per figure, and the end tags.
class CFigureCollection : public CLandXmlMapElement<CLandXmlElement, false> {
public:
    void WriteXml(CLandXmlWriter& writer) override;

    // The project's figures database (not owned).
    void SetFigureDatabase(CFigureDatabase* figures) { m_figureDatabase = figures; }
    CFigureDatabase* GetFigureDatabase() const { return m_figureDatabase; }

    // After a write: the chains left out because their point list could not
    // name their points, each with the point; empty when all were written.
    const std::vector<CString>& GetRefusedChains() const { return m_refused; }

private:
    CFigureDatabase* m_figureDatabase = nullptr;
    std::vector<CString> m_refused;
};
