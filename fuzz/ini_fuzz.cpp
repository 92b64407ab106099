// INI files: the whole file loaded section by section, single sections found
// by name, and the typed queries on what was loaded. Then the input's lines
// as changes (key=value, into one of three sections named in two cases),
// checked against a plain model of the rules that walks every entry: each
// value read back and the file written must be the model's.
// fuzz-options: -max_len=8192
#include "FuzzSupport.h"

#include "foundation/cogo_ini.h"
#include "platform/base/FileIo.h"

#include <string>
#include <vector>

namespace {

// The rules as they stand, by walking: a section by name in any ASCII case;
// a line with a key (an '=' and no ';' before it) replaces the first entry
// that begins with its key followed by '=' or a blank, else it is appended;
// a value is found in the first entry that begins with the key and '='; a
// key or value holding a line end is refused; a value with blanks at an
// end, or in quotes, is written in quotes.
struct Model {
    struct Section {
        std::string name;
        std::vector<std::string> entries;
    };
    std::vector<Section> sections;

    static std::string Upper(std::string text)
    {
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return text;
    }
    Section* Find(const std::string& name)
    {
        for (Section& section : sections)
            if (Upper(section.name) == Upper(name))
                return &section;
        return nullptr;
    }
    void Set(const std::string& name, const std::string& key, const std::string& value)
    {
        Section* section = Find(name);
        if (section == nullptr) {
            sections.push_back({ name, {} });
            section = &sections.back();
        }
        const std::string line = key + "=" + value;
        const size_t equals = line.find('=');
        const size_t comment = line.find(';');
        if (comment == std::string::npos || comment > equals) {
            for (std::string& entry : section->entries) {
                if (entry.compare(0, equals, line, 0, equals) == 0 && entry.size() > equals
                    && (entry[equals] == '=' || entry[equals] == ' ')) {
                    entry = line;
                    return;
                }
            }
        }
        section->entries.push_back(line);
    }
    std::string Get(const std::string& name, const std::string& key)
    {
        Section* section = Find(name);
        if (section == nullptr)
            return std::string();
        for (const std::string& entry : section->entries)
            if (entry.compare(0, key.size(), key) == 0 && entry.size() > key.size() && entry[key.size()] == '=')
                return entry.substr(entry.find('=') + 1);
        return std::string();
    }
    // An entry as the file holds it: the reader trims blanks and takes
    // quotes off, so a value that begins or ends with a blank or a tab, or
    // is itself in quotes, is written in quotes.
    static std::string Shown(const std::string& entry)
    {
        const size_t equals = entry.find('=');
        if (equals == std::string::npos || equals + 1 == entry.size())
            return entry;
        const std::string value = entry.substr(equals + 1);
        auto blank = [](char c) { return c == ' ' || c == '\t'; };
        const bool quote = blank(value.front()) || blank(value.back())
            || (value.size() >= 2 && value.front() == '"' && value.back() == '"');
        return quote ? entry.substr(0, equals + 1) + "\"" + value + "\"" : entry;
    }
    std::string Written() const
    {
        std::string text;
        for (const Section& section : sections) {
            text += "[" + section.name + "]\r\n";
            for (const std::string& entry : section.entries)
                text += Shown(entry) + "\r\n";
            text += "\r\n";
        }
        return text;
    }
};

void ChangesAgainstTheModel(const std::string& text)
{
    static const char* const kSections[] = { "Alpha", "ALPHA", "Beta" };
    Model model;
    size_t start = 0;
    int n = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // A key and value reach the library as C texts: a zero byte ends them.
        std::string line = text.substr(start, end - start);
        start = end + 1;
        line = line.substr(0, line.find('\0'));
        const size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
        const char* section = kSections[n++ % 3];
        // A line end (a CR left by CRLF input) in a key or value is refused
        // and changes nothing, not even the section list.
        const bool lineEnd = line.find_first_of("\r\n") != std::string::npos;
        if (!lineEnd)
            model.Set(section, key, value);
        if (cogo_ini_set(section, key.c_str(), value.c_str()) != (lineEnd ? 0 : 1))
            kwfuzz::Fail(lineEnd ? "a line end was taken into a value" : "a change was refused");
        for (const std::string& asked : { key, line, key.substr(0, key.find(' ')) })
            if (model.Get(section, asked) != cogo_ini_get(section, asked.c_str()))
                kwfuzz::Fail("a value read back is not the one the rules give");
    }
    if (model.sections.empty())
        return;
    const std::string path = kwfuzz::TempPath("changed.ini");
    cogo_ini_set_file(path.c_str());
    if (cogo_ini_open_write() != 1 || cogo_ini_write_all() != 1 || cogo_ini_close() != 1)
        kwfuzz::Fail("the changed file could not be written");
    std::string written;
    if (!ReadWholeFile(CString(path.c_str()), written) || written != model.Written())
        kwfuzz::Fail("the file written is not the one the rules give");
    kwfuzz::RemoveTemp("changed.ini");
}

// The name of the first section line of the input, as a caller would ask
// for it; empty when there is none.
std::string FirstSectionName(const std::string& text)
{
    size_t open = text[0] == '[' ? 0 : text.find("\n[");
    if (open == std::string::npos)
        return std::string();
    open += text[open] == '[' ? 1 : 2;
    size_t close = text.find_first_of("]\r\n", open);
    return text.substr(open, close == std::string::npos ? std::string::npos : close - open);
}

void Query(const char* section)
{
    for (const char* key : { "Name", "Units", "A", "K", "" }) {
        cogo_ini_get(section, key);
        cogo_ini_get_copy(section, key);
        cogo_ini_get_int(section, key);
        cogo_ini_get_double(section, key);
        cogo_ini_get_bool(section, key);
    }
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(ini_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(ini_fuzz)(const uint8_t* data, size_t size)
{
    const std::string path = kwfuzz::WriteInput("input.ini", data, size);
    const std::string text = kwfuzz::AsText(data, size);
    const std::string first = text.empty() ? std::string() : FirstSectionName(text);

    // Everything, as the settings of a project are loaded.
    cogo_ini_set_file(path.c_str());
    if (cogo_ini_open_read()) {
        cogo_ini_load_all();
        cogo_ini_close();
    }
    Query(first.c_str());
    Query("Settings");
    cogo_ini_free();

    // One section at a time, as an instrument profile is loaded; then again,
    // with the section already in memory.
    cogo_ini_set_file(path.c_str());
    if (cogo_ini_open_read()) {
        cogo_ini_load_section(first.c_str());
        cogo_ini_load_section("Settings");
        cogo_ini_load_existing_section(first.c_str());
        cogo_ini_close();
    }
    Query(first.c_str());
    cogo_ini_free();

    kwfuzz::ExpectFileUnchanged(path, data, size);

    ChangesAgainstTheModel(text);
    cogo_ini_free();
    return 0;
}
