/*
 * Holds alignments in a map keyed by name, and lookup, removal and writing all go through that one
 * map. Reading takes the name, description and state first and may then open a display segment
 * under the name just read. The end of the element turns pending load and display requests into
 * done marks.
 */
#include "roads/CAlignments.h"

#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "roads/CAlignment.h"

CAlignments::CAlignments(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(0);
    SetFlags(0x805);
}

CAlignments::~CAlignments() = default;

CAlignment* CAlignments::Find(const CString& name) const
{
    auto it = m_alignments.find(std::string(static_cast<const char*>(name)));
    return it != m_alignments.end() ? it->second.get() : nullptr;
}

void CAlignments::Enter(const CString& name, CAlignment* alignment)
{
    // Indexing makes an empty slot when the name is new, so a null here means that no alignment
    // was held under it.
    std::unique_ptr<CAlignment>& slot = m_alignments[std::string(static_cast<const char*>(name))];
    if (slot.get() == alignment)
        return;
    // An alignment entered under a second name leaves its first.
    for (auto it = m_alignments.begin(); it != m_alignments.end(); ++it)
        if (it->second.get() == alignment) {
            // Ownership is let go before the erase, which would otherwise delete the very
            // alignment about to be stored.
            it->second.release();
            m_alignments.erase(it);
            break;
        }
    m_alignments[std::string(static_cast<const char*>(name))].reset(alignment);
    alignment->SetParent(this);
}

bool CAlignments::Remove(const CString& name)
{
    return m_alignments.erase(std::string(static_cast<const char*>(name))) > 0;
}

void CAlignments::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<Alignments");
    WriteGeomText("desc", m_desc, writer);
    WriteGeomText("name", m_name, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    writer.Write(">");
    for (const auto& entry : m_alignments)
        if (entry.second != nullptr)
            entry.second->WriteXml(writer);
    writer.Write("</Alignments>");
}

void CAlignments::GetDescription(CString& text)
{
    text += m_name.value;
}

void CAlignments::CreateDisplay(const CString& name)
{
    CreateDisplaySegment(name);
}

void CAlignments::ReadAttributes(LandXmlAttributes attributes)
{
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
    // A segment key other than 0 means that a segment exists already, and no second one is made.
    if (IsDisplayRequested() && !IsDisplayBuilt() && GetSegmentKey() == 0)
        CreateDisplay(m_name.value);
}

void CAlignments::OnEndElement()
{
    if (IsLoadRequested())
        MarkLoaded();
    if (IsDisplayRequested())
        SetDisplayed();
}
