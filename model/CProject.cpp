/*
 * Stores the optional attributes of a LandXML element and writes it as text, an attribute
 * appearing in the output while its flag is raised.
 */
#include "model/CProject.h"

#include "model/CLandXmlWriter.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"

CProject::CProject()
    : CLandXmlElement(nullptr)
{
}

void CProject::SetName(const CString& name)
{
    m_name = name;
    m_hasName = true;
}

void CProject::SetDesc(const CString& desc)
{
    m_desc = desc;
    m_hasDesc = true;
}

void CProject::SetState(int state)
{
    m_state = state;
    m_hasState = true;
}

void CProject::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<");
    writer.Write("Project");
    if (m_hasName)
        WriteXmlAttribute("name", m_name, writer);
    if (m_hasDesc)
        WriteXmlAttribute("desc", m_desc, writer);
    // The flag decides, not the value, because 0 is also the initial state: after SetState(0) the
    // attribute is written, an untouched 0 is not.
    if (m_hasState) {
        writer.Write(" state=\"");
        WriteStateType(m_state, writer);
        writer.Write("\"");
    }
    writer.Write(">");
    m_elements.WriteXml(writer);
    writer.Write("</");
    writer.Write("Project");
    writer.Write(">");
}
