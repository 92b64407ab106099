#include "cogo_ini.h"

#include "cogo_files.h"
#include "cogo_text_reader.h"
#include "cogo_values.h"

#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One section held in memory: the name as first seen and its whole entry
// lines in file order.
struct cogo_ini_section_rec {
    cogo_ini_section_rec* next;
    char* name;
    int count;
    char** entries;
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

bool AddSection(const char* name)
{
    auto* section = static_cast<cogo_ini_section_rec*>(std::calloc(1, sizeof(cogo_ini_section_rec)));
    if (section == nullptr)
        return false;
    section->name = HeapCopy(name, std::strlen(name));
    if (section->name == nullptr) {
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
    std::free(section->name);
    std::free(section);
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
    for (int i = 0; i < section->count; ++i) {
        char* entry = section->entries[i];
        if (std::strncmp(entry, line, keyLength) == 0
            && (entry[keyLength] == '=' || entry[keyLength] == ' ')) {
            std::free(entry);
            section->entries[i] = line;
            return true;
        }
    }
    return false;
}

bool AppendEntry(cogo_ini_section_rec* section, char* line)
{
    size_t grown = static_cast<size_t>(section->count) + 1;
    auto** entries = static_cast<char**>(std::realloc(section->entries, grown * sizeof(char*)));
    if (entries == nullptr)
        return false;
    entries[section->count] = line;
    section->entries = entries;
    section->count += 1;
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

// Prepares a private file: an existing one loses every permission of group
// and others (the replacement keeps the mode of the file it replaces); a new
// one is made empty with mode 0600 for the replacement to take over. True
// when the file was made here.
bool MakePrivate(const std::string& osPath)
{
    struct stat st { };
    if (::stat(osPath.c_str(), &st) == 0) {
        ::chmod(osPath.c_str(), st.st_mode & 0700);
        return false;
    }
    int fd = ::open(osPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool Save()
{
    std::string osPath = OsPath(g_writePath);
    bool made = g_private && MakePrivate(osPath);
    bool ok = WriteFileAtomic(g_writePath, g_pending);
    if (!ok && made)
        ::unlink(osPath.c_str());
    g_saved = ok;
    g_saveFailed = !ok;
    return ok;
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
            g_pending += section->entries[i];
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
    if (!FolderExists(folder.IsEmpty() ? CString(".") : folder) || ::access(osFolder.c_str(), W_OK) != 0)
        return 0;
    if (FolderExists(path))
        return 0;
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
    g_last = nullptr;
    g_current = nullptr;
    std::free(g_fileName);
    g_fileName = nullptr;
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
    for (cogo_ini_section_rec* section = g_head; section != nullptr; section = section->next) {
        if (EqualNoCase(section->name, name)) {
            g_current = section;
            return 1;
        }
    }
    g_current = nullptr;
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
    if (!cogo_ini_find_section(section) && !AddSection(section))
        return 0;
    if (value == nullptr)
        value = "";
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
    // "%lf" of the largest double is 316 characters.
    char text[400];
    std::snprintf(text, sizeof text, "%lf", x);
    return cogo_ini_set(section, key, text);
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
