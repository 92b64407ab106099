/*
 * Parses an XML file with expat on a second thread and replays its events, in file order, on the
 * thread that calls Replay. The expat handlers pack each event into a block of bytes; full blocks
 * pass through m_ready to Replay, which calls the target and puts the blocks back in m_free. One
 * mutex and one condition variable guard both queues and the finished flag, while the block being
 * filled or replayed belongs to one thread alone. The fixed number of blocks makes the parser wait
 * when the replay falls behind. Errors and the parse result are read only after the thread is
 * joined.
 */
#include "model/LandXmlParseThread.h"

#include "model/CLandXmlReader.h"
#include "platform/base/TextCodec.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

namespace landxml_events {

// The kinds of event in a block. Each starts with its kind; integers are
// stored unaligned, in the machine's order.
enum : char {
    // The string count covers the element name and then each attribute name and value, so one
    // attribute gives 3. The NUL lets Replay hand out pointers into the block without copying.
    kEventStart = 1, // line, string count, then each string: length, bytes, NUL
    kEventEnd = 2, // line
    kEventText = 3, // line, length, bytes
    kEventPosition = 4, // bytes read so far
};

// The number of bytes written follows from the type of the argument, so callers cast to the exact
// width that they reserved and that Replay reads back. It returns the place for the next field,
// which lets calls nest.
template <typename T>
char* Put(char* at, T value)
{
    std::memcpy(at, &value, sizeof value);
    return at + sizeof value;
}

// Copies with memcpy because a field can start at any address, and a direct read through a cast
// pointer would need alignment.
template <typename T>
const char* Get(const char* at, T& value)
{
    std::memcpy(&value, at, sizeof value);
    return at + sizeof value;
}

// A document that declares "WINDOWS-1252" is one expat does not know by
// that name. Its bytes are decoded as Windows-1252, so that every byte
// reaches the model as the same Windows-1252 character it was in the file.
int OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info)
{
    // The name is compared without regard to case. Any other unknown encoding is refused, which
    // makes the parse fail with an error.
    if (name == nullptr || strcasecmp(name, "WINDOWS-1252") != 0)
        return XML_STATUS_ERROR;
    for (int i = 0; i < 256; ++i)
        info->map[i] = static_cast<int>(Cp1252ToCodePoint(static_cast<unsigned char>(i)));
    // Every byte stands for one whole character, so the map is enough and no function for
    // multi-byte sequences is needed.
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// LandXmlParseThread::Unjoined.
std::atomic<int> g_unjoinedThreads { 0 };

} // namespace landxml_events

using namespace landxml_events;

// Returns null when expat cannot allocate the parser. The caller owns the handle and releases it
// with XML_ParserFree, as Parse does.
void* CreateLandXmlParser(void* userData, void (*start)(void*, const char*, const char**),
    void (*end)(void*, const char*), void (*text)(void*, const char*, int))
{
    // A null encoding leaves the choice to the document's own declaration or byte order mark.
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr)
        return nullptr;
    XML_SetUserData(parser, userData);
    XML_SetElementHandler(parser, start, end);
    XML_SetCharacterDataHandler(parser, text);
    XML_SetUnknownEncodingHandler(parser, OnUnknownEncoding, nullptr);
    return parser;
}

// Reads until the end of the file, an error or an over-long token, and calls onRead before the
// events of each chunk are raised. It neither closes the file nor frees the parser.
LandXmlFeedResult FeedLandXmlParser(void* parserHandle, FILE* file, void (*onRead)(void*, size_t), void* context)
{
    auto parser = static_cast<XML_Parser>(parserHandle);
    LandXmlFeedResult result;
    // The parser scans an unfinished token again from its start each time
    // it is fed. While a token is unfinished, it gets at least as many new
    // bytes as it already holds, so that a token of n bytes is scanned in
    // about 2n steps, not n * n / 8096; one beyond the value limit is
    // refused.
    uint64_t fed = 0;
    size_t pending = 0;
    for (;;) {
        const size_t want = std::max(CLandXmlReader::kChunkSize, pending);
        // The file is read straight into the parser's own buffer. No buffer
        // means the parser ran out of memory.
        void* buffer = XML_GetBuffer(parser, static_cast<int>(want));
        size_t count = buffer != nullptr ? std::fread(buffer, 1, want, file) : 0;
        onRead(context, count);
        // fread gives fewer bytes than asked only at the end of the file or on a read error, so a
        // short count marks the last chunk. If the file ends exactly on a chunk boundary, one more
        // read gives 0 bytes, and that empty final call lets expat check that the document is
        // complete.
        bool final = count < want;
        if (buffer == nullptr || XML_ParseBuffer(parser, static_cast<int>(count), final ? 1 : 0) == XML_STATUS_ERROR) {
            result.status = LandXmlFeedResult::Status::kParseError;
            result.message = buffer == nullptr ? "out of memory" : XML_ErrorString(XML_GetErrorCode(parser));
            result.line = static_cast<int>(XML_GetCurrentLineNumber(parser));
            return result;
        }
        if (final)
            return result;
        fed += count;
        const XML_Index done = XML_GetCurrentByteIndex(parser);
        // Bytes given to the parser but not yet consumed. With 30000 fed and the current event at
        // byte 12000, 18000 are pending, and the next read asks for at least that many. The range
        // test covers the -1 expat returns when it has no position and keeps the unsigned
        // subtraction from wrapping.
        pending = done >= 0 && static_cast<uint64_t>(done) <= fed ? static_cast<size_t>(fed - done) : 0;
        if (pending > CLandXmlReader::kMaxValueBytes) {
            result.status = LandXmlFeedResult::Status::kTagTooLong;
            result.line = static_cast<int>(XML_GetCurrentLineNumber(parser));
            return result;
        }
    }
}

LandXmlParseThread::LandXmlParseThread(FILE* file)
    : m_file(file)
{
    // One block can be filled and one replayed while kQueuedBlocks wait in between, hence the 2
    // extra. m_blocks owns them; the queues hold plain pointers.
    for (size_t i = 0; i < kQueuedBlocks + 2; ++i) {
        auto block = std::make_unique<Block>();
        block->bytes.reset(new char[kBlockBytes]);
        block->size = kBlockBytes;
        m_free.push_back(block.get());
        m_blocks.push_back(std::move(block));
    }
    // Counted before the thread starts, so that a running thread is never missing from the count.
    // If the start throws, the destructor will not run, and the count is taken back here.
    g_unjoinedThreads.fetch_add(1);
    try {
        m_thread = std::thread([this] { Parse(); });
    } catch (...) {
        g_unjoinedThreads.fetch_sub(1);
        throw;
    }
}

LandXmlParseThread::~LandXmlParseThread()
{
    // Stop has to come first: a parse thread waiting for a free block would otherwise never wake,
    // and Join would hang. The file must stay open until then, as the thread reads from it.
    Stop();
    Join();
}

void LandXmlParseThread::Join()
{
    // Replay joins too, so a second call must do nothing, or the count would drop twice.
    if (m_thread.joinable()) {
        m_thread.join();
        g_unjoinedThreads.fetch_sub(1);
    }
}

int LandXmlParseThread::Unjoined()
{
    return g_unjoinedThreads.load();
}

void LandXmlParseThread::Stop()
{
    m_stop.store(true, std::memory_order_relaxed);
    // The flag is set outside the lock, but the notification needs it. A waiter that tested its
    // condition just before the store still holds the mutex until it sleeps, so it cannot miss the
    // wake-up.
    std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

void LandXmlParseThread::Parse()
{
    XML_Parser parser = nullptr;
    try {
        parser = static_cast<XML_Parser>(CreateLandXmlParser(this, OnStart, OnEnd, OnText));
        if (parser == nullptr)
            throw std::bad_alloc();
        // Must be set before feeding starts, because the handlers use m_parser for the line number
        // and to stop the parse.
        m_parser = parser;
        m_result = FeedLandXmlParser(
            parser, m_file,
            [](void* context, size_t count) {
                auto* self = static_cast<LandXmlParseThread*>(context);
                // The bytes read, as the reader counts them for its
                // progress: counted before the chunk's events.
                if (char* at = self->Reserve(1 + sizeof(uint64_t)))
                    Put(Put(at, kEventPosition), static_cast<uint64_t>(count));
            },
            this);
        // Hands over the last, partly filled block. This also happens after a parse error, so the
        // events before the error still reach the target.
        if (m_filling != nullptr && m_filling->used > 0)
            HandOver();
    } catch (...) {
        std::lock_guard lock(m_mutex);
        if (m_failure == nullptr)
            m_failure = std::current_exception();
    }
    if (parser != nullptr)
        XML_ParserFree(parser);
    m_parser = nullptr;
    // Reached on every path, also after an exception; without it Replay could wait forever on an
    // empty queue.
    Finish();
}

// Called only from the handlers' catch blocks, since it needs the exception in flight. It keeps
// the first failure for Replay to rethrow, because an exception must not unwind through expat's C
// code.
void LandXmlParseThread::Fail()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_failure == nullptr)
            m_failure = std::current_exception();
    }
    m_stop.store(true, std::memory_order_relaxed);
    XML_StopParser(static_cast<XML_Parser>(m_parser), XML_FALSE);
}

void LandXmlParseThread::Finish()
{
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
}

// Returns room for one whole event, or null once stopped. The bytes count as used at once, so the
// caller must fill them all before the next call, which may hand the block over.
char* LandXmlParseThread::Reserve(size_t bytes)
{
    // The usual path takes no lock, as only the parse thread touches the block being filled.
    if (m_filling != nullptr && m_filling->used + bytes <= m_filling->size) {
        char* at = m_filling->bytes.get() + m_filling->used;
        m_filling->used += bytes;
        return at;
    }
    if (m_filling != nullptr && m_filling->used > 0)
        HandOver();
    if (m_filling == nullptr) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_free.empty() || m_stop.load(std::memory_order_relaxed); });
        if (m_stop.load(std::memory_order_relaxed)) {
            lock.unlock();
            XML_StopParser(static_cast<XML_Parser>(m_parser), XML_FALSE);
            return nullptr;
        }
        m_filling = m_free.back();
        m_free.pop_back();
    }
    // An event larger than a block gets a buffer of exactly its size, so events are never split.
    if (m_filling->size < bytes) {
        m_filling->bytes.reset(new char[bytes]);
        m_filling->size = bytes;
    }
    m_filling->used = bytes;
    return m_filling->bytes.get();
}

void LandXmlParseThread::HandOver()
{
    std::lock_guard lock(m_mutex);
    m_ready.push_back(m_filling);
    m_filling = nullptr;
    m_changed.notify_all();
}

uint64_t LandXmlParseThread::CurrentLine() const
{
    return XML_GetCurrentLineNumber(static_cast<XML_Parser>(m_parser));
}

void LandXmlParseThread::OnStart(void* userData, const char* name, const char** attributes)
{
    auto* self = static_cast<LandXmlParseThread*>(userData);
    try {
        // Lengths are measured once and kept, so the reserved size and the copied bytes agree.
        // Element P with id="7" takes 13 bytes of header, then 6, 7 and 6 for its strings: 32 in
        // all. The vector is a member so that its memory is reused.
        std::vector<uint32_t>& lengths = self->m_lengths;
        lengths.clear();
        size_t bytes = 1 + sizeof(uint64_t) + sizeof(uint32_t);
        lengths.push_back(static_cast<uint32_t>(std::strlen(name)));
        bytes += sizeof(uint32_t) + lengths.back() + 1;
        for (const char** at = attributes; *at != nullptr; ++at) {
            lengths.push_back(static_cast<uint32_t>(std::strlen(*at)));
            bytes += sizeof(uint32_t) + lengths.back() + 1;
        }
        char* out = self->Reserve(bytes);
        if (out == nullptr)
            return;
        out = Put(Put(Put(out, kEventStart), self->CurrentLine()), static_cast<uint32_t>(lengths.size()));
        for (size_t i = 0; i < lengths.size(); ++i) {
            const char* text = i == 0 ? name : attributes[i - 1];
            out = Put(out, lengths[i]);
            std::memcpy(out, text, lengths[i] + 1);
            out += lengths[i] + 1;
        }
    } catch (...) {
        self->Fail();
    }
}

void LandXmlParseThread::OnEnd(void* userData, const char*)
{
    auto* self = static_cast<LandXmlParseThread*>(userData);
    try {
        if (char* out = self->Reserve(1 + sizeof(uint64_t)))
            Put(Put(out, kEventEnd), self->CurrentLine());
    } catch (...) {
        self->Fail();
    }
}

void LandXmlParseThread::OnText(void* userData, const char* text, int length)
{
    auto* self = static_cast<LandXmlParseThread*>(userData);
    try {
        const auto count = static_cast<uint32_t>(length);
        // Text is stored by length without a NUL: "abc" takes 1 + 8 + 4 + 3 = 16 bytes.
        if (char* out = self->Reserve(1 + sizeof(uint64_t) + sizeof(uint32_t) + count)) {
            out = Put(Put(Put(out, kEventText), self->CurrentLine()), count);
            std::memcpy(out, text, count);
        }
    } catch (...) {
        self->Fail();
    }
}

// Runs on the caller's thread until all blocks are replayed or a stop is seen, then joins the
// parser. The pointers given to the target lie inside the block, so the target must copy what it
// wants to keep.
LandXmlFeedResult LandXmlParseThread::Replay(const LandXmlReplayTarget& target)
{
    for (;;) {
        Block* block = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] {
                return !m_ready.empty() || m_finished || m_stop.load(std::memory_order_relaxed);
            });
            // A stop drops blocks still queued. A finished parse does not: the loop ends only when
            // the queue is empty as well.
            if (m_stop.load(std::memory_order_relaxed) || m_ready.empty())
                break;
            block = m_ready.front();
            m_ready.pop_front();
        }
        const char* at = block->bytes.get();
        const char* const end = at + block->used;
        while (at < end && !m_stop.load(std::memory_order_relaxed)) {
            const char kind = *at++;
            uint64_t value = 0;
            // Each kind is followed by a 64-bit value, a line or a byte count, so it is read
            // before the switch.
            at = Get(at, value);
            switch (kind) {
            case kEventStart: {
                *target.line = static_cast<int>(value);
                uint32_t count = 0;
                at = Get(at, count);
                m_pointers.clear();
                for (uint32_t i = 0; i < count; ++i) {
                    uint32_t length = 0;
                    at = Get(at, length);
                    m_pointers.push_back(at);
                    at += length + 1;
                }
                // Rebuilds expat's attribute form: entry 0 is the element name, then come name and
                // value in turns, closed by a null.
                m_pointers.push_back(nullptr);
                target.start(target.userData, m_pointers[0], m_pointers.data() + 1);
                break;
            }
            case kEventEnd:
                *target.line = static_cast<int>(value);
                // The name is not stored for an end event, so the target gets null and has to know
                // which element is open.
                target.end(target.userData, nullptr);
                break;
            case kEventText: {
                *target.line = static_cast<int>(value);
                uint32_t length = 0;
                at = Get(at, length);
                target.text(target.userData, at, static_cast<int>(length));
                at += length;
                break;
            }
            case kEventPosition:
                *target.position += static_cast<long>(value);
                break;
            default:
                break;
            }
        }
        // A block grown for one huge event goes back to the usual size, so
        // that a file of many keeps no more than the usual blocks.
        if (block->size > kBlockBytes) {
            block->bytes.reset(new char[kBlockBytes]);
            block->size = kBlockBytes;
        }
        std::lock_guard lock(m_mutex);
        block->used = 0;
        m_free.push_back(block);
        m_changed.notify_all();
    }
    Stop();
    // After the join the parse thread can no longer write m_failure or m_result, so both are read
    // without the lock.
    Join();
    if (m_failure != nullptr)
        std::rethrow_exception(m_failure);
    return m_result;
}
