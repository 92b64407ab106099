/*
 * Checks each call on a handle and forwards it to the shared DbfTable, which does the work and
 * holds the position, selected tag and buffer. Since copies share that table, a move or selection
 * through one handle shows in the others. On a handle without an open table, operations return
 * e4closed, while queries give neutral values such as 0 or an empty string. Only open and create
 * put a new table into the context's list.
 */
#include "platform/dbf/Data4.h"

#include "platform/dbf/DbfTable.h"
#include "platform/dbf/Field4.h"
#include "platform/dbf/Tag4.h"

#include <cctype>
#include <cstring>

namespace {

// Null becomes an empty string. The cast to unsigned char is needed because toupper is undefined
// for negative char values.
std::string Upper(const char* text)
{
    std::string s(text != nullptr ? text : "");
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// Only returns the code; the context's last error stays as it was.
int Data4::closed() const
{
    // No context to report to: the handle's table is gone.
    return e4closed;
}

bool Data4::isValid() const
{
    // The pointer alone is not enough: after another handle closes the table, this one still holds
    // it, but isOpen() is false.
    return m_table && m_table->isOpen();
}

int Data4::open(Code4& cb, const char* name)
{
    if (isValid())
        close();
    // Also lets go of a table that another handle closed. The old table is gone before the name is
    // checked, so a failed open leaves the handle empty.
    m_table.reset();
    if (name == nullptr || name[0] == '\0')
        return cb.error(e4parm, "no file name to open", Code4::Report::open);
    auto table = std::make_shared<DbfTable>(cb);
    int rc = table->open(name);
    // Only negative codes stop here. A positive one such as r4damaged (81) still attaches the
    // table and reaches the caller, so testing for nonzero would mistake an open table for a
    // failure.
    if (rc < 0)
        return rc;
    cb.attach(table);
    m_table = table;
    return rc;
}

int Data4::create(Code4& cb, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags)
{
    if (isValid())
        close();
    // As in open, the former table is given up first, whether or not the create succeeds.
    m_table.reset();
    if (name == nullptr || name[0] == '\0')
        return cb.error(e4parm, "no file name to create", Code4::Report::create);
    auto table = std::make_shared<DbfTable>(cb);
    int rc = table->create(name, fields, tags);
    if (rc < 0)
        return rc;
    cb.attach(table);
    m_table = table;
    return rc;
}

int Data4::close()
{
    // Tests the pointer, not isValid(), so a table already closed elsewhere still gets its close()
    // call and is released. A second close on this handle returns r4success.
    if (!m_table)
        return r4success;
    int rc = m_table->close();
    m_table.reset();
    return rc;
}

void Data4::keepReadOnly()
{
    if (isValid())
        m_table->keepReadOnly();
}

const char* Data4::alias() const
{
    return isValid() ? m_table->alias().c_str() : "";
}

void Data4::alias(const char* name)
{
    if (isValid() && name != nullptr)
        m_table->setAlias(name);
}

const char* Data4::fileName() const
{
    return isValid() ? m_table->fileName().c_str() : "";
}

bool Data4::readOnly() const
{
    return isValid() && m_table->readOnly();
}

int Data4::numFields() const
{
    return isValid() ? static_cast<int>(m_table->header().fields.size()) : 0;
}

Field4 Data4::field(int j)
{
    // The number is not checked here; it goes to Field4 together with this handle.
    return Field4(*this, j);
}

int Data4::select()
{
    if (!isValid())
        return closed();
    m_table->select(nullptr);
    return r4success;
}

int Data4::select(const Tag4& tag)
{
    if (!isValid())
        return closed();
    std::shared_ptr<TagIndex> index = tag.index();
    // Compares table identity, not names: a tag of the same name from another open table is
    // refused, as is a tag whose index was removed. The present selection then stays.
    if (!index || index->removed() || tag.table() != m_table)
        return m_table->error(e4tagName, "the tag to select is not one of this table's");
    m_table->select(index);
    return r4success;
}

int Data4::select(const char* tagName)
{
    if (!isValid())
        return closed();
    // A null or empty name is no error; it selects record order.
    if (tagName == nullptr || tagName[0] == '\0')
        return select();
    std::shared_ptr<TagIndex> index = m_table->findTag(Upper(tagName));
    if (!index)
        return m_table->error(e4tagName, "no tag " + Upper(tagName));
    m_table->select(index);
    return r4success;
}

// In record order, or on a closed table, the result is a default Tag4. Otherwise the tag is looked
// up again by its name.
Tag4 Data4::tagSelected()
{
    Tag4 tag;
    if (isValid() && m_table->selected() != nullptr)
        tag.init(*this, m_table->selected()->name().c_str());
    return tag;
}

int Data4::top()
{
    return isValid() ? m_table->top() : closed();
}

int Data4::bottom()
{
    return isValid() ? m_table->bottom() : closed();
}

int Data4::skip(long n)
{
    return isValid() ? m_table->skip(n) : closed();
}

int Data4::go(long rec)
{
    return isValid() ? m_table->go(rec) : closed();
}

int Data4::seek(const char* key)
{
    // Null gets length 0 here and is refused by the other overload, whereas an empty string passes
    // on as a key of length 0.
    return seek(key, key != nullptr ? static_cast<int>(std::strlen(key)) : 0);
}

// The explicit length lets a key contain zero bytes, which the overload using strlen would cut
// short.
int Data4::seek(const char* key, int len)
{
    if (!isValid())
        return closed();
    if (key == nullptr || len < 0)
        return m_table->error(e4parm, "seek without a key");
    return m_table->seek(reinterpret_cast<const unsigned char*>(key), static_cast<size_t>(len));
}

int Data4::seekNext(const char* key)
{
    if (!isValid())
        return closed();
    if (key == nullptr)
        return m_table->error(e4parm, "seek without a key");
    return m_table->seekNext(reinterpret_cast<const unsigned char*>(key), std::strlen(key));
}

bool Data4::eof() const
{
    // True without an open table, so a loop running until eof() ends when the table is closed
    // under it.
    return !isValid() || m_table->eof();
}

bool Data4::bof() const
{
    return !isValid() || m_table->bof();
}

long Data4::recCount() const
{
    return isValid() ? m_table->recCount() : 0;
}

long Data4::recNo() const
{
    return isValid() ? m_table->recNo() : 0;
}

int Data4::appendStart()
{
    return isValid() ? m_table->appendStart() : closed();
}

int Data4::append()
{
    return isValid() ? m_table->append() : closed();
}

void Data4::blank()
{
    if (isValid())
        m_table->blank();
}

bool Data4::deletedAt(long rec) const
{
    // Records count from 1. The range test must precede the cast, since a negative number would
    // turn into a large unsigned one.
    if (!isValid() || rec < 1 || rec > m_table->recCount())
        return false;
    // The first byte of a record is its deletion flag, '*' when deleted.
    return m_table->record(static_cast<uint32_t>(rec))[0] == '*';
}

int Data4::deleteRec()
{
    return isValid() ? m_table->setDeleted(true) : closed();
}

int Data4::recall()
{
    return isValid() ? m_table->setDeleted(false) : closed();
}

bool Data4::deleted() const
{
    return isValid() && m_table->deleted();
}

int Data4::lock(long rec)
{
    if (!isValid())
        return closed();
    // The number is only checked: the lock call takes none, so lock(5) and lockAll() ask the table
    // for the same lock.
    if (rec < 1 || rec > m_table->recCount())
        return m_table->error(e4entry, "no such record to lock");
    return m_table->lock();
}

int Data4::lockAll()
{
    return isValid() ? m_table->lock() : closed();
}

int Data4::unlock()
{
    // Makes no call on the table; success only says that it is open.
    return isValid() ? r4success : closed();
}

int Data4::flush()
{
    return isValid() ? m_table->flush() : closed();
}

int Data4::beginBatch()
{
    if (!isValid())
        return closed();
    m_table->beginBatch();
    return r4success;
}

// False once the table is closed, so ask before closing after a failure.
bool Data4::failureStands() const
{
    return isValid() && m_table->failureStands();
}

uint32_t Data4::mark() const
{
    // 0 can mean either no mark or no open table.
    return isValid() ? m_table->mark() : 0;
}

int Data4::setMark(uint32_t mark)
{
    return isValid() ? m_table->setMark(mark) : closed();
}

void Data4::setFollowing(bool following)
{
    if (isValid())
        m_table->setFollowing(following);
}

int Data4::endBatch()
{
    return isValid() ? m_table->endBatch() : closed();
}

int Data4::beginRewrite()
{
    if (!isValid())
        return closed();
    // Refused before the rewrite begins, so no endRewrite is due. The code is returned directly,
    // without recording it as the last error.
    if (m_table->readOnly())
        return e4readOnly;
    m_table->beginRewrite();
    return r4success;
}

int Data4::endRewrite()
{
    return isValid() ? m_table->endRewrite() : closed();
}

int Data4::refreshRecord()
{
    return isValid() ? m_table->refreshRecord() : closed();
}

int Data4::pack()
{
    return isValid() ? m_table->pack() : closed();
}

int Data4::reindex()
{
    return isValid() ? m_table->reindex() : closed();
}

int Data4::check()
{
    return isValid() ? m_table->check() : closed();
}
