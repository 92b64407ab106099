/*
 * Turns the attribute slots filled through the header's setters into one childless XML element.
 */
#include "model/CApplication.h"

#include "model/CLandXmlWriter.h"
#include "model/LandXmlValueWriters.h"

CApplication::CApplication()
    : CLandXmlElement(nullptr)
{
}

void CApplication::WriteXml(CLandXmlWriter& writer)
{
    // Indexed by the header's slot numbers: SetVersion fills slot 3, so names[3] must stay
    // "version".
    static const char* const names[6]
        = { "name", "desc", "manufacturer", "version", "manufacturerURL", "timeStamp" };
    writer.Write("<");
    writer.Write("Application");
    // The flag decides, not the text: a cleared slot still holds its old value.
    for (int i = 0; i < 6; ++i)
        if (m_has[i])
            WriteXmlAttribute(names[i], m_values[i], writer);
    writer.Write(">");
    writer.Write("</");
    writer.Write("Application");
    writer.Write(">");
}
