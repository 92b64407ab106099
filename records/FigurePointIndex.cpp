/*
 * Three maps are kept in step: two lead from a handle or an ID to lists of nodes, and m_keys
 * remembers the values each node was filed under. Removal goes by those remembered values, because
 * the node's point may have changed since filing. Refile and Rebuild both file through Add, so its
 * rules hold for them too.
 */
#include "records/FigurePointIndex.h"

#include "records/CFigureDatabase.h"

#include <algorithm>
#include <cstring>

void FigurePointIndex::Drop(std::vector<FigureNode*>& list, const FigureNode* node)
{
    auto found = std::find(list.begin(), list.end(), node);
    if (found == list.end())
        return;
    // Order within a key does not matter: the last takes its place.
    *found = list.back();
    list.pop_back();
}

void FigurePointIndex::Add(FigureNode* node)
{
    if (node == nullptr)
        return;
    const int32_t link = node->point.link;
    // The length is bounded by the array, so an ID that fills it without a terminator is not read
    // past its end.
    const std::string id(node->point.id, strnlen(node->point.id, sizeof node->point.id));
    auto filed = m_keys.find(node);
    if (filed != m_keys.end()) {
        if (filed->second.link == link && filed->second.id == id)
            return;
        // Remove must run before the new keys are stored, as it finds the old lists through the
        // old keys.
        Remove(node);
    }
    m_keys.emplace(node, Keys { link, id });
    // A node with link 0 or an empty ID is missing from that list but still stands in m_keys, so a
    // later Refile can pick it up.
    if (link != 0)
        m_byLink[link].push_back(node);
    if (!id.empty())
        m_byId[id].push_back(node);
}

void FigurePointIndex::Refile(FigureNode* node)
{
    if (m_keys.count(node) != 0)
        Add(node);
}

void FigurePointIndex::Remove(const FigureNode* node)
{
    auto filed = m_keys.find(node);
    if (filed == m_keys.end())
        return;
    if (filed->second.link != 0) {
        auto entry = m_byLink.find(filed->second.link);
        if (entry != m_byLink.end()) {
            Drop(entry->second, node);
            if (entry->second.empty())
                m_byLink.erase(entry);
        }
    }
    if (!filed->second.id.empty()) {
        auto entry = m_byId.find(filed->second.id);
        if (entry != m_byId.end()) {
            Drop(entry->second, node);
            if (entry->second.empty())
                m_byId.erase(entry);
        }
    }
    // Erased last, since the lookups above read their keys from this entry.
    m_keys.erase(filed);
}

void FigurePointIndex::Clear()
{
    m_byLink.clear();
    m_byId.clear();
    m_keys.clear();
}

void FigurePointIndex::Rebuild(FigureRecord* first)
{
    Clear();
    for (FigureRecord* figure = first; figure != nullptr; figure = figure->next)
        for (FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            Add(node);
}

void FigurePointIndex::Find(int32_t link, const char* id, std::vector<FigureNode*>& nodes) const
{
    nodes.clear();
    if (link != 0)
        if (auto entry = m_byLink.find(link); entry != m_byLink.end())
            nodes = entry->second;
    if (id == nullptr || *id == '\0')
        return;
    auto entry = m_byId.find(std::string(id));
    if (entry == m_byId.end())
        return;
    // Only the nodes found by handle need searching, as the ID list holds each node once: handle
    // list A, B and ID list B, C give A, B, C.
    const size_t linked = nodes.size();
    for (FigureNode* node : entry->second)
        if (std::find(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(linked), node)
            == nodes.begin() + static_cast<std::ptrdiff_t>(linked))
            nodes.push_back(node);
}
