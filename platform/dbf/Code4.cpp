/*
 * Keeps the list of attached tables and the last error behind one mutex. Tables enter the list
 * through attach, are found there by alias, and leave through detach or the destructor. The option
 * fields are read without the mutex.
 */
#include "platform/dbf/Code4.h"

#include "platform/base/MessageBox.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/DbfTable.h"

#include <algorithm>
#include <cctype>

Code4::Code4() = default;

Code4::~Code4()
{
    // Must come before the guard: closeAll locks the same mutex, which is not recursive.
    closeAll();
    // Handles that outlive the context see their tables closed.
    std::lock_guard<std::mutex> guard(m_mutex);
    for (auto& table : m_tables)
        table->forgetContext();
    m_tables.clear();
}

void Code4::init()
{
    closeAll();
    accessMode = OPEN4DENY_NONE;
    readOnly = 0;
    safety = 1;
    fileFlush = 0;
    errOpen = 1;
    errCreate = 1;
    errOff = 0;
    // Comes last, so an error recorded while closing does not survive init.
    errorSet(0);
}

int Code4::closeAll()
{
    // The tables are closed from a copy, outside the lock, because error() and detach() take the
    // same mutex. The copy also keeps each table alive meanwhile.
    std::vector<std::shared_ptr<DbfTable>> tables;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        tables = m_tables;
    }
    int worst = r4success;
    for (auto& table : tables) {
        int rc = table->close();
        // The last negative code wins: -80 followed by -60 returns -60. Positive outcomes are not
        // passed on.
        if (rc < 0)
            worst = rc;
    }
    return worst;
}

Data4 Code4::data(const char* alias)
{
    Data4 handle;
    if (alias == nullptr)
        return handle;
    std::string upper(alias);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::shared_ptr<DbfTable> table = findTable(upper);
    if (table)
        handle.attach(table);
    return handle;
}

int Code4::errorCode() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_errorCode;
}

std::string Code4::errorText() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_errorText;
}

// A nonzero code leaves the earlier text in place.
void Code4::errorSet(int code)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_errorCode = code;
    if (code == 0)
        m_errorText.clear();
}

int Code4::error(int code, const std::string& text, Report kind)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_errorCode = code;
        m_errorText = text;
    }
    // The lock is released by now, so code that runs while the message box is up can still use the
    // context.
    bool show = false;
    switch (kind) {
    case Report::open:
        show = errOpen != 0;
        break;
    case Report::create:
        show = errCreate != 0;
        break;
    case Report::other:
        show = errOff == 0;
        break;
    case Report::quiet:
        break;
    }
    if (show)
        PlatformMessageBox(nullptr, CString(text.c_str()), "DBF Engine", MB_OK | MB_ICONERROR);
    return code;
}

void Code4::attach(const std::shared_ptr<DbfTable>& table)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_tables.push_back(table);
}

void Code4::detach(const DbfTable* table)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_tables.erase(std::remove_if(m_tables.begin(), m_tables.end(),
                       [table](const std::shared_ptr<DbfTable>& t) { return t.get() == table; }),
        m_tables.end());
}

// Compares exactly, so the caller must pass upper case. With equal aliases, the table attached
// first is returned.
std::shared_ptr<DbfTable> Code4::findTable(const std::string& upperAlias) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const auto& table : m_tables) {
        if (table->alias() == upperAlias)
            return table;
    }
    return nullptr;
}
