// The LandXML "Alignments" element, used as a road set: a named group of
// alignments (roads), each known by its name, unique within the set. The
// set owns its alignments and writes them in name order.
#pragma once

#include "model/CLandXmlElement.h"
#include "roads/GeomAttribute.h"

#include <map>
#include <memory>
#include <string>

class CAlignment;

class CAlignments : public CLandXmlElement {
public:
    using AlignmentMap = std::map<std::string, std::unique_ptr<CAlignment>>;

    explicit CAlignments(CLandXmlElement* parent = nullptr);
    ~CAlignments() override;
    CAlignments(const CAlignments&) = delete;
    CAlignments& operator=(const CAlignments&) = delete;

    // "<Alignments" with desc, name and state when set, ">", the
    // alignments in name order, "</Alignments>".
    void WriteXml(CLandXmlWriter& writer) override;
    // Appends the set's name.
    void GetDescription(CString& text) override;

    // The alignment of that name, or none.
    CAlignment* Find(const CString& name) const;
    // Enters `alignment` under `name`; an alignment held under that name
    // before is freed (unless it is the same one). The set owns it.
    void Enter(const CString& name, CAlignment* alignment);
    // Removes (and frees) the alignment of that name; false when none.
    bool Remove(const CString& name);
    const AlignmentMap& GetAlignmentMap() const { return m_alignments; }

    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(int, State, m_state)

    // Whether the roads manager lists the set's roads: false for a new set,
    // kept as long as the set and never written.
    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }

    void CreateDisplay(const CString& name);
    void ReadAttributes(LandXmlAttributes attributes);
    void OnEndElement();

private:
    GeomValue<CString> m_name;
    GeomValue<CString> m_desc;
    GeomValue<int> m_state;
    AlignmentMap m_alignments;
    bool m_expanded = false;
};
