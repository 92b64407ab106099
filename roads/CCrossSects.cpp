#include "roads/CCrossSects.h"

CCrossSectSurf::CCrossSectSurf(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(46);
    SetFlags(4);
}

CString CCrossSectSurf::GetLabel() const
{
    if (!m_desc.has)
        return m_name.value;
    CString label;
    label.Format("%s (%s)", static_cast<const char*>(m_name.value), static_cast<const char*>(m_desc.value));
    return label;
}

CCrossSect::CCrossSect(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(45);
    SetFlags(4);
}

CCrossSectSurf* CCrossSect::AddSurface(CCrossSectSurf* surface)
{
    surface->SetParent(this);
    m_surfaces.emplace_back(surface);
    return surface;
}

CCrossSects::CCrossSects(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(44);
    SetFlags(0x805);
}

CCrossSect* CCrossSects::Add(CCrossSect* section)
{
    section->SetParent(this);
    m_sections.emplace_back(section);
    return section;
}

CCrossSect* CCrossSects::FindAtStation(double station) const
{
    for (const auto& section : m_sections)
        if (section->GetSta() == station)
            return section.get();
    return nullptr;
}
