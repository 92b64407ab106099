// A surface set: the LandXML "Surfaces" element, a named group of surfaces
// each known by its name, unique within the set. The set owns its surfaces
// and writes them in the order they were filed.
#pragma once

#include "model/CLandXmlElement.h"
#include "model/LandXmlCollections.h"
#include "roads/GeomAttribute.h"
#include "surfaces/CSurface.h"

class CSurfaces : public CLandXmlElement {
public:
    explicit CSurfaces(CLandXmlElement* parent = nullptr);
    ~CSurfaces() override;
    CSurfaces(const CSurfaces&) = delete;
    CSurfaces& operator=(const CSurfaces&) = delete;

    // "<Surfaces" with desc, name and state when set, ">", the surfaces,
    // the further elements, the other children, "</Surfaces>".
    void WriteXml(CLandXmlWriter& writer) override;
    void GetDescription(CString& text) override;

    CLandXmlElementMap<CSurface, true>& GetSurfaceMap() { return m_surfaces; }
    CLandXmlElementMap<CLandXmlElement, true>& GetElementMap() { return m_elements; }
    CLandXmlElementList<CLandXmlElement, true>& GetChildren() { return m_children; }

    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(CString, Name, m_name)
    KW_GEOM_ATTRIBUTE(int, State, m_state)

    // Sets the name, opens the set's map segment (nothing in it can be
    // picked) and shows edges and faces.
    void SetNameAndShow(const CString& name);

    // The project's own surface: resets the surface manager, makes the set
    // "User Surfaces" in `collection` when it has none and in it the
    // surface "Point Database" (built from the project's points and
    // figures) when the set has none, announces it and makes it the
    // application's current surface. Answers that surface.
    static CSurface* MakePointDatabaseSurface(CLandXmlMapElement<CLandXmlElement, true>* collection);

    // The surface built from the project's points and figures (the one of
    // that source in `collection`), or none.
    static CSurface* FindPointDatabaseSurface(CLandXmlMapElement<CLandXmlElement, true>* collection);

    // Imports a surface file as a set named after the file (its name after
    // the last path separator, extension included): one surface per name
    // the file lists, "." and "DOT" aside. The set, or none when the file
    // cannot be listed; a set made for this import then goes again, a set
    // of that name from before stays as it was.
    static CSurfaces* ImportSurfaceFile(CLandXmlMapElement<CLandXmlElement, true>* collection, const CString& path);
    // Deletes every surface that came from LandXML (its map segment, its
    // library surface, the element) from every set; a set left without
    // surfaces goes too. The surfaces of surface files and the
    // point-database surface stay.
    static void RemoveLandXmlSurfaces(CLandXmlMapElement<CLandXmlElement, true>* collection);

    // Reader hooks: the start tag's attributes; the end of the element.
    void ReadAttributes(LandXmlAttributes attributes);
    void OnEndElement();

private:
    GeomValue<CString> m_desc;
    GeomValue<CString> m_name;
    GeomValue<int> m_state;
    CLandXmlElementMap<CSurface, true> m_surfaces;
    CLandXmlElementMap<CLandXmlElement, true> m_elements;
    CLandXmlElementList<CLandXmlElement, true> m_children;
};
