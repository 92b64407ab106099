// The small collections the system's code is written against: pointer
// lists with positions, growable arrays and maps. They do not own what
// their pointers point at.
#pragma once

#include "CString.h"

#include <algorithm>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

// A position in a CPtrList; null ends a walk.
struct __POSITION;
// Serves only as a handle: the list and the maps cast it back to their own entry type, so a
// position must go back to the container that gave it.
typedef __POSITION* POSITION;

// Doubly linked list that owns its entries but not the items. m_head and m_tail are null exactly
// when m_count is 0.
class CPtrList {
public:
    CPtrList() = default;
    // A copy would share the entries, and both destructors would delete them.
    CPtrList(const CPtrList&) = delete;
    CPtrList& operator=(const CPtrList&) = delete;
    ~CPtrList() { RemoveAll(); }

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    POSITION AddHead(void* item);
    POSITION AddTail(void* item);
    POSITION InsertBefore(POSITION pos, void* item);
    POSITION InsertAfter(POSITION pos, void* item);
    void* RemoveHead();
    void* RemoveTail();
    void RemoveAt(POSITION pos);
    void RemoveAll();

    POSITION GetHeadPosition() const { return Pos(m_head); }
    POSITION GetTailPosition() const { return Pos(m_tail); }
    void* GetHead() const { return m_head ? m_head->item : nullptr; }
    void* GetTail() const { return m_tail ? m_tail->item : nullptr; }
    // Returns the item at pos and moves pos on (null after the last).
    void*& GetNext(POSITION& pos) const;
    void*& GetPrev(POSITION& pos) const;
    // Needs the position of a live entry. The reference lets the caller replace the item in place
    // and lasts until that entry is removed.
    void*& GetAt(POSITION pos) const { return Node(pos)->item; }
    void SetAt(POSITION pos, void* item) { Node(pos)->item = item; }
    POSITION Find(void* item, POSITION after = nullptr) const;
    POSITION FindIndex(int index) const;

private:
    struct Entry {
        Entry* prev;
        Entry* next;
        void* item;
    };
    static POSITION Pos(Entry* e) { return reinterpret_cast<POSITION>(e); }
    static Entry* Node(POSITION p) { return reinterpret_cast<Entry*>(p); }

    Entry* m_head = nullptr;
    Entry* m_tail = nullptr;
    int m_count = 0;
};

// A vector with int indices. ARG_TYPE is how elements are passed in: by value for the pointer and
// number arrays below, by reference for strings.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    // Gives -1 for an empty array, so a loop up to and including it runs no steps.
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    // A negative size counts as 0. Added elements are value-initialised, so pointers start null
    // and numbers 0; the growth hint has no effect.
    void SetSize(int size, int /*growBy*/ = -1) { m_items.resize(static_cast<size_t>(std::max(size, 0))); }
    void RemoveAll() { m_items.clear(); }

    // at() checks the index: one past the end throws std::out_of_range, and so does a negative
    // one, which turns into a huge size_t.
    TYPE& operator[](int i) { return m_items.at(static_cast<size_t>(i)); }
    const TYPE& operator[](int i) const { return m_items.at(static_cast<size_t>(i)); }
    TYPE& ElementAt(int i) { return m_items.at(static_cast<size_t>(i)); }
    const TYPE& GetAt(int i) const { return m_items.at(static_cast<size_t>(i)); }
    void SetAt(int i, ARG_TYPE v) { m_items.at(static_cast<size_t>(i)) = v; }
    // With 2 elements, i = 5 first grows the array to 6, leaving 2 to 4 value-initialised, then
    // sets element 5.
    void SetAtGrow(int i, ARG_TYPE v)
    {
        if (i >= GetSize())
            SetSize(i + 1);
        m_items[static_cast<size_t>(i)] = v;
    }
    TYPE* GetData() { return m_items.data(); }
    const TYPE* GetData() const { return m_items.data(); }

    int Add(ARG_TYPE v)
    {
        m_items.push_back(v);
        return GetSize() - 1;
    }
    void InsertAt(int i, ARG_TYPE v, int count = 1)
    {
        // An index outside the array moves to the nearer end, so inserting at 9 into 3 elements
        // appends.
        i = std::clamp(i, 0, GetSize());
        m_items.insert(m_items.begin() + i, static_cast<size_t>(std::max(count, 0)), v);
    }
    void RemoveAt(int i, int count = 1)
    {
        if (i < 0 || i >= GetSize() || count <= 0)
            return;
        // Cut to what is left: with 5 elements, removing 4 from index 3 removes 2.
        count = std::min(count, GetSize() - i);
        m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
    }
    void Copy(const CArray& other) { m_items = other.m_items; }
    int Append(const CArray& other)
    {
        int first = GetSize();
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        return first;
    }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<TYPE> m_items;
};

class CPtrArray : public CArray<void*, void*> {};
class CStringArray : public CArray<CString, const CString&> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};

// Name -> pointer, exact case-sensitive keys; the walk order is not
// meaningful to callers.
class CMapStringToPtr {
public:
    int GetCount() const { return static_cast<int>(m_map.size()); }
    bool IsEmpty() const { return m_map.empty(); }
    bool Lookup(const char* key, void*& value) const;
    void SetAt(const char* key, void* value) { m_map[CString(key)] = value; }
    // Adds the key with a null pointer when it is absent, so a plain query belongs to Lookup,
    // which leaves the map as it was.
    void*& operator[](const char* key) { return m_map[CString(key)]; }
    bool RemoveKey(const char* key) { return m_map.erase(CString(key)) > 0; }
    void RemoveAll() { m_map.clear(); }

    POSITION GetStartPosition() const;
    void GetNextAssoc(POSITION& pos, CString& key, void*& value) const;

private:
    // std::map keeps its nodes in place, so a walk's position survives insertions and the removal
    // of other keys.
    std::map<CString, void*> m_map;
};

class CMapWordToPtr {
public:
    int GetCount() const { return static_cast<int>(m_map.size()); }
    bool IsEmpty() const { return m_map.empty(); }
    bool Lookup(WORD key, void*& value) const;
    void SetAt(WORD key, void* value) { m_map[key] = value; }
    void*& operator[](WORD key) { return m_map[key]; }
    bool RemoveKey(WORD key) { return m_map.erase(key) > 0; }
    void RemoveAll() { m_map.clear(); }

    POSITION GetStartPosition() const;
    void GetNextAssoc(POSITION& pos, WORD& key, void*& value) const;

private:
    std::map<WORD, void*> m_map;
};
