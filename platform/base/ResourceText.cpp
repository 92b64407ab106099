/*
 * Keeps one process-wide map of texts by id and a flag that decides whether lookups see it.
 * Detaching only hides the texts, which stay until they are overwritten or cleared.
 * LoadResourceFile adds to what is already there, a later line for the same id replacing the
 * earlier one, and then attaches the table.
 */
#include "ResourceText.h"

#include "TextCodec.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

struct ResourceTable {
    bool attached = false;
    std::map<UINT, std::string> texts;
};

ResourceTable& Table()
{
    static ResourceTable table;
    return table;
}

} // namespace

bool ResourceTableAttached() { return Table().attached; }
void AttachResourceTable() { Table().attached = true; }
void DetachResourceTable() { Table().attached = false; }

const char* FindResourceText(UINT id)
{
    auto& table = Table();
    if (!table.attached)
        return nullptr;
    auto it = table.texts.find(id);
    // The pointer is into the map's own string: it holds until this id is set again or the texts
    // are cleared.
    return it == table.texts.end() ? nullptr : it->second.c_str();
}

void SetResourceText(UINT id, const char* text)
{
    Table().texts[id] = text != nullptr ? text : "";
}

void ClearResourceTexts() { Table().texts.clear(); }

bool LoadResourceFile(const char* path, int* entries)
{
    if (entries != nullptr)
        *entries = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto tab = line.find('\t');
        // Without the test for 0, a tab followed by "abc" would pass as id 0: strtoul finds no
        // digits and leaves `end` at the start, where the tab is.
        if (tab == std::string::npos || tab == 0)
            continue;
        char* end = nullptr;
        unsigned long id = std::strtoul(line.c_str(), &end, 10);
        if (end != line.c_str() + tab)
            continue;
        std::string text = Utf8ToCp1252(line.substr(tab + 1));
        // "\n" in the file stands for a line feed in the text.
        for (size_t p = 0; (p = text.find("\\n", p)) != std::string::npos;)
            text.replace(p, 2, "\n");
        SetResourceText(static_cast<UINT>(id), text.c_str());
        if (entries != nullptr)
            ++*entries;
    }
    AttachResourceTable();
    return true;
}
