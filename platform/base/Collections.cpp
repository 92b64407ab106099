/*
 * Keeps void pointers in a doubly linked list and walks two std::map wrappers through the same
 * opaque positions. A list position is the address of an entry, so inserting or removing elsewhere
 * leaves it valid; a map position is the address of a stored key and value pair. Each walk step
 * moves the position on before it returns, so the element just handed out can be removed without
 * losing the walk. Null ends a walk.
 */
#include "Collections.h"

POSITION CPtrList::AddHead(void* item)
{
    auto* e = new Entry{nullptr, m_head, item};
    // An empty list has no old head to link back, so the new entry becomes the tail as well;
    // m_head and m_tail are either both null or both set.
    if (m_head)
        m_head->prev = e;
    else
        m_tail = e;
    m_head = e;
    ++m_count;
    return Pos(e);
}

POSITION CPtrList::AddTail(void* item)
{
    auto* e = new Entry{m_tail, nullptr, item};
    if (m_tail)
        m_tail->next = e;
    else
        m_head = e;
    m_tail = e;
    ++m_count;
    return Pos(e);
}

POSITION CPtrList::InsertBefore(POSITION pos, void* item)
{
    // A null position means the end on this side: the head here, the tail in InsertAfter.
    if (pos == nullptr)
        return AddHead(item);
    Entry* at = Node(pos);
    auto* e = new Entry{at->prev, at, item};
    if (at->prev)
        at->prev->next = e;
    else
        m_head = e;
    at->prev = e;
    ++m_count;
    return Pos(e);
}

POSITION CPtrList::InsertAfter(POSITION pos, void* item)
{
    if (pos == nullptr)
        return AddTail(item);
    Entry* at = Node(pos);
    auto* e = new Entry{at, at->next, item};
    if (at->next)
        at->next->prev = e;
    else
        m_tail = e;
    at->next = e;
    ++m_count;
    return Pos(e);
}

void* CPtrList::RemoveHead()
{
    if (!m_head)
        return nullptr;
    // Read the item before RemoveAt deletes the entry that holds it.
    void* item = m_head->item;
    RemoveAt(Pos(m_head));
    return item;
}

void* CPtrList::RemoveTail()
{
    if (!m_tail)
        return nullptr;
    void* item = m_tail->item;
    RemoveAt(Pos(m_tail));
    return item;
}

void CPtrList::RemoveAt(POSITION pos)
{
    Entry* e = Node(pos);
    if (!e)
        return;
    // A missing neighbour means e is at that end, so m_head or m_tail moves instead; removing the
    // sole entry sets both to null.
    if (e->prev)
        e->prev->next = e->next;
    else
        m_head = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        m_tail = e->prev;
    delete e;
    --m_count;
}

void CPtrList::RemoveAll()
{
    Entry* e = m_head;
    while (e) {
        Entry* next = e->next;
        delete e;
        e = next;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
}

void*& CPtrList::GetNext(POSITION& pos) const
{
    Entry* e = Node(pos);
    pos = Pos(e->next);
    return e->item;
}

void*& CPtrList::GetPrev(POSITION& pos) const
{
    Entry* e = Node(pos);
    pos = Pos(e->prev);
    return e->item;
}

POSITION CPtrList::Find(void* item, POSITION after) const
{
    // The search starts behind `after`, so passing the last hit finds the next duplicate.
    Entry* e = after ? Node(after)->next : m_head;
    for (; e; e = e->next)
        if (e->item == item)
            return Pos(e);
    return nullptr;
}

POSITION CPtrList::FindIndex(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    Entry* e = m_head;
    while (index-- > 0)
        e = e->next;
    return Pos(e);
}

// Map walks hand out the map's own iterator node addresses as positions.
namespace {

template <class Map>
POSITION StartOf(const Map& map)
{
    if (map.empty())
        return nullptr;
    return reinterpret_cast<POSITION>(const_cast<typename Map::value_type*>(&*map.begin()));
}

template <class Map, class Key>
void NextOf(const Map& map, POSITION& pos, Key& key, void*& value)
{
    auto* entry = reinterpret_cast<const typename Map::value_type*>(pos);
    key = entry->first;
    value = entry->second;
    // The position carries no iterator, so the successor is found by looking the key up again.
    // That costs logarithmic time per step and needs the entry to be still in the map.
    auto it = map.find(entry->first);
    ++it;
    pos = it == map.end() ? nullptr
                          : reinterpret_cast<POSITION>(const_cast<typename Map::value_type*>(&*it));
}

} // namespace

bool CMapStringToPtr::Lookup(const char* key, void*& value) const
{
    auto it = m_map.find(CString(key));
    if (it == m_map.end())
        return false;
    value = it->second;
    return true;
}

POSITION CMapStringToPtr::GetStartPosition() const { return StartOf(m_map); }

void CMapStringToPtr::GetNextAssoc(POSITION& pos, CString& key, void*& value) const
{
    NextOf(m_map, pos, key, value);
}

bool CMapWordToPtr::Lookup(WORD key, void*& value) const
{
    auto it = m_map.find(key);
    if (it == m_map.end())
        return false;
    value = it->second;
    return true;
}

POSITION CMapWordToPtr::GetStartPosition() const { return StartOf(m_map); }

void CMapWordToPtr::GetNextAssoc(POSITION& pos, WORD& key, void*& value) const
{
    NextOf(m_map, pos, key, value);
}
