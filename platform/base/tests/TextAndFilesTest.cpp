#include "AtomicFileWriter.h"
#include "Collections.h"
#include "FileIo.h"
#include "PathUtil.h"
#include "TextCodec.h"
#include "TestFiles.h"
#include "DiskFillsMidWrite.h"
#include "FileFaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace kw_text_and_files_test {

CString TempFolder()
{
    char pattern[] = "/tmp/kwbase-XXXXXX";
    return CString(::mkdtemp(pattern));
}

} // namespace kw_text_and_files_test
using namespace kw_text_and_files_test;

TEST(TextCodec, Windows1252RoundTripsThroughUtf8)
{
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Cp1252ToUtf8("\xb0"), "\xc2\xb0");
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xe2\x82\xac");
    EXPECT_EQ(Utf8ToCp1252("\xe2\x88\x9a"), "?");  // square root has no byte
    EXPECT_EQ(Utf8ToCp1252("caf\xe9"), "caf\xe9"); // stray ANSI byte kept
}

// Found by fuzzing: forms that UTF-8 forbids were decoded as characters, so
// an overlong NUL cut a text short and a surrogate became '?'. They are
// malformed, and malformed bytes are taken as Windows-1252 bytes.
TEST(TextCodec, ForbiddenUtf8FormsAreTakenAsWindows1252Bytes)
{
    std::string fixture;
    ASSERT_TRUE(ReadWholeFile(CString(KW_TESTDATA "/fuzz/codec_utf8_surrogate.txt"), fixture));
    // é (UTF-8), é (ANSI), an emoji Windows-1252 lacks, a lone surrogate.
    EXPECT_EQ(Utf8ToCp1252(fixture), "\xe9\xe9?\xed\xa0\x80");

    const struct {
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        { "a\xe0\x80\x80z", "a\xe0\x80\x80z" }, // overlong NUL
        { "\xe0\x80\xaf", "\xe0\x80\xaf" }, // overlong '/'
        { "\xf0\x80\x80\xaf", "\xf0\x80\x80\xaf" }, // overlong '/' in four bytes
        { "\xed\xbf\xbf", "\xed\xbf\xbf" }, // low surrogate
        { "\xf4\x90\x80\x80", "\xf4\x90\x80\x80" }, // beyond U+10FFFF
        { "\xe0\xa0\x80", "?" }, // U+0800, the least three-byte form
        { "\xf4\x8f\xbf\xbf", "?" }, // U+10FFFF, the last code point
        { "\xc2\x80", "?" }, // U+0080: no byte of its own in Windows-1252
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(TextCodec, TextKeptApartStaysDistinctAndComesBackWhole)
{
    const struct {
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        { "EG 1", "EG 1" },
        { "caf\xc3\xa9 \xe2\x82\xac", "caf\xe9 \x80" }, // Windows-1252 holds both
        { "\xe2\x97\x8b\xe2\x97\x8b 1", "&#x25CB;&#x25CB; 1" },
        { "\xe2\x96\xb3\xe2\x96\xb3 1", "&#x25B3;&#x25B3; 1" },
        { "\xce\xb1\xc3\xa9", "&#x3B1;\xe9" },
        { "\xf0\x9f\x98\x80", "&#x1F600;" }, // beyond the basic plane
        { "\xc2\x80", "&#x80;" }, // U+0080: no byte of its own
        // A text that reads as an escape has its '&' escaped, so that it
        // stays itself; other '&' stay as they are.
        { "&#x25CB;", "&#x26;#x25CB;" },
        { "&#x26;", "&#x26;#x26;" },
        { "A & B", "A & B" },
        { "&#x41;", "&#x41;" }, // 'A' Windows-1252 holds: no escape of the rule
        { "&#x25cb;", "&#x25cb;" }, // lower-case: not the rule's spelling
        { "caf\xe9", "caf\xe9" }, // a stray ANSI byte stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToCp1252KeptApart(c.utf8), c.cp1252);
        if (std::string(c.utf8) != "caf\xe9") {
            EXPECT_EQ(Cp1252KeptApartToUtf8(Utf8ToCp1252KeptApart(c.utf8)), c.utf8);
        }
    }
    EXPECT_FALSE(NeedsKeepingApart("caf\xc3\xa9"));
    EXPECT_TRUE(NeedsKeepingApart("\xe2\x97\x8b"));
    EXPECT_TRUE(NeedsKeepingApart("&#x25CB;"));
}

TEST(PathUtil, JoinsAndMapsWindowsPaths)
{
    EXPECT_EQ(PathJoin("a/", "/b"), "a/b");
    EXPECT_EQ(PathJoin("", "b"), "b");
    EXPECT_EQ(PathJoin("/", "b"), "/b");
    EXPECT_EQ(MapWindowsPath("C:\\data\\job1\\job1.raw"), "/data/job1/job1.raw");
    EXPECT_EQ(MapWindowsPath("job1.raw"), "job1.raw");
    EXPECT_EQ(PathFileName("/x/y.tar.gz"), "y.tar.gz");
    EXPECT_EQ(PathExtension("/x.d/y"), "");
    EXPECT_EQ(PathWithoutExtension("/x.d/y.raw"), "/x.d/y");
}

TEST(PathUtil, FindsFilesWhateverTheirCase)
{
    CString dir = TempFolder();
    std::ofstream(OsPath(PathJoin(dir, "BRAMCOT.INI"))) << "x";
    EXPECT_EQ(FindFileNoCase(dir, "Bramcot.ini"), PathJoin(dir, "BRAMCOT.INI"));
    EXPECT_EQ(FindFileNoCase(dir, "other.ini"), "");
    EXPECT_EQ(ResolvePathNoCase(PathJoin(dir, "bramcot.INI")), PathJoin(dir, "BRAMCOT.INI"));
}

namespace kw_text_and_files_test {
bool FailEverything(const std::string&) { return true; }
} // namespace kw_text_and_files_test
using namespace kw_text_and_files_test;

TEST(FileIo, FailedAtomicWriteKeepsTheOldFile)
{
    CString dir = TempFolder();
    CString path = PathJoin(dir, "settings.ini");
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    SetFileFaultHook(FailEverything);
    EXPECT_FALSE(WriteFileAtomic(path, "new"));
    EXPECT_FALSE(AppendFileDurable(path, "tail"));
    SetFileFaultHook(nullptr);
    std::string content;
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "old");
    ASSERT_TRUE(AppendFileDurable(path, "+1"));
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "old+1");
}

// Each write, sync, truncate, close and rename of a durable append and of a
// whole-file save failing in turn (once, for good, or as a write that puts
// down half its bytes): the file holds the new bytes exactly when the call
// says they were written, and otherwise what it held before, whole. An
// append whose close fails after its bytes were synced stands: the file
// holds them, and the call does not say it failed.
TEST(FileIo, AWriteSaysWhatTheFileHoldsWhicheverOperationFails)
{
    using Mode = FailingFileOp::Mode;
    struct Case {
        const char* name;
        std::function<bool(const CString& path, const std::string& bytes)> write;
        bool appends;
    };
    const Case cases[] = {
        { "durable append", [](const CString& p, const std::string& b) { return AppendFileDurable(p, b); }, true },
        { "whole-file save", [](const CString& p, const std::string& b) { return WriteFileAtomic(p, b); }, false },
    };
    const std::string old = "FILE,Site\r\n";
    const std::string record = "SP,PN22,N 1001.000,E 2000.000,EL100.000,--FENCE\r\n";
    for (const Case& c : cases) {
        const CString dir = TempFolder();
        const CString path = PathJoin(dir, "Site.raw");
        const std::string os = OsPath(path);
        const std::string written = c.appends ? old + record : record;
        std::map<FileOp, int> made;
        {
            WriteBytes(os, old);
            FailingFileOp counting = FailingFileOp::Counting("Site.raw");
            ASSERT_TRUE(c.write(path, c.appends ? record : written));
            for (FileOp kind : { FileOp::Write, FileOp::Sync, FileOp::Truncate, FileOp::Close, FileOp::Rename })
                made[kind] = counting.Count(kind);
        }
        for (const auto& [kind, count] : made) {
            for (Mode mode : { Mode::Once, Mode::Sticky, Mode::Half }) {
                if (mode == Mode::Half && kind != FileOp::Write)
                    continue;
                for (int nth = 1; nth <= count; ++nth) {
                    SCOPED_TRACE(std::string(c.name) + ": " + FailingFileOp::KindName(kind) + " "
                        + std::to_string(nth) + " fails " + FailingFileOp::ModeName(mode));
                    WriteBytes(os, old);
                    bool done = false;
                    {
                        FailingFileOp fault(kind, nth, mode, EIO, "Site.raw");
                        done = c.write(path, c.appends ? record : written);
                        EXPECT_TRUE(fault.Fired());
                    }
                    std::string content;
                    ASSERT_TRUE(ReadWholeFile(path, content));
                    EXPECT_EQ(content, done ? written : old);
                    if (c.appends && kind == FileOp::Close) {
                        EXPECT_TRUE(done) << "the bytes were synced before the close";
                    }
                    for (const auto& entry : std::filesystem::directory_iterator(os.substr(0, os.rfind('/')))) {
                        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                            << "a temporary file stays";
                    }
                }
            }
        }
    }
}

TEST(FileIo, AtomicWriteIntoMissingFolderFails)
{
    EXPECT_FALSE(WriteFileAtomic("/nonexistent-kw/x.ini", "x"));
}

TEST(FileIo, PiecewiseWriteReplacesTheFileOnlyWhenCommitted)
{
    CString dir = TempFolder();
    CString path = PathJoin(dir, "job.xml");
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    ::chmod(std::string(OsPath(path)).c_str(), 0600);
    auto files = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(OsPath(dir))))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    };
    std::string content;
    {
        // Dropped before Commit (a save that stopped half-way): the old
        // file stands and the temporary file is gone.
        AtomicFileWriter file;
        ASSERT_TRUE(file.Open(path));
        EXPECT_TRUE(file.Append("<new"));
        EXPECT_EQ(files(), 2);
    }
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "old");
    EXPECT_EQ(files(), 1);

    AtomicFileWriter file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_TRUE(file.Append("<new"));
    EXPECT_TRUE(file.Append(""));
    EXPECT_TRUE(file.Append("/>"));
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "old");
    EXPECT_TRUE(file.Commit());
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "<new/>");
    EXPECT_EQ(files(), 1);
    struct stat st {};
    ASSERT_EQ(::stat(std::string(OsPath(path)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // the replaced file's permissions
    EXPECT_FALSE(file.Commit());        // once only
    EXPECT_FALSE(file.Append("x"));
}

TEST(FileIo, PrivateFileIsNeverOpenToOthersAndNothingStandsAtTheTargetBeforeCommit)
{
    CString dir = TempFolder();
    CString path = PathJoin(dir, "secret.ini");
    const std::string os = OsPath(path);
    auto modeOf = [](const std::string& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    };
    auto temporary = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(OsPath(dir))))
            if (entry.path().filename().string().rfind("secret.ini.tmp-", 0) == 0)
                return entry.path().string();
        return std::string();
    };
    AtomicFileWriter file;
    ASSERT_TRUE(file.Open(path, FileReaders::OwnerOnly));
    EXPECT_EQ(modeOf(os), -1);
    ASSERT_FALSE(temporary().empty());
    EXPECT_EQ(modeOf(temporary()), 0600);
    EXPECT_TRUE(file.Append("Password=pw"));
    EXPECT_EQ(modeOf(os), -1);
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(modeOf(os), 0600);

    // A file that was open to others is closed to them by a private save.
    ::chmod(os.c_str(), 0644);
    ASSERT_TRUE(WriteFileAtomic(path, "x", FileReaders::OwnerOnly));
    EXPECT_EQ(modeOf(os), 0600);
    ASSERT_TRUE(WriteFileAtomic(path, "y"));
    EXPECT_EQ(modeOf(os), 0600);
}

TEST(FileIo, SuccessfulSaveRemovesOnlyItsOwnStaleTemporaries)
{
    CString dir = TempFolder();
    const std::string folder = OsPath(dir);
    auto make = [&](const std::string& name, bool stale) {
        WriteBytes(folder + "/" + name, "left over");
        if (stale) {
            // Changed an hour before this test program started.
            const timespec times[2] = { { ::time(nullptr) - 3600, 0 }, { ::time(nullptr) - 3600, 0 } };
            ::utimensat(AT_FDCWD, (folder + "/" + name).c_str(), times, 0);
        }
    };
    struct Case {
        const char* name;
        bool stale;
        bool removed;
    };
    const Case cases[] = {
        { "job.xml.tmp-a1B2c3", true, true }, // an interrupted save of job.xml
        { "job.xml.tmp-ZZZZZZ", true, true },
        { "job.xml.tmp-q9q9q9", false, true }, // left by a save killed after this program started
        { "job.xml.tmp-a1B2c", true, false }, // not the writer's pattern
        { "job.xml.tmp-a1B2c3d", true, false },
        { "job.xml.tmp-a1-2c3", true, false },
        { "job.xml2.tmp-a1B2c3", true, false }, // another file's
        { "xjob.xml.tmp-a1B2c3", true, false },
        { "job.xml.bak", true, false },
    };
    for (const Case& c : cases)
        make(c.name, c.stale);
    ::mkdir((folder + "/job.xml.tmp-DIR123").c_str(), 0755);
    // A save of the same file under way (in this process or another) holds
    // its temporary file: it is left alone and still completes.
    AtomicFileWriter underWay;
    ASSERT_TRUE(underWay.Open(PathJoin(dir, "job.xml")));
    ASSERT_TRUE(underWay.Append("<later/>"));

    // A failed save removes nothing.
    SetFileFaultHook(FailEverything);
    EXPECT_FALSE(WriteFileAtomic(PathJoin(dir, "job.xml"), "<new/>"));
    SetFileFaultHook(nullptr);
    for (const Case& c : cases)
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + c.name)) << c.name;

    ASSERT_TRUE(WriteFileAtomic(PathJoin(dir, "job.xml"), "<new/>"));
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(folder + "/" + c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/job.xml.tmp-DIR123"));
    EXPECT_EQ(ReadBytes(folder + "/job.xml"), "<new/>");
    ASSERT_TRUE(underWay.Commit());
    EXPECT_EQ(ReadBytes(folder + "/job.xml"), "<later/>");
    std::filesystem::remove_all(folder);
}

// A first save (no file yet) killed half way, in a process forked from this
// one after it started: the next save of that name that succeeds removes
// what the killed one left.
TEST(FileIo, TemporaryOfAKilledFirstSaveGoesWithTheNextSave)
{
    CString dir = TempFolder();
    const std::string folder = OsPath(dir);
    const CString path = PathJoin(dir, "first.ini");
    auto temporaries = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            count += entry.path().filename().string().rfind("first.ini.tmp-", 0) == 0 ? 1 : 0;
        return count;
    };
    for (int kill = 0; kill < 3; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AtomicFileWriter file;
            if (file.Open(path) && file.Append("[FILES]\r\n"))
                ::raise(SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    EXPECT_EQ(temporaries(), 3);
    EXPECT_FALSE(std::filesystem::exists(folder + "/first.ini"));
    ASSERT_TRUE(WriteFileAtomic(path, "[FILES]\r\n"));
    EXPECT_EQ(temporaries(), 0);
    EXPECT_EQ(ReadBytes(folder + "/first.ini"), "[FILES]\r\n");
    std::filesystem::remove_all(folder);
}

// Every way the file layer writes, with the disk filling part way through
// the bytes: the call says so, the file holds exactly what it held before
// (no torn tail that the next append would run into, no half-written
// replacement), no temporary file stays beside it, and once there is room
// again the same write goes through whole.
TEST(FileIo, AWriteTheDiskCutsHalfWayLeavesTheFileAsItWas)
{
    struct Case {
        const char* name;
        bool existed; // a file stood at the target before
        std::function<bool(const CString& path, const std::string& bytes)> write;
        bool appends; // the write adds to the file rather than replacing it
    };
    const std::string old = "FILE,Site\r\nSP,PN1,N 1000.000,E 2000.000,EL100.000,--FENCE\r\n";
    const std::string record = "SP,PN2,N 1001.000,E 2000.000,EL100.000,--FENCE\r\n";
    const Case cases[] = {
        { "durable append", true, [](const CString& p, const std::string& b) { return AppendFileDurable(p, b); }, true },
        { "whole-file save", true, [](const CString& p, const std::string& b) { return WriteFileAtomic(p, b); }, false },
        { "first save", false, [](const CString& p, const std::string& b) { return WriteFileAtomic(p, b); }, false },
        { "save in pieces", true,
            [](const CString& p, const std::string& b) {
                AtomicFileWriter file;
                return file.Open(p) && file.Append(b.substr(0, 10)) && file.Append(b.substr(10)) && file.Commit();
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString dir = TempFolder();
        const std::string folder = OsPath(dir);
        const CString path = PathJoin(dir, "Site.raw");
        if (c.existed)
            WriteBytes(folder + "/Site.raw", old);
        const std::string content = c.appends ? record : old + record;
        bool written = true;
        int err = 0;
        {
            // Room for the old bytes and ten of the new.
            DiskFillsMidWrite full(static_cast<rlim_t>((c.appends ? old.size() : 0) + 10));
            written = c.write(path, content);
            err = errno;
        }
        EXPECT_FALSE(written) << "the cut write went unnoticed";
        EXPECT_EQ(err, EFBIG) << std::strerror(err);
        EXPECT_EQ(std::filesystem::exists(folder + "/Site.raw"), c.existed);
        if (c.existed) {
            EXPECT_EQ(ReadBytes(folder + "/Site.raw"), old);
        }
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, c.existed ? 1 : 0) << "a temporary file stayed";
        ASSERT_TRUE(c.write(path, content));
        EXPECT_EQ(ReadBytes(folder + "/Site.raw"), old + record);
        std::filesystem::remove_all(folder);
    }
}

// A save whose last step, the rename, fails (a folder stands at the
// target's name): the call says so and nothing of the save stays.
TEST(FileIo, ASaveWhoseRenameFailsSaysSoAndLeavesNothing)
{
    const CString dir = TempFolder();
    const std::string folder = OsPath(dir);
    std::filesystem::create_directories(folder + "/Site.ini/inside");
    EXPECT_FALSE(WriteFileAtomic(PathJoin(dir, "Site.ini"), "[FILES]\r\n"));
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        entries += entry.path().filename() == "Site.ini" ? 0 : 1;
    EXPECT_EQ(entries, 0) << "a temporary file stayed";
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/Site.ini/inside"));
    std::filesystem::remove_all(folder);
}

TEST(Collections, PtrListWalksAndRemoves)
{
    int a = 1, b = 2, c = 3;
    CPtrList list;
    list.AddTail(&b);
    list.AddHead(&a);
    POSITION pc = list.AddTail(&c);
    list.RemoveAt(list.Find(&b));
    std::vector<int> seen;
    for (POSITION p = list.GetHeadPosition(); p;)
        seen.push_back(*static_cast<int*>(list.GetNext(p)));
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetAt(pc), &c);
    EXPECT_EQ(list.FindIndex(1), pc);
}

TEST(Collections, MapWalkVisitsEveryEntryOnce)
{
    CMapStringToPtr map;
    int v[3];
    map.SetAt("b", &v[1]);
    map.SetAt("a", &v[0]);
    map.SetAt("B", &v[2]);
    int count = 0;
    CString key;
    void* value = nullptr;
    for (POSITION p = map.GetStartPosition(); p;) {
        map.GetNextAssoc(p, key, value);
        ++count;
    }
    EXPECT_EQ(count, 3);
    ASSERT_TRUE(map.Lookup("B", value));
    EXPECT_EQ(value, &v[2]);
    EXPECT_FALSE(map.Lookup("c", value));
}
