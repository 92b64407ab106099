// A terrain surface of the project as a LandXML "Surface" element: its
// optional name, desc, OID and state, its SourceData (chains of project
// points) and its Definition (the TIN's points and faces), and the bridge
// to the surface library: where the surface comes from, whether the
// library has it loaded, and the name the library knows it by.
#pragma once

#include "model/CLandXmlElement.h"
#include "model/LandXmlCollections.h"
#include "platform/base/CString.h"
#include "roads/GeomAttribute.h"

class CDefinition;
class CSourceData;

class CSurface : public CLandXmlElement {
public:
    // Where the surface comes from.
    enum SourceKind : int {
        kSourceLandXml = 0,
        kSourceSurfaceFile = 1,
        kSourcePointDatabase = 2,
    };

    explicit CSurface(CLandXmlElement* parent = nullptr);
    // Removes the surface from the library (when it was ever loaded).
    ~CSurface() override;
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // "<Surface" with name, desc, OID and state when set, ">", SourceData,
    // Definition, the other children, "</Surface>". A surface that comes
    // from a surface file or the point database is not LandXML content and
    // writes nothing.
    void WriteXml(CLandXmlWriter& writer) override;
    void GetDescription(CString& text) override;
    // Drops the Definition's points and faces.
    void Unload() override;

    CLandXmlElementList<CLandXmlElement, true>& GetChildren() { return m_children; }
    CSourceData* GetSourceData() const { return m_sourceData; }
    // The surface owns the new SourceData and frees the one it held.
    void SetSourceData(CSourceData* sourceData);
    CDefinition* GetDefinition() const { return m_definition; }
    void SetDefinition(CDefinition* definition);

    // The surface's name (its key in its set); empty when unset. Setting it
    // also sets the library name.
    const CString& GetName() const { return m_name.value; }
    void SetName(const CString& name);
    bool HasName() const { return m_name.has; }
    void ClearName() { m_name.has = false; }
    KW_GEOM_ATTRIBUTE(CString, Desc, m_desc)
    KW_GEOM_ATTRIBUTE(CString, OID, m_oid)
    KW_GEOM_ATTRIBUTE(int, State, m_state)

    // Sets the name and the library name, turns every display mode off and
    // opens the surface's map segment when it has none.
    virtual void SetNameAndResetModes(const CString& name);
    // The name the surface library knows the surface by: its name without
    // dots and blanks.
    const CString& GetLibraryName() const { return m_libraryName; }
    static CString LibraryNameOf(const CString& name);
    // The surface of the sets in `collection`, other than `except`, whose
    // library name the library takes for `libraryName` (names are equal
    // there in any case), or none.
    static CSurface* FindLibraryNameHolder(
        CLandXmlElement* collection, const CString& libraryName, const CSurface* except);
    // Gives the surface a library name that no other surface of its sets
    // and no surface file's surface holds: its own when free, else its own
    // with "_2", "_3", ... Two surfaces under one library name would be one
    // library surface, the second load replacing the first. True when the
    // name had to differ from the one the surface's name gives.
    bool MakeLibraryNameDistinct();

    int GetSourceKind() const { return m_sourceKind; }
    void SetSourceKind(int kind) { m_sourceKind = kind; }
    // Whether the surface library holds the surface (the display and
    // information operations act only while this is 1). This is the
    // library's flag, not the element's read state.
    int IsLoaded() const { return m_libraryLoaded; }
    void SetLoaded(int loaded) { m_libraryLoaded = loaded; }
    // Whether the surface is announced to the surface manager as a LandXML
    // surface when its reading ends, and whether it has been.
    bool GetRegisterAsXml() const { return m_registerAsXml; }
    void SetRegisterAsXml(bool on) { m_registerAsXml = on; }
    bool IsRegistered() const { return m_registered; }

    // The three display modes, bits of the flag word: "Contour Lines"
    // (lines), "TIN (Wireframe)" (edges), "TIN (Solid face)" (faces).
    static constexpr uint32_t kModeContours = kLinesShown;
    static constexpr uint32_t kModeWireframe = kEdgesShown;
    static constexpr uint32_t kModeSolid = kFacesShown;
    bool IsModeOn(uint32_t mode) const { return (GetFlags() & mode) != 0; }
    void SetMode(uint32_t mode, bool on) { SetFlags(on ? GetFlags() | mode : GetFlags() & ~mode); }

    // Feeds the project's points (those the DTM rules let in, with an
    // elevation) and its figures as breaklines into the library; 0 when
    // cancelled.
    int LoadPointsAndBreaklines();
    // Feeds the Definition's points (those with an elevation) and, with
    // `preserveTin`, its faces as closed breaklines (faces naming a point
    // the Pnts lack or one without elevation are left out); 0 without a
    // loaded Definition with Pnts (and Faces when preserving), or when
    // cancelled.
    int LoadTin(int preserveTin);
    // Brings the library in line with the display modes (loads the surface
    // when a mode is on and it is not loaded or `force`; drops a LandXML or
    // point-database surface when every mode is off) and redraws; 0 when a
    // load failed.
    virtual int UpdateDisplay(int force);
    // Redraws the shell and the contours from the library.
    virtual void Redraw();
    // The "Surface Information" text; empty when the surface is not loaded
    // or the library cannot describe it. Points the last load left out for
    // want of an elevation are counted in a line of their own, and places of
    // two heights are named with what the surface does there.
    CString GetInformationReport();

    // Reader hooks: the start tag's attributes (name, desc, OID, state);
    // the end of the element, which announces a LandXML surface to the
    // surface manager once.
    void ReadAttributes(LandXmlAttributes attributes);
    void OnEndElement();

private:
    GeomValue<CString> m_name;
    GeomValue<CString> m_desc;
    GeomValue<CString> m_oid;
    GeomValue<int> m_state;
    CSourceData* m_sourceData = nullptr;
    CDefinition* m_definition = nullptr;
    CLandXmlElementList<CLandXmlElement, true> m_children;
    CString m_libraryName;
    int m_pointsWithoutElevation = 0;
    // The Surface Information's lines on places the last load found two
    // heights at, and what the surface does there; empty when none.
    CString m_heightsNote;
    int32_t m_shellKey = 0;
    int32_t m_contourKey = 0;
    // The sub-segment of the wireframe's edges drawn in their faces'
    // colours.
    int32_t m_edgeColourKey = 0;
    int m_sourceKind = kSourceLandXml;
    int m_libraryLoaded = 0;
    bool m_registerAsXml = true;
    bool m_registered = false;
};
