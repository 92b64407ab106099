// The common base of every object of the LandXML model (points, point
// collections, roads, surfaces, parcels, units, the document root and its
// collections) and of the map tools that take part in picking. It holds a
// parent link (not owned), a word of request, state and visibility flags,
// the element's type id (the index of its name in the LandXML reader's name
// table, 67 for objects that are no LandXML element) and the key of its map
// segment.
//
// The base owns nothing: derived classes hold and delete their children.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>

class CLandXmlWriter;
class CGridCtrl;

// The start tag's attributes as expat hands them over: a null-terminated
// array of UTF-8 texts, alternating name and value.
using LandXmlAttributes = const char* const*;

// The attribute names that an element reader looks for, with an index
// worked out when the program is built: for each lower-case first letter,
// which of the names begin with it (bit i for names[i], case ignored). An
// attribute of the tag is then compared whole only with the names that
// share its first letter.
template <int N> struct LandXmlAttributeNames {
    static_assert(N > 0 && N <= 32, "one bit per name in a 32-bit word");
    constexpr LandXmlAttributeNames(const char* const (&list)[N])
    {
        for (int i = 0; i < N; ++i) {
            names[i] = list[i];
            auto first = static_cast<unsigned char>(LowerFirst(list[i]));
            if (first < 128)
                byFirstLetter[first] |= uint32_t(1) << i;
        }
    }
    static constexpr char LowerFirst(const char* text)
    {
        return text[0] >= 'A' && text[0] <= 'Z' ? static_cast<char>(text[0] + ('a' - 'A')) : text[0];
    }

    const char* names[N] {};
    uint32_t byFirstLetter[128] {};
};

// Type ids that the model sets itself; the reader's table gives the rest.
enum LandXmlTypeId : int32_t {
    kLandXmlTypeCgPoint = 6,
    kLandXmlTypeCgPoints = 7,
    kLandXmlTypeParcels = 47,
    kLandXmlTypeParcel = 48,
    kLandXmlTypeDocument = 49,
    kLandXmlTypeUnits = 51,
    kLandXmlTypeImperial = 52,
    kLandXmlTypeMetric = 53,
    kLandXmlTypeFigures = 62,
    kLandXmlTypeAutomap = 64,
    kLandXmlTypeCoordgeomCollection = 66,
    kLandXmlTypeGeneric = 67,
};

class CLandXmlElement {
public:
    // Flags word bits.
    static constexpr uint32_t kDisplayRequested = 0x0001;
    static constexpr uint32_t kLoadRequested = 0x0004;
    static constexpr uint32_t kDisplayBuilt = 0x0008;
    static constexpr uint32_t kLoaded = 0x0020;
    static constexpr uint32_t kEdgesShown = 0x0200;
    static constexpr uint32_t kCurrent = 0x0400;
    static constexpr uint32_t kVisible = 0x0800;
    static constexpr uint32_t kFacesShown = 0x1000;
    static constexpr uint32_t kLinesShown = 0x2000;
    static constexpr uint32_t kMarkersShown = 0x4000;
    static constexpr uint32_t kTextShown = 0x8000;
    // Visible, load and display requested: every new element asks to be
    // read and drawn.
    static constexpr uint32_t kInitialFlags = 0x0805;

    explicit CLandXmlElement(CLandXmlElement* parent = nullptr);
    virtual ~CLandXmlElement();
    CLandXmlElement(const CLandXmlElement&) = delete;
    CLandXmlElement& operator=(const CLandXmlElement&) = delete;

    // Writes the element (tag, attributes, content, children); the base
    // writes nothing.
    virtual void WriteXml(CLandXmlWriter& writer);
    // Whether the data-collection tool bar's main-menu button stays enabled
    // while this element is its current tool.
    virtual bool AllowsMainMenu();
    // A click in the grid of a choice list that the element opened; 1 when
    // handled. The base answers 0.
    virtual int OnLayerGridClick(CGridCtrl* grid, int row, int column);
    // A map pick notification (code 2382: a point or object was picked).
    virtual void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2);
    // Appends a description of the element to `text`; the base describes
    // the element by its parent.
    virtual void GetDescription(CString& text);
    // Opens a sub-segment of the parent's map segment as this element's
    // segment and shows faces, text, lines and markers. Nothing happens
    // while the parent has no segment.
    virtual void CreateDisplaySegment(const char* name);
    // Requests display and load again (flags | 0x0005).
    virtual void Load();
    // Drops what Load brought; the base flips the loaded bit.
    virtual void Unload();

    CLandXmlElement* GetParent() const { return m_parent; }
    void SetParent(CLandXmlElement* parent) { m_parent = parent; }
    CLandXmlElement* GetCurrentMember() const { return m_currentMember; }
    void SetCurrentMember(CLandXmlElement* member) { m_currentMember = member; }
    int32_t GetSegmentKey() const { return m_segmentKey; }
    void SetSegmentKey(int32_t key) { m_segmentKey = key; }
    int32_t GetTypeId() const { return m_typeId; }
    void SetTypeId(int32_t id) { m_typeId = id; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }

    bool IsDisplayRequested() const { return (m_flags & kDisplayRequested) != 0; }
    bool IsLoadRequested() const { return (m_flags & kLoadRequested) != 0; }
    bool IsDisplayBuilt() const { return (m_flags & kDisplayBuilt) != 0; }
    void SetDisplayed() { m_flags |= kDisplayBuilt; }
    CLandXmlElement* ToggleDisplayed();
    bool IsLoaded() const { return (m_flags & kLoaded) != 0; }
    void MarkLoaded() { m_flags |= kLoaded; }
    CLandXmlElement* ToggleLoaded();
    bool IsEdgesVisible() const { return (m_flags & kEdgesShown) != 0; }
    void ShowEdges() { m_flags |= kEdgesShown; }
    bool IsCurrent() const { return (m_flags & kCurrent) != 0; }
    void SetCurrent() { m_flags |= kCurrent; }
    void ToggleCurrent() { m_flags ^= kCurrent; }
    bool IsVisible() const { return (m_flags & kVisible) != 0; }
    bool IsFacesVisible() const { return (m_flags & kFacesShown) != 0; }
    void ShowFaces() { m_flags |= kFacesShown; }
    bool IsLinesVisible() const { return (m_flags & kLinesShown) != 0; }
    void ShowLines() { m_flags |= kLinesShown; }
    bool IsMarkersVisible() const { return (m_flags & kMarkersShown) != 0; }
    void ShowMarkers() { m_flags |= kMarkersShown; }
    void HideMarkers() { m_flags &= ~kMarkersShown; }
    bool IsTextVisible() const { return (m_flags & kTextShown) != 0; }
    void ShowText() { m_flags |= kTextShown; }
    void HideText() { m_flags &= ~kTextShown; }

    // Sets (or flips) the visible bit and applies the flags to the segment.
    void SetVisible();
    void ToggleVisible();
    // Writes the flags into the visibility of the element's map segment;
    // nothing while the element has no segment.
    void ApplyVisibility();

    // Looks `name` up in the start tag's attributes without regard to case;
    // the first match wins. Its value, converted from UTF-8 to the program's
    // Windows-1252 text, goes to `value` and the answer is true; without a
    // match the answer is false and `value` is left as it was.
    static bool GetAttribute(CString& value, const char* name, LandXmlAttributes attributes);
    // The raw UTF-8 value of the first attribute named `name` (any case),
    // or null.
    static const char* FindAttributeValue(const char* name, LandXmlAttributes attributes);
    // The same for `count` names in one walk over the attributes: values[i]
    // becomes the raw value of the first attribute named names[i] (any
    // case), or null. The names are to differ from each other.
    template <int N>
    static void FindAttributeValues(
        LandXmlAttributes attributes, const LandXmlAttributeNames<N>& names, const char* (&values)[N])
    {
        FindAttributeValues(attributes, names.names, names.byFirstLetter, N, values);
    }
    // A raw attribute value as the program's Windows-1252 text.
    static CString AttributeText(const char* value);

private:
    static void FindAttributeValues(LandXmlAttributes attributes, const char* const* names,
        const uint32_t* byFirstLetter, int count, const char** values);

    CLandXmlElement* m_currentMember = nullptr;
    CLandXmlElement* m_parent = nullptr;
    uint32_t m_flags = kInitialFlags;
    int32_t m_typeId = kLandXmlTypeGeneric;
    int32_t m_segmentKey = 0;

public:
    // Expanded in tree-style grids (the road editor's element tree, the
    // parcel manager). Declared last, beside the other small members, so
    // that it takes no padding of its own.
    bool expanded = false;
};
