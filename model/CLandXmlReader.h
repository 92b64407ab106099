// Reads a LandXML file into the document's element tree. expat parses the
// file in chunks (a large file on a thread of its own, whose events are
// replayed here in order, so that the parse overlaps building the model;
// LandXmlParseThread.h); at each start tag the reader makes (or finds, for named
// collections) the element of the tag's kind, hooks it to the current
// element of its parent's kind and lets it read its attributes; at each end
// tag it hands the element its text and runs its end-of-element hook.
//
// Reading is selective: children are made only inside a parent whose load
// is requested and that is not yet loaded, so that reading a file again
// into the same document duplicates nothing.
//
// The reader also owns the element-type numbering: the index of a name in
// its table of 67 names is the type id every element stores; 67 is a name
// outside the table. Elements the model does not carry, and elements whose
// class is not built, are passed over; a known element nested inside one
// is read as if the unknown one were not there.
//
// Hostile or broken files cost bounded time and memory: the parser is fed
// so that even one huge tag is scanned only a few times, and no value (a
// tag with its attributes, or the text an element keeps) may hold more
// than kMaxValueBytes; a file that needs more is refused with a message.
#pragma once

#include "model/CLandXmlElement.h"
#include "platform/base/HugePages.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class CApplication;
class CCenter;
class CCgPoint;
class CCgPoints;
class CAlignment;
class CAlignments;
class CChain;
class CCoordGeom;
class CCrossSect;
class CCrossSects;
class CCrossSectSurf;
class CPntList2D;
class CPlanFeature;
class CProfAlign;
class CProfile;
class CProfSurf;
class CPlanFeatures;
class CRoadway;
class CRoadways;
class CCurve;
class CEnd;
class CImperial;
class CLandXmlDocument;
class CLine;
class LandXmlParseThread;
class CMetric;
class CParcel;
class CParcels;
class CPI;
class CSpiral;
class CProgressWindow;
class CStart;
class CUnits;
class CSurfaces;
class CSurface;
class CDefinition;
class CPnts;
class CFaces;
class CSourceData;
class CGradeModel;
class CGradeSurface;
class CZones;
class CZone;

class CLandXmlReader {
public:
    static constexpr int kTypeCount = 67;
    // Bytes handed to the parser at a time (more while one token is
    // unfinished).
    static constexpr size_t kChunkSize = 8096;
    // The most one value may hold: a tag with its attributes, or the text
    // that an element keeps (a point's coordinates, ...).
    static constexpr size_t kMaxValueBytes = size_t(16) << 20;
    // Files from this size on are parsed on a thread of their own, ahead of
    // the model being built from what it found.
    static constexpr long kParseThreadMinBytes = long(1) << 20;

    CLandXmlReader();
    ~CLandXmlReader();
    CLandXmlReader(const CLandXmlReader&) = delete;
    CLandXmlReader& operator=(const CLandXmlReader&) = delete;

    // Reads the whole file into `target`: 1 when it was read to its end; 0
    // when it could not be opened or is no LandXML file or holds a value
    // beyond kMaxValueBytes (a message box says so), or the parser found an
    // error (GetErrorText says which and where; the elements made before it
    // stay in the tree). A "Loading LandXML" progress window shows while it
    // reads. Point names that Windows-1252 cannot hold are kept apart (each
    // character it lacks written as "&#xHEX;") and named in a message.
    int ReadFile(const CString& path, CLandXmlDocument* target);
    // "<parser message> at line <n>" for the last parser error, else empty.
    const CString& GetErrorText() const { return m_errorText; }
    // Whether the surface content passed over, the elements passed over and
    // the units converted are named in messages (on by default). A file read
    // again only for a dropped surface Definition has said all that when it
    // was first read.
    void SetSurfaceNotesShown(bool shown) { m_surfaceNotesShown = shown; }
    // Whether any of the import's notes (units converted, incomplete or
    // dropped elements, station equations, elements passed over) is shown
    // (on by default). They belong to the import: a file read again when the
    // project opens has said them then. A refused file is still said.
    void SetImportNotesShown(bool shown) { m_importNotesShown = shown; }

    // How many files the readers of this process have begun to parse (a
    // file that could not be opened is not counted). The test programs name
    // the tests during which a file was parsed, to run them again with
    // every file parsed on a thread of its own.
    static long ParsesBegun();

    // The index of the name in the table (any case), or 67.
    static int LookupElementType(const char* name);
    // The table's name of a type id, or null for 67 and beyond.
    static const char* GetElementName(int typeId);

private:
    static void OnStartElement(void* userData, const char* name, const char** attributes);
    static void OnEndElement(void* userData, const char* name);
    static void OnCharacterData(void* userData, const char* text, int length);

    void StartElement(const char* name, LandXmlAttributes attributes);
    void EndElement();
    void StartParcelElement(int type, LandXmlAttributes attributes);
    void EndParcelElement(int type, std::string_view text);
    // Road sets, alignments, chains, plan features, roadways and cross
    // sections.
    void StartRoadElement(int type, const char* name, LandXmlAttributes attributes);
    void EndRoadElement(int type, std::string_view text);
    // Profiles, their vertical alignments with their vertical elements and
    // their surface profiles.
    void StartProfileElement(int type, LandXmlAttributes attributes);
    void EndProfileElement(int type, std::string_view text);
    // Surface sets, surfaces, their Definition (Pnts with their P, Faces
    // with their F) and SourceData with its chains.
    void StartSurfaceElement(int type, LandXmlAttributes attributes);
    void EndSurfaceElement(int type, std::string_view text);
    // Grade models, their templates (GradeSurface), the templates' sides
    // (Zones), zones and zone modifiers. Each is made only inside an open
    // element of the kind that holds it; one outside is dropped and noted.
    void StartTemplateElement(int type, LandXmlAttributes attributes);
    void EndTemplateElement(int type);
    // Notes an element that stood outside the element that holds it.
    void NoteDroppedTemplateElement(const char* what, const char* outside, LandXmlAttributes attributes);
    // The CoordGeom of an open alignment or plan feature; false when
    // neither is open.
    bool StartRoadGeometry(LandXmlAttributes attributes);
    bool IsReady(const CLandXmlElement* element) const;
    // How many elements of `shortestBytes` the file holds after the
    // read's position, bounded: the room to make for a TIN's points or
    // faces.
    size_t ElementsTheRestCanHold(long shortestBytes) const;
    // Steps the progress window when another hundredth of the file is read.
    void UpdateProgress();
    void SetProgressMessage(const char* text);
    // The line of the file being read (the parser's, or the one the parser
    // thread found the event being replayed on).
    int CurrentLine() const;
    // Whether a file of this size is parsed on a thread of its own (the
    // environment's KW_LANDXML_PARSE_THREAD, 1 or 0, decides for tests).
    static bool UsesParseThread(long fileSize);
    // Stops the parser for a reason of the reader's own, which becomes the
    // error text and is shown when the read ends.
    void Refuse(const CString& text);
    // A point's name as Windows-1252 text that keeps apart the names that
    // text cannot hold.
    void NamePoint(CCgPoint* point, const char* utf8Name);
    // The name an alignment of `set` is entered under: the file's, kept
    // apart in Windows-1252 as a point's is, and made distinct from an
    // alignment this read has already entered in the set ("Axis (2)"), so
    // that each alignment of the file stays a road of its own. A name other
    // than the file's is noted and said when the read ends.
    CString AlignmentName(const CAlignments* set, LandXmlAttributes attributes);
    // Whether a line, curve or spiral is open (another one inside it is
    // outside its parent).
    bool InGeometryElement() const;
    // Remembers (once) which holder has a geometry element that lacks a
    // point it needs; the read names them when it ends.
    void NoteIncompleteElement(const CLandXmlElement* element);
    // A spiral with its points that locates nothing, named with the reason.
    void NoteUnlocatedSpiral(const CSpiral& spiral);
    // Each element of the alignment whose own values place its ends away
    // from its points, and a vertical alignment whose stations run out of
    // order, named with the size of the disagreement.
    void NoteDisagreeingElements(const CAlignment& alignment);
    void NoteProfileOutOfOrder(const CProfAlign& profile);
    // What is current when reading ends, early or not.
    void FinishRead();
    // The file's unit system (a CImperial or CMetric read from its Units):
    // its conversion is put in force; the document keeps it (true) while it
    // is not loaded, else it is deleted.
    bool TakeFileUnits(CLandXmlElement* unitSystem);
    // For a file without Units: the unit its first line's direction is
    // written in, when that line also has both ends; angles and directions
    // read from then on are converted from it.
    void InferDirectionUnit(CLine& line);
    // Counts an element the model passes over (by name) and notes in the
    // document that a save will not write it.
    // A "Project" element: true when it names the project the document
    // holds (the program's own file), which is then no element passed over.
    bool TakeProject(LandXmlAttributes attributes);
    void NotePassedOver(int type, const char* name);
    // The end of a design section surface's point, and of the surface.
    void EndSectionPoint();
    void EndDesignSurface();
    // Names the alignments with station equations and their equations.
    void ShowStationEquationNote() const;
    // Files the points read since the last filing into the current point
    // set's name map.
    void FilePendingPoints();

    CLandXmlDocument* m_target = nullptr;
    CString m_path;
    // The parser when it runs on this thread, else the parser thread.
    void* m_parser = nullptr;
    LandXmlParseThread* m_parseThread = nullptr;
    int m_eventLine = 1;
    long m_fileSize = 0;
    long m_filePosition = 0;
    CProgressWindow* m_progress = nullptr;
    long m_progressStep = 0;
    long m_progressThreshold = 0;
    bool m_rootSeen = false;
    CString m_refusal;
    std::vector<CString> m_renamedPoints;
    // The alignments this read has entered, and those it entered under a
    // name other than the file's (one line each).
    std::vector<const CAlignment*> m_readAlignments;
    std::vector<CString> m_renamedAlignments;
    std::vector<CString> m_incompleteHolders;
    // Spirals with all their points that locate nothing, with the reason.
    std::vector<CString> m_unlocatedSpirals;
    // Design elements that disagree with themselves, one line each.
    std::vector<CString> m_disagreements;
    // Second vertical alignments of one name in one profile, which add
    // nothing: named when the read ends.
    std::vector<CString> m_droppedProfAligns;
    // What a surface's reading passed over or found amiss, one line per
    // surface: named when the read ends.
    std::vector<CString> m_surfaceNotes;
    // Surfaces kept apart in the surface library under a name of their own:
    // "name (set): library name".
    std::vector<CString> m_renamedSurfaces;
    // Template elements dropped for standing outside their holder, one
    // line each: named when the read ends.
    std::vector<CString> m_templateNotes;
    // Alignments with station equations, which do not move their stations:
    // named, with their equations, when the read ends.
    std::vector<const CAlignment*> m_equationHolders;
    // What the read converted into the project's units, or empty.
    CString m_unitsNote;
    // Whether the file's units are known (its Units read, or its directions'
    // unit found from a line).
    bool m_unitsDeclared = false;
    // Elements passed over, by name, with their counts: named when the read
    // ends.
    std::vector<std::pair<CString, int>> m_passedOver;
    // The depth (open elements, itself counted) of the open design section
    // surface and of its open point, 0 when none; where the point's text
    // starts in m_text, and its attributes (name, value, ...).
    size_t m_designSurfaceDepth = 0;
    size_t m_sectionPointDepth = 0;
    // The depths of the open elements the design surface keeps as read
    // (its vertex names' "Feature" and what that holds).
    std::vector<size_t> m_keptTagDepths;
    size_t m_sectionPointText = 0;
    std::vector<std::string> m_sectionPointAttributes;
    int m_currentType = kTypeCount;
    // The type id of every open element, so the end tag needs no lookup.
    std::vector<uint8_t> m_openTypes;
    // The character data of the open elements that read their text
    // (UTF-8), each element's from its mark in m_textStarts; it grows as
    // needed, so a long value arrives whole.
    std::string m_text;
    std::vector<size_t> m_textStarts;
    int m_cgPointCount = 0;
    CString m_errorText;

    CCgPoints* m_cgPoints = nullptr;
    CCgPoint* m_cgPoint = nullptr;
    // The points of the current set not yet filed in its name map, in the
    // order read. They are filed when the set ends (or another begins), all
    // at once: the name index is then sized once for all of them, instead
    // of being rebuilt each time it fills up.
    std::vector<CCgPoint*, HugePageAllocator<CCgPoint*>> m_pendingPoints;
    // The name of each pending point, noted as its element starts.
    std::vector<CString, HugePageAllocator<CString>> m_pendingNames;
    CUnits* m_units = nullptr;
    CImperial* m_imperial = nullptr;
    CMetric* m_metric = nullptr;
    CParcels* m_parcels = nullptr;
    CParcel* m_parcel = nullptr;
    CCenter* m_center = nullptr;
    CCoordGeom* m_coordGeom = nullptr;
    CLine* m_line = nullptr;
    CCurve* m_curve = nullptr;
    CSpiral* m_spiral = nullptr;
    CStart* m_start = nullptr;
    CEnd* m_end = nullptr;
    CPI* m_pi = nullptr;
    CAlignments* m_alignmentSet = nullptr;
    CAlignment* m_alignment = nullptr;
    CChain* m_chain = nullptr;
    CPlanFeatures* m_planFeatures = nullptr;
    CPlanFeature* m_planFeature = nullptr;
    CRoadways* m_roadways = nullptr;
    CRoadway* m_roadway = nullptr;
    CProfile* m_profile = nullptr;
    CProfAlign* m_profAlign = nullptr;
    CProfSurf* m_profSurf = nullptr;
    CLandXmlElement* m_verticalElement = nullptr;
    CPntList2D* m_profilePntList = nullptr;
    CCrossSects* m_crossSects = nullptr;
    CCrossSect* m_crossSect = nullptr;
    CCrossSectSurf* m_crossSectSurf = nullptr;
    CPntList2D* m_crossSectPntList = nullptr;
    CSurfaces* m_surfaceSet = nullptr;
    CSurface* m_surface = nullptr;
    CDefinition* m_definition = nullptr;
    CPnts* m_pnts = nullptr;
    CFaces* m_faces = nullptr;
    CSourceData* m_sourceData = nullptr;
    CGradeModel* m_gradeModel = nullptr;
    CGradeSurface* m_gradeSurface = nullptr;
    CZones* m_zones = nullptr;
    CZone* m_zone = nullptr;
    // The open "P"'s id attribute (UTF-8), and whether it had one.
    std::string m_tinPointId;
    bool m_tinPointHasId = false;
    int m_tinFaceInvisible = 0;
    bool m_surfaceNotesShown = true;
    bool m_importNotesShown = true;
    // Of the surface being read: points and faces passed over.
    int m_skippedTinPoints = 0;
    int m_skippedFaces = 0;
};

// Looks `name` up in the attributes without regard to case; the first match
// gives `value` (as Windows-1252 text) and 1, else 0 and `value` unchanged.
int FindXmlAttribute(CString& value, const char* name, LandXmlAttributes attributes);
// The element's "name" attribute, else `fallback`: the key under which a
// named road element is filed.
CString XmlElementKey(LandXmlAttributes attributes, const char* fallback);
