/*
 * Edits and queries the segment tree: opening, creating, moving and deleting segments, linking
 * them by include or style, numbering items and searching. A call turns its name or key into a
 * slot in the shared database, works on the node there and hands keys back; a negative slot means
 * nothing was found. Opening pushes a key on the open stack and closing pops it, and references,
 * existence counts and user indices work on the open segment, so one has to be open first.
 * Contents and segment searches run as begin, find, end, and each kind keeps its own stack, so
 * searches can nest.
 */
#include "platform/scene/SceneSegments.h"

#include "platform/scene/SceneContents.h"
#include "platform/scene/SceneDatabase.h"

using namespace scene_detail;

namespace {

// Each call makes another segment with an empty name, so two calls give two different children.
// Returns -1 when there is no base to put it under.
int32_t anonymousChildOfBase()
{
    Database& d = db();
    int32_t base = d.baseSlot();
    if (base < 0)
        return -1;
    return d.newSegment(base, "");
}

// A null name fails with -1, while a blank one asks for a new unnamed segment. Other names go to
// resolve, whose true argument lets it create what is missing.
int32_t resolveOrCreate(const char* name)
{
    if (!name)
        return -1;
    if (trimmed(name).empty())
        return anonymousChildOfBase();
    return db().resolve(name, true);
}

// Matches the whole text, with * as the one wildcard, standing for any run of characters including
// none. For "a*c" against "abc", the a matches, then * tries the rest "c" against "bc", fails,
// moves on to "c" and succeeds.
bool globMatch(const char* pattern, const char* text)
{
    if (*pattern == '\0')
        return *text == '\0';
    if (*pattern == '*') {
        for (const char* t = text;; ++t) {
            if (globMatch(pattern + 1, t))
                return true;
            // Tested after the match attempt, so that a trailing * can still match the empty rest
            // of the text.
            if (*t == '\0')
                return false;
        }
    }
    return *text != '\0' && *pattern == *text && globMatch(pattern + 1, text + 1);
}

// The open segment is checked before the name is resolved, because resolving may create the
// target; with nothing open, no stray segment is left behind. The reference holds the target's
// key, not its slot.
SceneKey addReference(Kind kind, const char* name)
{
    Database& d = db();
    int32_t open = d.openSlot();
    if (open < 0)
        return kSceneNoKey;
    int32_t target = resolveOrCreate(name);
    if (target < 0)
        return kSceneNoKey;
    return d.keyOf(d.newReference(open, kind, d.keyOf(target)));
}

// Unlike the form that takes a name, this one creates no target: the key must already lead to a
// segment.
SceneKey addReferenceByKey(Kind kind, SceneKey segment)
{
    Database& d = db();
    int32_t open = d.openSlot();
    int32_t target = d.segmentSlotOf(segment);
    if (open < 0 || target < 0)
        return kSceneNoKey;
    return d.keyOf(d.newReference(open, kind, d.keyOf(target)));
}

// The kind is compared before the target is read, so asking for the include target of a style
// gives no key. The stored key is looked up anew on each call, and a target that no longer leads
// to a segment also gives no key.
SceneKey referenceTarget(SceneKey key, Kind kind)
{
    Database& d = db();
    int32_t slot = d.slotOf(key);
    if (slot < 0 || d.node(slot).kind != kind)
        return kSceneNoKey;
    int32_t target = d.segmentSlotOf(d.node(slot).data.target);
    return target < 0 ? kSceneNoKey : d.keyOf(target);
}

} // namespace

SceneKey scene_open_segment(const char* name)
{
    Database& d = db();
    int32_t slot = resolveOrCreate(name);
    if (slot < 0)
        return kSceneNoKey;
    SceneKey key = d.keyOf(slot);
    d.openStack.push_back(key);
    return key;
}

SceneKey scene_open_segment_by_key(SceneKey key)
{
    Database& d = db();
    int32_t slot = d.segmentSlotOf(key);
    if (slot < 0)
        return kSceneNoKey;
    SceneKey own = d.keyOf(slot);
    // The stack gets the key the database reports for the slot, which is also the one returned,
    // rather than the key passed in.
    d.openStack.push_back(own);
    return own;
}

void scene_close_segment()
{
    Database& d = db();
    // Closing with nothing open does nothing.
    if (!d.openStack.empty())
        d.openStack.pop_back();
}

SceneKey scene_create_segment(const char* name)
{
    int32_t slot = resolveOrCreate(name);
    return slot < 0 ? kSceneNoKey : db().keyOf(slot);
}

// A lookup that creates nothing, unlike opening or creating by the same name.
SceneKey scene_find_segment(const char* name)
{
    if (!name)
        return kSceneNoKey;
    int32_t slot = db().resolve(name, false);
    return slot < 0 ? kSceneNoKey : db().keyOf(slot);
}

SceneKey scene_show_open_segment()
{
    Database& d = db();
    int32_t slot = d.openSlot();
    return slot < 0 ? kSceneNoKey : d.keyOf(slot);
}

void scene_delete_by_key(SceneKey key)
{
    Database& d = db();
    d.removeNode(d.slotOf(key));
}

void scene_delete_segment(const char* name)
{
    // Blank means a new unnamed segment when opening or creating; here it names nothing, so
    // nothing is deleted.
    if (!name || trimmed(name).empty())
        return;
    Database& d = db();
    d.removeNode(d.resolve(name, false));
}

void scene_flush_contents(const char* segment, const char* filter)
{
    if (!segment || !filter)
        return;
    Database& d = db();
    int32_t slot = d.resolve(segment, false);
    // With nothing open "." would be the root: only "/" itself may empty that.
    if (slot < 0 || (slot == d.rootSlot && trimmed(segment).rfind('/', 0) != 0))
        return;
    ContentsFilter f = parseContentsFilter(filter);
    // The items are collected first and removed afterwards, since removing nodes during the walk
    // would change the lists being walked.
    std::vector<int32_t> doomed;
    forEachContent(d, slot, f, [&](int32_t item) { doomed.push_back(item); });
    for (int32_t item : doomed)
        d.removeNode(item);
    if (f.attributes)
        d.segment(slot).attributes.reset();
}

// Moves or renames a segment together with what hangs below it, by relinking its node; the slot
// stays the same. All checks come before the first change to the source, so a refused move leaves
// it where it was.
bool scene_move_segment(const char* oldName, const char* newName)
{
    if (!oldName || !newName)
        return false;
    Database& d = db();
    int32_t source = d.resolve(oldName, false);
    if (source < 0 || source == d.rootSlot)
        return false;
    std::string target = trimmed(newName);
    size_t slash = target.rfind('/');
    // The last part of the path is the new name and the rest is the parent. "a/b/c" gives name "c"
    // under "a/b", "/c" goes under the root, and "c" goes under the base. Names that are path
    // steps, start with @ or ?, or contain * or % are refused.
    std::string name = trimmed(slash == std::string::npos ? target : target.substr(slash + 1));
    if (name.empty() || name == "." || name == ".." || name[0] == '@' || name[0] == '?'
        || name.find_first_of("*%") != std::string::npos)
        return false;
    int32_t parent;
    if (slash == std::string::npos)
        parent = d.baseSlot();
    else if (slash == 0)
        parent = d.rootSlot;
    else
        parent = d.resolve(target.substr(0, slash), true);
    if (parent < 0)
        return false;
    // Walks from the new parent up to the root. Meeting the source on the way means it would
    // become its own ancestor, cutting the branch off in a loop; starting at the parent itself
    // also catches a move into itself.
    for (int32_t s = parent; s >= 0; s = d.node(s).owner) {
        if (s == source)
            return false;
    }
    SegmentData& newOwner = d.segment(parent);
    // A name already taken under the new parent is refused, which includes moving a named segment
    // to the place and name it already has.
    if (newOwner.namedChildren.count(name))
        return false;
    // Take it out of its owner's lists and put it in the new one.
    int32_t oldOwner = d.node(source).owner;
    SegmentData& data = d.segment(source);
    // Has to run while data.name still holds the old name, the key of the map entry. Unnamed
    // segments have no entry to take out.
    if (!data.name.empty()) {
        auto& named = d.segment(oldOwner).namedChildren;
        auto it = named.find(data.name);
        if (it != named.end() && it->second == source)
            named.erase(it);
    }
    // Unlinks the node from the doubly linked child list, where -1 marks either end; at an end,
    // the owner's first or last child is corrected instead of a neighbour.
    Node& n = d.node(source);
    SegmentData& from = d.segment(oldOwner);
    if (n.prev != -1)
        d.node(n.prev).next = n.next;
    else
        from.firstChild = n.next;
    if (n.next != -1)
        d.node(n.next).prev = n.prev;
    else
        from.lastChild = n.prev;
    data.name = name;
    n.owner = parent;
    // Appends at the end, reading lastChild after the unlinking because old and new owner may be
    // the same. Renaming A to D among A, B, C first leaves B, C and then gives B, C, D, so a
    // rename also changes the order.
    n.prev = newOwner.lastChild;
    n.next = -1;
    if (newOwner.lastChild != -1)
        d.node(newOwner.lastChild).next = source;
    else
        newOwner.firstChild = source;
    newOwner.lastChild = source;
    newOwner.namedChildren[name] = source;
    return true;
}

SceneKey scene_include_segment(const char* name)
{
    return addReference(Kind::Include, name);
}

SceneKey scene_include_segment_by_key(SceneKey segment)
{
    return addReferenceByKey(Kind::Include, segment);
}

SceneKey scene_style_segment(const char* name)
{
    return addReference(Kind::Style, name);
}

SceneKey scene_style_segment_by_key(SceneKey segment)
{
    return addReferenceByKey(Kind::Style, segment);
}

SceneKey scene_show_include_segment(SceneKey include)
{
    return referenceTarget(include, Kind::Include);
}

SceneKey scene_show_style_segment(SceneKey style)
{
    return referenceTarget(style, Kind::Style);
}

// Adds up the contents that match the filter and the settings it names on the open segment. With
// visibility set and three user entries, naming both "visibility" and "user data" adds 1 + 3 = 4.
// Zero also comes back when nothing is open or the filter is null.
int scene_show_existence(const char* filter)
{
    Database& d = db();
    int32_t open = d.openSlot();
    if (open < 0 || !filter)
        return 0;
    int count = 0;
    ContentsFilter f = parseContentsFilter(filter);
    forEachContent(d, open, f, [&](int32_t) { ++count; });
    const SegmentData& s = d.segment(open);
    const SegmentAttributes* a = s.attributes.get();
    for (const Option& o : parseOptions(filter)) {
        const std::string& n = o.name;
        // Counted before the attribute test, because user data lives on the segment itself and can
        // exist without any attributes.
        if (n == "user data" || n == "user index" || n == "user indices")
            count += static_cast<int>(s.userData.size());
        if (!a)
            continue;
        if (n == "color" || n == "colour") {
            // Counts each colour setting that has a mode, so one option can add more than one.
            for (const ColorSetting& c : a->colors)
                count += c.mode != ColorSetting::Unset ? 1 : 0;
        } else if (n == "visibility") {
            count += a->visibilitySet ? 1 : 0;
        } else if (n == "selectability") {
            count += a->selectabilitySet ? 1 : 0;
        } else if (n == "camera") {
            count += a->hasCamera ? 1 : 0;
        } else if (n == "modelling matrix") {
            count += a->hasMatrix ? 1 : 0;
        } else if (n == "marker symbol") {
            count += a->hasMarkerSymbol ? 1 : 0;
        } else if (n == "color map") {
            count += a->colorMap ? 1 : 0;
        }
    }
    return count;
}

std::string scene_show_key_type(SceneKey key)
{
    Database& d = db();
    int32_t slot = d.slotOf(key);
    return slot < 0 ? "invalid" : kindTypeName(d.node(slot).kind);
}

// The answer depends on the key used, not just on the item: "local" comes back when the key is the
// item's own local number, and any other valid key to the same item gives "global".
std::string scene_show_key_status(SceneKey key)
{
    Database& d = db();
    int32_t slot = d.slotOf(key);
    if (slot < 0)
        return "invalid";
    if (key >= 0 && d.node(slot).keyScope == 1 && d.node(slot).userKey == key)
        return "local";
    return "global";
}

SceneKey scene_show_owner(SceneKey key)
{
    Database& d = db();
    int32_t slot = d.slotOf(key);
    if (slot < 0 || d.node(slot).owner < 0)
        return kSceneNoKey;
    return d.keyOf(d.node(slot).owner);
}

std::string scene_show_segment_name(SceneKey segment)
{
    Database& d = db();
    return d.pathOf(d.segmentSlotOf(segment));
}

// Gives an item a number of the caller's choosing, held in its owner's map for "local" scope and
// in the global map otherwise, a null scope included. A newKey of -1 takes the number away, and
// lower values are refused. Changing global 5 to local 7 erases 5 from the global map, enters 7 in
// the owner's map and sets keyScope to 1.
SceneKey scene_renumber_key(SceneKey key, SceneKey newKey, const char* scope)
{
    Database& d = db();
    int32_t slot = d.slotOf(key);
    if (slot < 0 || newKey < -1)
        return kSceneNoKey;
    bool local = scope && normalizedName(scope) == "local";
    Node& n = d.node(slot);
    // Local numbers are kept by the owner, so an item without one cannot have any.
    if (local && n.owner < 0)
        return kSceneNoKey;
    auto& map = local ? d.segment(n.owner).localKeys : d.globalKeys;
    // A number held by another live item is refused before anything is changed, so the item keeps
    // its present number. An entry whose slot is no longer valid does not block and is overwritten
    // below.
    if (newKey >= 0) {
        auto it = map.find(newKey);
        if (it != map.end() && it->second != slot && d.valid(it->second))
            return kSceneNoKey;
    }
    // Take away any number the item has now.
    if (n.keyScope == 2) {
        auto it = d.globalKeys.find(n.userKey);
        // Erased only if the entry still points at this item, as the number may since have passed
        // to another.
        if (it != d.globalKeys.end() && it->second == slot)
            d.globalKeys.erase(it);
    } else if (n.keyScope == 1 && n.owner >= 0) {
        auto& own = d.segment(n.owner).localKeys;
        auto it = own.find(n.userKey);
        if (it != own.end() && it->second == slot)
            own.erase(it);
    }
    // keyScope is 0 for no number, 1 for local and 2 for global, and has to agree with the map
    // that holds the entry. Both fields are cleared before keyOf is asked for the key of an item
    // without a number.
    n.keyScope = 0;
    n.userKey = -1;
    if (newKey == -1)
        return d.keyOf(slot);
    map[newKey] = slot;
    n.keyScope = local ? 1 : 2;
    n.userKey = newKey;
    return newKey;
}

// Takes a list of types and keys at once, so later finds step through that list and not the live
// tree.
void scene_begin_contents_search(const char* segment, const char* filter)
{
    Database& d = db();
    ContentsSearch search;
    int32_t slot = segment ? d.resolve(segment, false) : -1;
    if (slot >= 0 && filter) {
        ContentsFilter f = parseContentsFilter(filter);
        forEachContent(d, slot, f,
            [&](int32_t item) { search.items.emplace_back(kindTypeName(d.node(item).kind), d.keyOf(item)); });
    }
    // Pushed even when the segment was not found, so the matching end call pops this search and
    // not an outer one.
    d.contentsSearches.push_back(std::move(search));
}

bool scene_find_contents(std::string* type, SceneKey* key)
{
    Database& d = db();
    if (d.contentsSearches.empty())
        return false;
    ContentsSearch& s = d.contentsSearches.back();
    if (s.next >= s.items.size())
        return false;
    // Moves on whether or not the caller wants the type or key; either pointer may be null.
    const auto& item = s.items[s.next++];
    if (type)
        *type = item.first;
    if (key)
        *key = item.second;
    return true;
}

void scene_end_contents_search()
{
    Database& d = db();
    if (!d.contentsSearches.empty())
        d.contentsSearches.pop_back();
}

// Wildcards work in the last part of the pattern, while the part before it must name an existing
// segment. "a/b*" looks among the direct children of "a" for names starting with b, and "/b*" does
// so under the root. A null or blank pattern gives an empty search, which still needs its end
// call.
void scene_begin_segment_search(const char* pattern)
{
    Database& d = db();
    SegmentSearch search;
    std::string p = pattern ? trimmed(pattern) : std::string();
    size_t slash = p.rfind('/');
    std::string glob = slash == std::string::npos ? p : p.substr(slash + 1);
    int32_t dir;
    if (slash == std::string::npos)
        dir = d.baseSlot();
    else if (slash == 0)
        dir = d.rootSlot;
    else
        dir = d.resolve(p.substr(0, slash), false);
    if (dir >= 0 && !glob.empty()) {
        d.forEachChild(dir, [&](int32_t child) {
            const std::string& name = d.segment(child).name;
            // Unnamed children match a lone * and nothing else, not even "**", which globMatch
            // would accept for an empty name.
            bool match = name.empty() ? glob == "*" : globMatch(glob.c_str(), name.c_str());
            if (match)
                search.names.push_back(d.pathOf(child));
        });
    }
    d.segmentSearches.push_back(std::move(search));
}

bool scene_find_segment(std::string* path)
{
    Database& d = db();
    if (d.segmentSearches.empty())
        return false;
    SegmentSearch& s = d.segmentSearches.back();
    if (s.next >= s.names.size())
        return false;
    if (path)
        *path = s.names[s.next];
    ++s.next;
    return true;
}

void scene_end_segment_search()
{
    Database& d = db();
    if (!d.segmentSearches.empty())
        d.segmentSearches.pop_back();
}

void scene_set_user_index(long index, intptr_t value)
{
    SegmentData* s = openSegmentData();
    if (!s)
        return;
    // Overwrites the value of an index already present, so each index occurs once in the list; the
    // unset and show calls rely on this and stop at the first match.
    for (auto& entry : s->userData) {
        if (entry.first == index) {
            entry.second = value;
            return;
        }
    }
    s->userData.emplace_back(index, value);
}

void scene_unset_user_index(long index)
{
    SegmentData* s = openSegmentData();
    if (!s)
        return;
    for (size_t i = 0; i < s->userData.size(); ++i) {
        if (s->userData[i].first == index) {
            s->userData.erase(s->userData.begin() + static_cast<long>(i));
            return;
        }
    }
}

// The result tells whether the index is set, which keeps a stored 0 apart from a missing entry.
// When it returns false, *value is left untouched.
bool scene_show_user_index_by_key(SceneKey segment, long index, intptr_t* value)
{
    Database& d = db();
    int32_t slot = d.segmentSlotOf(segment);
    if (slot < 0)
        return false;
    for (const auto& entry : d.segment(slot).userData) {
        if (entry.first == index) {
            if (value)
                *value = entry.second;
            return true;
        }
    }
    return false;
}

bool scene_show_user_index(long index, intptr_t* value)
{
    return scene_show_user_index_by_key(scene_show_open_segment(), index, value);
}

void scene_define_alias(const char* alias, const char* path)
{
    if (!alias || !path)
        return;
    std::string name = normalizedName(alias);
    if (name.empty())
        return;
    // Aliases are kept with a leading ?, so "home" and "?home" are the same entry. Defining one
    // again replaces its path.
    if (name[0] != '?')
        name.insert(name.begin(), '?');
    db().aliases[name] = trimmed(path);
}

void scene_undefine_alias(const char* alias)
{
    if (!alias)
        return;
    std::string name = normalizedName(alias);
    // The same ? is put in front as when defining, so either spelling finds the entry.
    if (!name.empty() && name[0] != '?')
        name.insert(name.begin(), '?');
    db().aliases.erase(name);
}

void scene_define_system_options(const char* options)
{
    if (options)
        db().systemOptions.set(options);
}

std::string scene_show_system_options()
{
    return db().systemOptions.text();
}

void scene_reset_system()
{
    db().reset();
}
