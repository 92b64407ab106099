#include "cogo_ini.h"

#include "cogo_files.h"
#include "cogo_text_reader.h"
#include "cogo_values.h"

#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// Where a section's entries are found without walking them: by the hash of
// the key before their '=' and, for entries with a blank before it (or a
// blank and no '='), by the hash of each text before such a blank (a key
// followed by a blank also names the entry). Each list holds entry places
// in rising order; a hash names candidates that are checked against the
// text, so a collision costs a comparison, never a wrong entry.
struct cogo_ini_entry_index {
    std::unordered_map<uint64_t, std::vector<int>> byKey;
    std::unordered_map<uint64_t, std::vector<int>> byBlankPrefix;
};

// A section of this many entries or fewer is searched by walking them; its
// index is built when it grows past that. Most sections hold a handful of
// keys, and a file of hundreds of thousands of them must not pay for two
// hash tables each.
constexpr int kIndexedFrom = 16;

// One section held in memory: the name as first seen and its whole entry
// lines in file order; the index only once it holds more than
// kIndexedFrom entries.
struct cogo_ini_section_rec {
    cogo_ini_section_rec* next;
    char* name;
    int count;
    int capacity;
    char** entries;
    cogo_ini_entry_index* index;
};

// The longest piece of a line the reader hands over at once is one less.
constexpr int kLineLength = 2000;
// The copy buffers hold 999 characters and the terminating zero.
constexpr size_t kCopyLength = 1000;
// The shared settings file, in the library's data folder. Found in any case
// of its letters ("BRAMCOT.INI" names the same file); created in this one.
constexpr const char* kSharedSettingsName = "Bramcot.ini";
constexpr const char* kLineEnd = "\r\n";

cogo_ini_section_rec* g_head = nullptr;
cogo_ini_section_rec* g_last = nullptr;
cogo_ini_section_rec* g_current = nullptr;
// Sections by their name in upper case: names compare without regard to
// ASCII case, and a file of many sections must not be walked for each.
std::unordered_map<std::string, cogo_ini_section_rec*> g_sectionsByName;
char* g_fileName = nullptr;

// Reading: the open file, attached to the line reader.
std::FILE* g_readFile = nullptr;

// Writing: the text written so far and where it goes. `g_saved` says that
// the file on disk holds all of it; `g_saveFailed` that the last attempt to
// put it there failed; `g_writeFailed` that a section could not be written
// whole, so the file must not be replaced by what was collected.
bool g_writing = false;
CString g_writePath;
std::string g_pending;
bool g_saved = false;
bool g_saveFailed = false;
bool g_writeFailed = false;
bool g_private = false;

char g_copyBuffer[kCopyLength];

char* HeapCopy(const char* text, size_t length)
{
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

int AsciiUpper(int c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

bool EqualNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (AsciiUpper(static_cast<unsigned char>(*a)) != AsciiUpper(static_cast<unsigned char>(*b)))
            return false;
        if (*a == '\0')
            return true;
    }
}

std::string UpperName(const char* name)
{
    std::string upper(name);
    for (char& c : upper)
        c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
    return upper;
}

bool AddSection(const char* name)
{
    auto* section = static_cast<cogo_ini_section_rec*>(std::calloc(1, sizeof(cogo_ini_section_rec)));
    if (section == nullptr)
        return false;
    section->name = HeapCopy(name, std::strlen(name));
    bool named = false;
    try {
        if (section->name != nullptr)
            named = g_sectionsByName.emplace(UpperName(name), section).second;
    } catch (const std::bad_alloc&) {
    }
    if (!named) {
        std::free(section->name);
        std::free(section);
        return false;
    }
    if (g_last != nullptr)
        g_last->next = section;
    else
        g_head = section;
    g_last = section;
    g_current = section;
    return true;
}

void FreeSection(cogo_ini_section_rec* section)
{
    cogo_free_string_array(section->count, &section->entries);
    delete section->index;
    std::free(section->name);
    std::free(section);
}

// FNV-1a, taken a byte at a time so that every prefix of a text gets its
// hash in one pass.
constexpr uint64_t kHashStart = 1469598103934665603ull;
uint64_t HashStep(uint64_t hash, char c)
{
    return (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
}
uint64_t HashOf(const char* text, size_t length)
{
    uint64_t hash = kHashStart;
    for (size_t i = 0; i < length; ++i)
        hash = HashStep(hash, text[i]);
    return hash;
}

// Calls `visit(list, hash)` for every index list the entry belongs to: its
// key when it has an '=', and each text before a blank that comes before
// the '=' (or before the end when there is none).
template <class Visit> void ForEachIndexKey(const char* entry, Visit visit)
{
    uint64_t hash = kHashStart;
    for (const char* p = entry;; ++p) {
        if (*p == '=') {
            visit(true, hash);
            return;
        }
        if (*p == '\0')
            return;
        if (*p == ' ')
            visit(false, hash);
        hash = HashStep(hash, *p);
    }
}

void InsertPlace(std::vector<int>& places, int place)
{
    if (places.empty() || places.back() < place) {
        places.push_back(place);
        return;
    }
    auto at = std::lower_bound(places.begin(), places.end(), place);
    if (*at != place)
        places.insert(at, place);
}

void RemovePlace(std::unordered_map<uint64_t, std::vector<int>>& lists, uint64_t hash, int place)
{
    auto found = lists.find(hash);
    if (found == lists.end())
        return;
    std::vector<int>& places = found->second;
    auto at = std::lower_bound(places.begin(), places.end(), place);
    if (at != places.end() && *at == place)
        places.erase(at);
    if (places.empty())
        lists.erase(found);
}

// Throws std::bad_alloc when memory runs out; IndexRemove then takes back
// what was added (a place is listed once however often it is added).
void IndexAdd(cogo_ini_entry_index* index, const char* entry, int place)
{
    ForEachIndexKey(entry, [&](bool key, uint64_t hash) {
        InsertPlace((key ? index->byKey : index->byBlankPrefix)[hash], place);
    });
}

void IndexRemove(cogo_ini_entry_index* index, const char* entry, int place)
{
    ForEachIndexKey(entry, [&](bool key, uint64_t hash) {
        RemovePlace(key ? index->byKey : index->byBlankPrefix, hash, place);
    });
}

// Lists every entry of a section that has grown past kIndexedFrom; false,
// with no index, when memory runs out (the entries are then walked).
bool BuildIndex(cogo_ini_section_rec* section)
{
    try {
        auto index = std::make_unique<cogo_ini_entry_index>();
        for (int place = 0; place < section->count; ++place)
            IndexAdd(index.get(), section->entries[place], place);
        section->index = index.release();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The first entry whose text begins with the `length` bytes of `key`
// followed by `end` or, when `orBlank`, a blank; -1 when there is none. The
// entries are walked: for a section without an index.
int FirstWalked(const cogo_ini_section_rec* section, const char* key, size_t length, char end, bool orBlank)
{
    for (int place = 0; place < section->count; ++place) {
        const char* entry = section->entries[place];
        if (std::strncmp(entry, key, length) == 0 && (entry[length] == end || (orBlank && entry[length] == ' ')))
            return place;
    }
    return -1;
}

// The first entry whose text begins with the `length` bytes of `key`
// followed by one of `ends` (as listed under the key's hash), or -1.
int FirstIndexed(const cogo_ini_section_rec* section, const std::unordered_map<uint64_t, std::vector<int>>& lists,
    const char* key, size_t length, char end)
{
    auto found = lists.find(HashOf(key, length));
    if (found == lists.end())
        return -1;
    for (int place : found->second) {
        const char* entry = section->entries[place];
        if (std::strncmp(entry, key, length) == 0 && entry[length] == end)
            return place;
    }
    return -1;
}

// Replaces the entry of the line's key with `line` (taking it over). A line
// has a key when it holds '=' and no ';' before it; the key is everything
// before the '=', blanks included, and its entry is the first that begins
// with the key followed by '=' or a blank.
bool ReplaceEntry(cogo_ini_section_rec* section, char* line)
{
    const char* equals = std::strchr(line, '=');
    const char* comment = std::strchr(line, ';');
    if (equals == nullptr || (comment != nullptr && comment < equals))
        return false;
    size_t keyLength = static_cast<size_t>(equals - line);
    int place = -1;
    if (section->index == nullptr) {
        place = FirstWalked(section, line, keyLength, '=', true);
        if (place < 0)
            return false;
        std::free(section->entries[place]);
        section->entries[place] = line;
        return true;
    }
    const int byKey = FirstIndexed(section, section->index->byKey, line, keyLength, '=');
    const int byBlank = FirstIndexed(section, section->index->byBlankPrefix, line, keyLength, ' ');
    place = byKey < 0 ? byBlank : (byBlank < 0 ? byKey : std::min(byKey, byBlank));
    if (place < 0)
        return false;
    // The new line is listed under its keys; the old entry's places stay in
    // lists of keys the line may not have (a lookup checks the text, so
    // they are passed over; the lists never hold more than the text read).
    try {
        IndexAdd(section->index, line, place);
    } catch (const std::bad_alloc&) {
        // Short of memory the line still takes the entry's place; a key it
        // is not listed under is then not found by later changes.
    }
    std::free(section->entries[place]);
    section->entries[place] = line;
    return true;
}

bool AppendEntry(cogo_ini_section_rec* section, char* line)
{
    if (section->count == section->capacity) {
        const size_t grown = section->capacity < 8 ? 8 : static_cast<size_t>(section->capacity) * 2;
        if (grown > static_cast<size_t>(INT_MAX))
            return false;
        auto** entries = static_cast<char**>(std::realloc(section->entries, grown * sizeof(char*)));
        if (entries == nullptr)
            return false;
        section->entries = entries;
        section->capacity = static_cast<int>(grown);
    }
    if (section->index != nullptr) {
        try {
            IndexAdd(section->index, line, section->count);
        } catch (const std::bad_alloc&) {
            IndexRemove(section->index, line, section->count);
            return false;
        }
    }
    section->entries[section->count] = line;
    section->count += 1;
    if (section->index == nullptr && section->count > kIndexedFrom)
        BuildIndex(section);
    return true;
}

// Reads entries into the current section up to the next section line or the
// end of the file. A key met twice keeps the later line at the place of the
// first.
void ReadEntries()
{
    char* line = nullptr;
    while (cogo_text_read_entry(&line)) {
        if (line[0] == '\0') {
            std::free(line);
            continue;
        }
        if (!ReplaceEntry(g_current, line) && !AppendEntry(g_current, line)) {
            std::free(line);
            break;
        }
    }
}

bool FileOpen()
{
    return g_readFile != nullptr || g_writing;
}

void ChooseDefaultNameIfNone()
{
    if (g_fileName == nullptr || g_fileName[0] == '\0')
        cogo_ini_set_file(nullptr);
}

bool Save()
{
    // A private file is private from its first byte: the writer makes its
    // temporary file that way, and nothing stands at the target before the
    // rename (a kill in between leaves no empty settings file).
    bool ok = WriteFileAtomic(
        g_writePath, g_pending, g_private ? FileReaders::OwnerOnly : FileReaders::AsBefore);
    g_saved = ok;
    g_saveFailed = !ok;
    return ok;
}

// An entry as the file holds it. The reader trims blanks around a line and
// takes the quotes off a value in double quotes, so a value that begins or
// ends with a blank or a tab (a password may), or that is itself in double
// quotes, is written in double quotes to come back as it was.
void AppendEntryText(const char* entry)
{
    const char* equals = std::strchr(entry, '=');
    const char* value = equals != nullptr ? equals + 1 : nullptr;
    const size_t length = value != nullptr ? std::strlen(value) : 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const bool quote = length > 0
        && (blank(value[0]) || blank(value[length - 1]) || (length >= 2 && value[0] == '"' && value[length - 1] == '"'));
    if (!quote) {
        g_pending += entry;
        return;
    }
    g_pending.append(entry, static_cast<size_t>(value - entry));
    g_pending += '"';
    g_pending += value;
    g_pending += '"';
}

bool AppendSectionText(const cogo_ini_section_rec* section)
{
    size_t before = g_pending.size();
    try {
        g_pending += '[';
        g_pending += section->name;
        g_pending += ']';
        g_pending += kLineEnd;
        for (int i = 0; i < section->count; ++i) {
            AppendEntryText(section->entries[i]);
            g_pending += kLineEnd;
        }
        g_pending += kLineEnd;
    } catch (const std::bad_alloc&) {
        g_pending.resize(before);
        g_writeFailed = true;
        return false;
    }
    g_saved = false;
    return true;
}

// The text after the '=' of the key's entry, or null.
const char* FindValue(const char* section, const char* key)
{
    if (section == nullptr || key == nullptr || !cogo_ini_find_section(section))
        return nullptr;
    size_t keyLength = std::strlen(key);
    if (std::memchr(key, '=', keyLength) == nullptr) {
        const int place = g_current->index != nullptr
            ? FirstIndexed(g_current, g_current->index->byKey, key, keyLength, '=')
            : FirstWalked(g_current, key, keyLength, '=', false);
        return place < 0 ? nullptr : g_current->entries[place] + keyLength + 1;
    }
    // A key holding '=' is no entry's key, but may begin one's text: the
    // lists do not say which, so the entries are walked.
    for (int i = 0; i < g_current->count; ++i) {
        const char* entry = g_current->entries[i];
        if (std::strncmp(entry, key, keyLength) == 0 && entry[keyLength] == '=')
            return std::strchr(entry, '=') + 1;
    }
    return nullptr;
}

} // namespace

std::recursive_mutex& cogo_ini_mutex()
{
    static std::recursive_mutex lock;
    return lock;
}

int cogo_ini_set_file(const char* name)
{
    std::free(g_fileName);
    g_fileName = name != nullptr ? HeapCopy(name, std::strlen(name)) : cogo_data_path(kSharedSettingsName);
    return 1;
}

const char* cogo_ini_get_file()
{
    return g_fileName != nullptr ? g_fileName : "";
}

int cogo_ini_open_read()
{
    ChooseDefaultNameIfNone();
    cogo_ini_close();
    if (g_fileName == nullptr)
        return 0;
    CString path = ResolvePathNoCase(CString(g_fileName));
    std::FILE* file = nullptr;
    if (!cogo_open_file(path, cogo_file_must_exist | cogo_file_read, &file))
        return 0;
    g_readFile = file;
    cogo_text_attach(kLineLength, 0, 0, file);
    // The end of a longer line read as a line of its own would be a key or
    // a section of nonsense: the line is passed over and listed instead.
    cogo_text_skip_long_lines(1);
    return 1;
}

int cogo_ini_open_write(int private_file)
{
    ChooseDefaultNameIfNone();
    cogo_ini_close();
    if (g_fileName == nullptr || g_fileName[0] == '\0')
        return 0;
    CString path = ResolvePathNoCase(CString(g_fileName));
    CString folder = PathFolder(path);
    std::string osFolder = OsPath(folder.IsEmpty() ? CString(".") : folder);
    if (!FolderExists(folder.IsEmpty() ? CString(".") : folder)) {
        errno = ENOENT;
        return 0;
    }
    if (::access(osFolder.c_str(), W_OK) != 0)
        return 0;
    if (FolderExists(path)) {
        errno = EISDIR;
        return 0;
    }
    g_writing = true;
    g_writePath = path;
    g_pending.clear();
    g_saved = false;
    g_saveFailed = false;
    g_writeFailed = false;
    g_private = private_file != 0;
    return 1;
}

int cogo_ini_close()
{
    if (g_readFile != nullptr) {
        std::fclose(g_readFile);
        g_readFile = nullptr;
    }
    // The file is closed above; the reader only lets go of it.
    cogo_text_attach(0, 0, 0, nullptr);
    if (!g_writing)
        return 1;
    // A file opened for writing is replaced even when nothing was written:
    // writing starts the file anew.
    int result = 0;
    if (!g_writeFailed) {
        if (!g_saved)
            Save();
        result = g_saveFailed ? 0 : 1;
    }
    g_writing = false;
    g_pending.clear();
    g_pending.shrink_to_fit();
    g_writePath.Empty();
    return result;
}

void cogo_ini_free()
{
    cogo_ini_close();
    while (g_head != nullptr) {
        cogo_ini_section_rec* next = g_head->next;
        FreeSection(g_head);
        g_head = next;
    }
    g_sectionsByName.clear();
    g_last = nullptr;
    g_current = nullptr;
    std::free(g_fileName);
    g_fileName = nullptr;
}

const std::vector<cogo_text_long_line>& cogo_ini_long_lines()
{
    return cogo_text_long_lines();
}

int cogo_ini_load_for_rewrite()
{
    ChooseDefaultNameIfNone();
    if (g_fileName == nullptr)
        return 1;
    const CString path = ResolvePathNoCase(CString(g_fileName));
    struct stat held { };
    if (::stat(OsPath(path).c_str(), &held) != 0)
        return errno == ENOENT ? 1 : 0;
    if (S_ISDIR(held.st_mode)) {
        errno = EISDIR;
        return 0;
    }
    // The reader's own open, which says only that it failed: its reason is
    // asked of the system again.
    if (!cogo_ini_open_read()) {
        const int fd = ::open(OsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            errno = EIO;
        }
        return 0;
    }
    const int loaded = cogo_ini_load_all();
    cogo_ini_close();
    if (!loaded)
        errno = ENOMEM;
    return loaded;
}

int cogo_ini_load_all()
{
    if (!FileOpen())
        return 0;
    static char name[kLineLength + 1];
    while (cogo_text_read_section_name(name, sizeof name)) {
        if (!cogo_ini_find_section(name) && !AddSection(name))
            return 0;
        ReadEntries();
    }
    return 1;
}

int cogo_ini_load_section(const char* name)
{
    if (!FileOpen() || name == nullptr)
        return 0;
    if (!cogo_ini_find_section(name) && !AddSection(name))
        return 0;
    // The section line must name the section itself: a search for "GPS"
    // must not land on "[GPS2]".
    if (cogo_text_find_section(g_current->name, 1))
        ReadEntries();
    return 1;
}

int cogo_ini_load_existing_section(const char* name)
{
    if (!FileOpen() || name == nullptr || !cogo_ini_find_section(name))
        return 0;
    return cogo_ini_load_section(name);
}

int cogo_ini_find_section(const char* name)
{
    if (name == nullptr) {
        g_current = nullptr;
        return 0;
    }
    if (g_current != nullptr && EqualNoCase(g_current->name, name))
        return 1;
    try {
        auto found = g_sectionsByName.find(UpperName(name));
        g_current = found != g_sectionsByName.end() ? found->second : nullptr;
    } catch (const std::bad_alloc&) {
        g_current = nullptr;
    }
    return g_current != nullptr ? 1 : 0;
}

int cogo_ini_remove_section(const char* name)
{
    if (name == nullptr)
        return 0;
    cogo_ini_section_rec* previous = nullptr;
    for (cogo_ini_section_rec* section = g_head; section != nullptr; previous = section, section = section->next) {
        if (!EqualNoCase(section->name, name))
            continue;
        if (previous != nullptr)
            previous->next = section->next;
        else
            g_head = section->next;
        if (g_last == section)
            g_last = previous;
        if (g_current == section)
            g_current = nullptr;
        auto indexed = g_sectionsByName.find(UpperName(name));
        if (indexed != g_sectionsByName.end() && indexed->second == section)
            g_sectionsByName.erase(indexed);
        FreeSection(section);
        return 1;
    }
    return 0;
}

const char* cogo_ini_get(const char* section, const char* key)
{
    const char* value = FindValue(section, key);
    return value != nullptr ? value : "";
}

const char* cogo_ini_get_copy(const char* section, const char* key)
{
    const char* value = cogo_ini_get(section, key);
    size_t length = std::strlen(value);
    if (length > kCopyLength - 1)
        length = kCopyLength - 1;
    std::memcpy(g_copyBuffer, value, length);
    g_copyBuffer[length] = '\0';
    return g_copyBuffer;
}

int cogo_ini_get_int(const char* section, const char* key)
{
    const char* value = cogo_ini_get(section, key);
    // As atoi, but a number beyond the range of int stops at its limit
    // instead of being undefined.
    long n = std::strtol(value, nullptr, 10);
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

double cogo_ini_get_double(const char* section, const char* key)
{
    const char* value = cogo_ini_get(section, key);
    if (value[0] == '\0')
        return cogo_no_value;
    return std::strtod(value, nullptr);
}

int cogo_ini_get_bool(const char* section, const char* key)
{
    const char* value = cogo_ini_get(section, key);
    if (value[0] == '\0')
        return -1;
    for (const char* yes : { "YES", "ON", "OK", "TRUE" }) {
        if (EqualNoCase(value, yes))
            return 1;
    }
    return std::strstr(value, "OKAY") != nullptr ? 1 : 0;
}

int cogo_ini_set(const char* section, const char* key, const char* value)
{
    if (section == nullptr || key == nullptr)
        return 0;
    if (value == nullptr)
        value = "";
    // A line end inside a value would make the rest of it a line of its own
    // (another key, another section) when the file is read again. Refused
    // before the section is looked up, so a refusal adds no empty section.
    if (std::strpbrk(value, "\r\n") != nullptr || std::strpbrk(key, "\r\n") != nullptr)
        return 0;
    if (!cogo_ini_find_section(section) && !AddSection(section))
        return 0;
    size_t keyLength = std::strlen(key);
    size_t valueLength = std::strlen(value);
    char* line = static_cast<char*>(std::malloc(keyLength + valueLength + 2));
    if (line == nullptr)
        return 0;
    std::memcpy(line, key, keyLength);
    line[keyLength] = '=';
    std::memcpy(line + keyLength + 1, value, valueLength + 1);
    if (!ReplaceEntry(g_current, line) && !AppendEntry(g_current, line)) {
        std::free(line);
        return 0;
    }
    return 1;
}

int cogo_ini_set_copy(const char* section, const char* key, const char* text)
{
    if (text == nullptr)
        return cogo_ini_set(section, key, nullptr);
    char buffer[kCopyLength];
    size_t length = std::strlen(text);
    if (length > kCopyLength - 1)
        length = kCopyLength - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return cogo_ini_set(section, key, buffer);
}

int cogo_ini_set_int(const char* section, const char* key, int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return cogo_ini_set(section, key, text);
}

int cogo_ini_set_bool(const char* section, const char* key, int flag)
{
    return cogo_ini_set(section, key, flag != 0 ? "YES" : "NO");
}

int cogo_ini_set_double(const char* section, const char* key, double x)
{
    // A reference position or a transformation read back from six decimals
    // would move by centimetres: the value is written to read back exactly,
    // with the six decimals of the older files at least.
    return cogo_ini_set(section, key, cogo_exact_text(x, 6).text);
}

int cogo_ini_write_all()
{
    if (!g_writing || g_head == nullptr)
        return 0;
    for (const cogo_ini_section_rec* section = g_head; section != nullptr; section = section->next) {
        if (!AppendSectionText(section))
            return 0;
    }
    return !g_writeFailed && Save() ? 1 : 0;
}

int cogo_ini_write_section(const char* name)
{
    if (!g_writing || name == nullptr || !cogo_ini_find_section(name))
        return 0;
    return AppendSectionText(g_current) ? 1 : 0;
}
