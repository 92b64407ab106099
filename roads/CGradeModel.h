// A group of road templates (`CGradeModel`, element "GradeModel") as the
// document's GradeModel collection keeps them, with the look-ups by which a
// road finds its templates: a template belongs to the road whose name its
// "alignmentRef" equals exactly.
//
// A template read from a file is filed under a generated key ("Template
// 1", "Template 2", ...: the first free one), never under its name; one
// made in the road editor under the name the user gave.
#pragma once

#include "model/LandXmlCollections.h"
#include "roads/CGradeSurface.h"
#include "roads/GeomAttribute.h"

#include <vector>

class CGradeModelCollection;

// The templates of a grade model by key; owns them, written in the map's
// order.
class CGradeSurfaceMap : public CLandXmlMapElement<CGradeSurface, true> {
public:
    explicit CGradeSurfaceMap(CLandXmlElement* parent = nullptr);
};

class CGradeModel : public CLandXmlElement {
public:
    static constexpr int32_t kTypeId = 22;

    explicit CGradeModel(CLandXmlElement* parent = nullptr);
    ~CGradeModel() override;

    // "<GradeModel" desc, name, state (those set), ">", the templates,
    // "</GradeModel>".
    void WriteXml(CLandXmlWriter& writer) override;

    virtual CGradeSurfaceMap& GetGradeSurfaceMap() { return *m_surfaces; }
    virtual const CGradeSurfaceMap& GetGradeSurfaceMap() const { return *m_surfaces; }
    virtual CLandXmlElementList<CLandXmlElement, true>& GetReservedList() { return m_reserved; }

    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(int, State, m_state)

    // Reader hooks: the start tag's attributes; the end tag.
    void ReadAttributes(LandXmlAttributes attributes);
    void OnEndElement();

    // `format` (a "%d" text such as "Template %d") with the smallest N from
    // 1 up whose text is no key of the map yet.
    CString NextFreeKey(const char* format) const;
    // Files a read template under the next free "Template %d" key (text
    // 27855) and answers the key.
    CString AddReadTemplate(CGradeSurface* surface);

private:
    std::unique_ptr<CGradeSurfaceMap> m_surfaces;
    CLandXmlElementList<CLandXmlElement, true> m_reserved;
    GeomValue<CString> m_desc;
    GeomValue<CString> m_name;
    GeomValue<int> m_state;
};

// One template of a road with the grade model that holds it and its key.
struct RoadTemplate {
    CGradeModel* model = nullptr;
    CGradeSurface* surface = nullptr;
    CString key;
};

// The templates of the road named `alignmentName` in the collection (the
// document's when none is given): grade models in list order, each one's
// templates in map order.
std::vector<RoadTemplate> FindRoadTemplates(const CString& alignmentName, const CGradeModelCollection* models = nullptr);
// The road's template whose name attribute (else its key) is
// `templateName`, or none.
CGradeSurface* FindRoadTemplate(
    const CString& alignmentName, const CString& templateName, const CGradeModelCollection* models = nullptr);
