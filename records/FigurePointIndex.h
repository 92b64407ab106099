// Which figure nodes use each stored point, by the point's handle (a node's
// link) and by its ID, so that a point rewritten finds its nodes at once
// instead of walking every node of every figure (an overwrite import of a
// hundred thousand points into a project of fifty thousand nodes).
//
// The figures database files a node when it joins a figure, files it again
// when its point's ID or handle changes, and takes it out before the node
// is freed; an edit taken back rebuilds the whole index from the figures.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct FigureNode;
struct FigureRecord;

class FigurePointIndex {
public:
    // Files the node under its point's handle and ID (again, under what its
    // point now holds, when it is filed already).
    void Add(FigureNode* node);
    // Files the node again under what its point now holds, when it is filed
    // (a tool's own node, never filed, stays out).
    void Refile(FigureNode* node);
    // Takes the node out, under whatever it was filed.
    void Remove(const FigureNode* node);
    void Clear();
    // Every node of every figure in the list from `first`.
    void Rebuild(FigureRecord* first);
    // The nodes filed under the handle (0: none) or the ID, each once.
    void Find(int32_t link, const char* id, std::vector<FigureNode*>& nodes) const;
    size_t GetNodeCount() const { return m_keys.size(); }

private:
    struct Keys {
        int32_t link;
        std::string id;
    };
    static void Drop(std::vector<FigureNode*>& list, const FigureNode* node);

    std::unordered_map<int32_t, std::vector<FigureNode*>> m_byLink;
    std::unordered_map<std::string, std::vector<FigureNode*>> m_byId;
    std::unordered_map<const FigureNode*, Keys> m_keys; // what each node is filed under
};
