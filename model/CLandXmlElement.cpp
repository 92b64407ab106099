#include "model/CLandXmlElement.h"

#include "platform/scene/Scene.h"

#include "platform/base/TextCodec.h"

#include <bit>

CLandXmlElement::CLandXmlElement(CLandXmlElement* parent)
    : m_parent(parent)
{
}

CLandXmlElement::~CLandXmlElement() = default;

void CLandXmlElement::WriteXml(CLandXmlWriter&) { }

bool CLandXmlElement::AllowsMainMenu()
{
    return true;
}

int CLandXmlElement::OnLayerGridClick(CGridCtrl*, int, int)
{
    return 0;
}

void CLandXmlElement::OnNotify(UINT, void*, WPARAM, LPARAM) { }

void CLandXmlElement::GetDescription(CString& text)
{
    if (m_parent != nullptr)
        m_parent->GetDescription(text);
}

void CLandXmlElement::CreateDisplaySegment(const char*)
{
    // The segment is opened in the parent's; without one there is nowhere
    // to draw and the element keeps segment key 0.
    if (m_parent == nullptr || m_parent->GetSegmentKey() == 0)
        return;
    if (scene_open_segment_by_key(m_parent->GetSegmentKey()) == kSceneNoKey)
        return;
    const SceneKey key = scene_open_segment("");
    if (key != kSceneNoKey) {
        m_segmentKey = key;
        // A pick on the segment leads back to the element.
        scene_set_user_index(0, reinterpret_cast<intptr_t>(this));
        scene_close_segment();
    }
    scene_close_segment();
    m_flags |= kFacesShown | kTextShown | kLinesShown | kMarkersShown;
}

void CLandXmlElement::Load()
{
    m_flags |= kDisplayRequested | kLoadRequested;
}

void CLandXmlElement::Unload()
{
    m_flags ^= kLoaded;
}

CLandXmlElement* CLandXmlElement::ToggleDisplayed()
{
    m_flags ^= kDisplayBuilt;
    return this;
}

CLandXmlElement* CLandXmlElement::ToggleLoaded()
{
    m_flags ^= kLoaded;
    return this;
}

void CLandXmlElement::SetVisible()
{
    m_flags |= kVisible;
    ApplyVisibility();
}

void CLandXmlElement::ToggleVisible()
{
    m_flags ^= kVisible;
    ApplyVisibility();
}

void CLandXmlElement::ApplyVisibility()
{
    // Only a drawn element has visibility to apply.
    if (m_segmentKey == 0 || scene_open_segment_by_key(m_segmentKey) == kSceneNoKey)
        return;
    if (m_flags & kVisible) {
        scene_unset_visibility();
        if (!(m_flags & kFacesShown))
            scene_set_visibility("faces=off");
        if (!(m_flags & kLinesShown))
            scene_set_visibility("lines=off");
        if (!(m_flags & kEdgesShown))
            scene_set_visibility("edges=off");
        if (!(m_flags & kTextShown))
            scene_set_visibility("text=off");
        if (!(m_flags & kMarkersShown))
            scene_set_visibility("markers=off");
    } else {
        scene_set_visibility("off");
    }
    scene_close_segment();
}

namespace {

inline char AsciiLower(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + ('a' - 'A')) : ch;
}

// Attribute names are ASCII; letters compare without regard to case. Most
// files spell the names as the schema does, so the bytes are first
// compared as they are.
inline bool SameNameNoCase(const char* a, const char* b)
{
    while (*a == *b && *a != '\0') {
        ++a;
        ++b;
    }
    for (;; ++a, ++b) {
        if (AsciiLower(*a) != AsciiLower(*b))
            return false;
        if (*a == '\0')
            return true;
    }
}

} // namespace

const char* CLandXmlElement::FindAttributeValue(const char* name, LandXmlAttributes attributes)
{
    if (name == nullptr || attributes == nullptr)
        return nullptr;
    // Element readers ask for a dozen names per tag; the first letter rules
    // out most pairs before the whole names are compared.
    char first = AsciiLower(name[0]);
    for (int i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
        if (AsciiLower(attributes[i][0]) == first && SameNameNoCase(attributes[i], name))
            return attributes[i + 1];
    return nullptr;
}

void CLandXmlElement::FindAttributeValues(LandXmlAttributes attributes, const char* const* names,
    const uint32_t* byFirstLetter, int count, const char** values)
{
    for (int i = 0; i < count; ++i)
        values[i] = nullptr;
    if (attributes == nullptr)
        return;
    for (int a = 0; attributes[a] != nullptr && attributes[a + 1] != nullptr; a += 2) {
        const char* attribute = attributes[a];
        auto first = static_cast<unsigned char>(AsciiLower(attribute[0]));
        if (first >= 128)
            continue;
        for (uint32_t candidates = byFirstLetter[first]; candidates != 0; candidates &= candidates - 1) {
            int i = std::countr_zero(candidates);
            if (SameNameNoCase(attribute, names[i])) {
                // Only the first attribute of a name counts.
                if (values[i] == nullptr)
                    values[i] = attributes[a + 1];
                break;
            }
        }
    }
}

CString CLandXmlElement::AttributeText(const char* value)
{
    // Most values are plain ASCII without '&', which needs no conversion.
    // Any other is kept apart: characters Windows-1252 lacks become escapes
    // that the writer turns back, so that two names stay two and a save
    // writes back what was read.
    const char* p = value;
    while (*p != '\0' && static_cast<unsigned char>(*p) < 0x80 && *p != '&')
        ++p;
    if (*p == '\0')
        return CString(std::string_view(value, static_cast<size_t>(p - value)));
    return CString(Utf8ToCp1252KeptApart(value));
}

bool CLandXmlElement::GetAttribute(CString& value, const char* name, LandXmlAttributes attributes)
{
    const char* text = FindAttributeValue(name, attributes);
    if (text == nullptr)
        return false;
    value = AttributeText(text);
    return true;
}
