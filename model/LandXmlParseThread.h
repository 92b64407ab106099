// Feeding expat a LandXML file, and running that on a thread of its own.
//
// FeedLandXmlParser hands the file to a parser in chunks, so that even one
// huge token is scanned only a few times, and stops at a token beyond the
// reader's value limit. The reader uses it as is for small files.
//
// For a large file the parse and the building of the model overlap: the
// parser thread copies each event (a start tag with its attributes, a piece
// of text, an end tag, each with the line it was found on, and the bytes
// read so far) into large blocks handed over through a bounded queue, and
// the reading thread replays them into the reader's handlers in order. All
// the handlers' work (the model, progress, messages, the map) stays on the
// reading thread; the parser thread only copies. Whatever way the read ends
// (its end, a parse error, a stop asked by the reader, an exception), the
// parser thread is stopped and joined before the object is gone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How a feed ended.
struct LandXmlFeedResult {
    enum class Status {
        kDone, // read to the end of the file
        kParseError, // the parser's error (also a stop): `message` says which
        kTagTooLong, // one token grew beyond the reader's value limit
    };
    Status status = Status::kDone;
    std::string message;
    // The parser's line when it ended (1 for the first line).
    int line = 1;
};

// A parser (an XML_Parser) with the given handlers and user data, that
// also reads Windows-1252; null when out of memory.
void* CreateLandXmlParser(void* userData, void (*start)(void*, const char*, const char**),
    void (*end)(void*, const char*), void (*text)(void*, const char*, int));
// Reads `file` to its end into `parser` (an XML_Parser); `onRead(context,
// count)` is called with the count of bytes of each chunk read, before the
// chunk is parsed.
LandXmlFeedResult FeedLandXmlParser(void* parser, FILE* file, void (*onRead)(void*, size_t), void* context);

// Where the replayed events go: expat's handler signatures with their user
// data, and where the event's line and the bytes read are put before each
// handler is called.
struct LandXmlReplayTarget {
    void* userData = nullptr;
    void (*start)(void*, const char*, const char**) = nullptr;
    void (*end)(void*, const char*) = nullptr;
    void (*text)(void*, const char*, int) = nullptr;
    int* line = nullptr;
    long* position = nullptr;
};

class LandXmlParseThread {
public:
    // Bytes of one block of events (an event larger than that gets a block
    // of its own size), and the blocks that may wait for the reading
    // thread: the memory the parser thread may run ahead by.
    static constexpr size_t kBlockBytes = size_t(512) << 10;
    static constexpr size_t kQueuedBlocks = 6;

    // Starts the parser thread on `file` (which stays the caller's and must
    // outlive this object).
    explicit LandXmlParseThread(FILE* file);
    // Stops the parser thread and joins it.
    ~LandXmlParseThread();
    LandXmlParseThread(const LandXmlParseThread&) = delete;
    LandXmlParseThread& operator=(const LandXmlParseThread&) = delete;

    // On the reading thread: replays every event into `target` in the order
    // parsed, until the file's end, the parser's error or Stop. Then joins
    // the parser thread and answers how the feed ended (an exception the
    // parser thread met is thrown again here).
    LandXmlFeedResult Replay(const LandXmlReplayTarget& target);
    // Asks the parser thread to stop; no event is replayed after the one
    // being replayed. Callable from a handler.
    void Stop();
    // The parser threads of the process started and not yet joined (a
    // thread the system still lists for a moment after its join is not
    // counted, nor any thread of another part or library).
    static int Unjoined();

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        size_t used = 0;
    };

    static void OnStart(void* userData, const char* name, const char** attributes);
    static void OnEnd(void* userData, const char* name);
    static void OnText(void* userData, const char* text, int length);

    void Parse();
    // Room for an event of `bytes` in the block being filled; null when the
    // read was stopped (the event is dropped).
    char* Reserve(size_t bytes);
    // Hands the block being filled to the reading thread.
    void HandOver();
    uint64_t CurrentLine() const;
    void Fail();
    // Closes the queue: the reading thread takes what is left and ends.
    void Finish();
    void Join();

    FILE* m_file;
    void* m_parser = nullptr;
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Block*> m_ready;
    std::vector<Block*> m_free;
    std::vector<std::unique_ptr<Block>> m_blocks;
    bool m_finished = false;
    std::atomic<bool> m_stop { false };
    LandXmlFeedResult m_result;
    std::exception_ptr m_failure;

    // The parser thread's own.
    Block* m_filling = nullptr;
    std::vector<uint32_t> m_lengths;
    // The reading thread's own.
    std::vector<const char*> m_pointers;
};
