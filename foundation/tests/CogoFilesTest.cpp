/*
 * Checks how the COGO file functions choose a data path, open, translate and delete files, and
 * write report titles, using real files on a POSIX system. Most tests make a new temporary folder,
 * work through cogo_open_file or cogo_fopen, and compare two views: ReadText gives the bytes on
 * disk, while ReadRest gives what a stream hands out after translation. The outcome of an open, a
 * test or a deletion stays in shared state, so cogo_file_error is read straight after the call it
 * belongs to. The data folder is also fixed once per process, which is why its fallback is tested
 * in a child process.
 */
#include "foundation/cogo_files.h"
#include "foundation/cogo_fopen.h"

#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kw_cogo_files_test {

CString TempFolder()
{
    // mkdtemp writes the generated name over the X characters, so the pattern must be a writable
    // array and not a string literal.
    char pattern[] = "/tmp/kwfiles-XXXXXX";
    return CString(::mkdtemp(pattern));
}

std::string ReadText(const CString& path)
{
    std::string content;
    ReadWholeFile(path, content);
    return content;
}

// Returns void because ASSERT_TRUE needs a plain return. A failed write ends this helper and marks
// the test as failed, but the calling test goes on.
void WriteText(const CString& path, const std::string& content)
{
    ASSERT_TRUE(WriteFileAtomic(path, content));
}

std::string DataPath(const char* name)
{
    // The returned string is allocated and has to be freed by the caller, so it is copied first. A
    // null result becomes "(null)", which fails a comparison readably and cannot be mistaken for
    // an empty path.
    char* path = cogo_data_path(name);
    std::string result = path != nullptr ? path : "(null)";
    std::free(path);
    return result;
}

// Everything a stream still gives, read byte by byte.
std::string ReadRest(std::FILE* file)
{
    std::string out;
    // The character is kept in an int so that EOF stays distinct from the byte 0xFF.
    for (int c; (c = std::fgetc(file)) != EOF;)
        out += static_cast<char>(c);
    return out;
}

} // namespace kw_cogo_files_test
using namespace kw_cogo_files_test;

TEST(CogoDataPath, IsTheBareFileNameInAWritableCurrentFolder)
{
    // In a folder without write access the path would lead to the home folder, and the bare names
    // expected below would not apply.
    if (::access(".", W_OK) != 0)
        GTEST_SKIP() << "the current folder of the test is not writable";
    EXPECT_EQ(DataPath("BRAMCOT.INI"), "BRAMCOT.INI");
    // Folders are cut off at either kind of slash, so paths stored in Windows form also work here.
    // An empty or null name gives an empty string, not a null pointer.
    EXPECT_EQ(DataPath("/home/ann/jobs/job1.fcf"), "job1.fcf");
    EXPECT_EQ(DataPath("C:\\Program Files\\Kestrelwick\\BRAMCOT.INI"), "BRAMCOT.INI");
    EXPECT_EQ(DataPath("noext"), "noext");
    EXPECT_EQ(DataPath(""), "");
    EXPECT_EQ(DataPath(nullptr), "");
}

TEST(CogoDataPath, FallsBackToTheHomeFolderWhereTheCurrentOneIsNotWritable)
{
    CString locked = TempFolder();
    CString home = TempFolder();
    ASSERT_EQ(::chmod(OsPath(locked).c_str(), 0555), 0);
    // A fresh process, as the data folder is fixed at its first use.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the test program again for the child, which therefore makes its
    // own folders. Its exit code tells the failures apart: 3 for not leaving root, 2 for not
    // entering the locked folder, 1 for a wrong path. The group is changed before the user,
    // because afterwards the right to do so is gone.
    EXPECT_EXIT(
        {
            // Every folder is writable to root: the check runs as nobody.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                std::_Exit(3);
            ::setenv("HOME", home.c_str(), 1);
            if (::chdir(OsPath(locked).c_str()) != 0)
                std::_Exit(2);
            std::_Exit(DataPath("C:\\x\\BRAMCOT.INI") == std::string(PathJoin(home, "BRAMCOT.INI")) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ::chmod(OsPath(locked).c_str(), 0755);
}

TEST(CogoOpenFile, ReportsWhyAFileCouldNotBeOpened)
{
    CString dir = TempFolder();
    struct Case {
        const char* what;
        CString path;
        int flags;
        int error;
    } cases[] = {
        { "no name", "", cogo_file_read, cogo_file_no_name },
        { "missing, must exist", PathJoin(dir, "none.txt"), cogo_file_must_exist | cogo_file_read,
            cogo_file_missing },
        { "folder, must exist", dir, cogo_file_must_exist | cogo_file_read, cogo_file_missing },
        { "folder, may be made", dir, cogo_file_read, cogo_file_cannot_open },
        { "missing folder", PathJoin(dir, "no/x.txt"), cogo_file_write, cogo_file_cannot_open },
    };
    // The same folder gives two different errors: with must_exist it counts as missing because it
    // is not a file, and without that flag the open is attempted and fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a non-null value, so the null check below proves that a failed open clears the
        // caller's pointer.
        std::FILE* file = reinterpret_cast<std::FILE*>(1); // cleared on failure
        EXPECT_EQ(cogo_open_file(c.path, c.flags, &file), 0);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(cogo_file_error(), c.error);
    }
    EXPECT_EQ(cogo_open_file(nullptr, 0, nullptr), 0);
    EXPECT_EQ(cogo_file_error(), cogo_file_no_name);
    // A failed open with must_exist must not leave a new file behind.
    EXPECT_FALSE(FileExists(PathJoin(dir, "none.txt")));
}

TEST(CogoOpenFile, WithoutAStreamItTestsOrCreates)
{
    CString dir = TempFolder();
    CString path = PathJoin(dir, "made.txt");
    // The existence test shares its error state with opening, and it must not create the file it
    // asks about.
    EXPECT_EQ(cogo_file_exists(path), 0);
    EXPECT_EQ(cogo_file_error(), cogo_file_missing);
    EXPECT_FALSE(FileExists(path));

    // With no flags and no stream to fill, the call makes an empty file and leaves nothing open
    // for the caller to close.
    EXPECT_EQ(cogo_open_file(path, 0, nullptr), 1);
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadText(path), "");
    EXPECT_EQ(cogo_file_exists(path), 1);
    // Success overwrites the earlier "missing" error, so an old failure does not linger.
    EXPECT_EQ(cogo_file_error(), cogo_file_ok);

    // Create anew empties an existing file even when nothing is opened.
    WriteText(path, "old");
    EXPECT_EQ(cogo_open_file(path, cogo_file_create_anew, nullptr), 1);
    EXPECT_EQ(ReadText(path), "");
}

TEST(CogoOpenFile, FlagsChooseTheMode)
{
    CString dir = TempFolder();
    CString path = PathJoin(dir, "mode.txt");
    std::FILE* file = nullptr;

    // Write + create anew: "wc", emptied, text mode writes CR LF.
    WriteText(path, "previous content");
    ASSERT_EQ(cogo_open_file(path, cogo_file_write | cogo_file_create_anew, &file), 1);
    std::fputs("a\nb\n", file);
    std::fclose(file);
    EXPECT_EQ(ReadText(path), "a\r\nb\r\n");

    // Read: "rc", CR LF comes back as a line feed.
    ASSERT_EQ(cogo_open_file(path, cogo_file_read | cogo_file_must_exist, &file), 1);
    EXPECT_EQ(ReadRest(file), "a\nb\n");
    std::fclose(file);

    // Write without create anew: "r+c", overwrites in place, keeps the rest.
    ASSERT_EQ(cogo_open_file(path, cogo_file_write, &file), 1);
    std::fputs("Z", file);
    std::fclose(file);
    // Only the first byte changes from 'a' to 'Z'; the five bytes after it stay, which shows that
    // the file was not emptied.
    EXPECT_EQ(ReadText(path), "Z\r\nb\r\n");

    // Append: "ac"; with read too, "ac+" can read back what is there.
    ASSERT_EQ(cogo_open_file(path, cogo_file_append, &file), 1);
    std::fputs("c\n", file);
    std::fclose(file);
    ASSERT_EQ(cogo_open_file(path, cogo_file_append | cogo_file_read, &file), 1);
    std::fputs("d\n", file);
    // A stream has to be repositioned between writing and reading. It also moves back to the
    // start, so the lines from earlier opens are read along with the new "d".
    std::rewind(file);
    EXPECT_EQ(ReadRest(file), "Z\nb\nc\nd\n");
    std::fclose(file);
    EXPECT_EQ(ReadText(path), "Z\r\nb\r\nc\r\nd\r\n");

    // Read and write: "rc+", both on one stream.
    ASSERT_EQ(cogo_open_file(path, cogo_file_read | cogo_file_write, &file), 1);
    EXPECT_EQ(std::fgetc(file), 'Z');
    std::fclose(file);

    // Binary: bytes pass unchanged both ways.
    ASSERT_EQ(cogo_open_file(path, cogo_file_write | cogo_file_create_anew | cogo_file_binary, &file), 1);
    std::fputs("a\nb\r\n", file);
    std::fclose(file);
    // The line feed after 'a' gains no carriage return and the written CR LF stays as it is, so
    // the file holds exactly the bytes passed in.
    EXPECT_EQ(ReadText(path), "a\nb\r\n");
    ASSERT_EQ(cogo_open_file(path, cogo_file_read | cogo_file_binary, &file), 1);
    EXPECT_EQ(ReadRest(file), "a\nb\r\n");
    std::fclose(file);

    // Neither read nor write: "rc+" of a file made on the spot.
    CString fresh = PathJoin(dir, "fresh.bin");
    ASSERT_EQ(cogo_open_file(fresh, cogo_file_binary, &file), 1);
    std::fputs("q", file);
    std::rewind(file);
    EXPECT_EQ(std::fgetc(file), 'q');
    std::fclose(file);
}

TEST(CogoOpenFile, CommitModeWritesThroughToTheDisk)
{
    CString path = PathJoin(TempFolder(), "commit.bin");
    std::FILE* file = nullptr;
    ASSERT_EQ(cogo_open_file(path, cogo_file_write | cogo_file_binary, &file), 1);
    // The commit mode shows as O_DSYNC on the descriptor, which makes each write wait until its
    // data has reached the device. Reading the flags back is a way to see this without a power
    // failure.
    int flags = ::fcntl(::fileno(file), F_GETFL);
    EXPECT_NE(flags & O_DSYNC, 0);
    std::fclose(file);
}

TEST(CogoFopen, TextModeTranslatesLineEndsAcrossBufferBoundaries)
{
    CString dir = TempFolder();
    CString path = PathJoin(dir, "text.txt");
    // A CR LF pair split by the stream's 4096-byte reads, a lone carriage
    // return, a CR CR LF run and a file that ends in a carriage return.
    std::string disk = std::string(4095, 'a') + "\r\n" + "x\ry\r\r\nz\r";
    // The 4095 letters put the carriage return at byte 4096, the last of the first read, and its
    // line feed at the start of the next. The reader has to hold the carriage return back until it
    // sees what follows.
    WriteText(path, disk);
    std::FILE* file = cogo_fopen(path, "r");
    ASSERT_NE(file, nullptr);
    // A carriage return is dropped only directly before a line feed: "\r\r\n" becomes "\r\n", and
    // the lone ones, including the last byte, survive.
    EXPECT_EQ(ReadRest(file), std::string(4095, 'a') + "\n" + "x\ry\r\nz\r");
    std::fclose(file);

    // A writer that spells out CR LF does not get a second carriage return,
    // also when the pair is split between two writes.
    file = cogo_fopen(path, "wt");
    ASSERT_NE(file, nullptr);
    std::fputs("one\r\ntwo\n", file);
    std::fflush(file);
    std::fputs("three\r", file);
    // The flush sends the carriage return out in a write of its own. Otherwise both halves would
    // meet in the stream's buffer and the writer would not need to remember how the previous write
    // ended.
    std::fflush(file);
    std::fputs("\nfour", file);
    std::fclose(file);
    EXPECT_EQ(ReadText(path), "one\r\ntwo\r\nthree\r\nfour");
}

TEST(CogoFopen, TextModeStopsAtCtrlZUntilRepositioned)
{
    CString path = PathJoin(TempFolder(), "dos.txt");
    // The text is joined from two literals because the 'a' and 'f' of "after" are hex digits and
    // would be taken as part of the \x1a escape.
    WriteText(path, std::string("line\r\n\x1a") + "after");
    std::FILE* file = cogo_fopen(path, "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadRest(file), "line\n");
    std::rewind(file);
    // Going back to the start has to clear the remembered end of text, or this second read would
    // give nothing.
    EXPECT_EQ(ReadRest(file), "line\n");
    std::fclose(file);
}

TEST(CogoFopen, RefusesFoldersAndBadModes)
{
    CString dir = TempFolder();
    // On POSIX systems a folder can be opened for reading and fails only at the first read, so it
    // has to be refused explicitly.
    EXPECT_EQ(cogo_fopen(dir, "r"), nullptr);
    EXPECT_EQ(cogo_fopen(dir, "rb"), nullptr);
    EXPECT_EQ(cogo_fopen(PathJoin(dir, "x"), "q"), nullptr);
    EXPECT_EQ(cogo_fopen(PathJoin(dir, "x"), nullptr), nullptr);
    EXPECT_EQ(cogo_fopen("", "w"), nullptr);
    EXPECT_EQ(cogo_fopen(nullptr, "w"), nullptr);
    // A mode has to be rejected before the file is touched, so no empty file appears.
    EXPECT_FALSE(FileExists(PathJoin(dir, "x")));
}

TEST(CogoDeleteFile, RemovesAnExistingFileOnly)
{
    CString dir = TempFolder();
    CString path = PathJoin(dir, "gone.txt");
    WriteText(path, "x");
    EXPECT_EQ(cogo_delete_file(path), 1);
    EXPECT_FALSE(FileExists(path));
    // Deleting again fails with "missing", so a caller can tell an absent file from one just
    // removed. A folder is refused as well and stays in place.
    EXPECT_EQ(cogo_delete_file(path), 0);
    EXPECT_EQ(cogo_file_error(), cogo_file_missing);
    EXPECT_EQ(cogo_delete_file(dir), 0);
    EXPECT_TRUE(FolderExists(dir));
}

TEST(CogoReportTitle, FramesTheTextAndWritesWhatFollowsALineFeed)
{
    // The text up to the first line feed goes between two rules of 31 dashes, indented by one
    // space, and the rest follows below the frame. Empty text still gets a frame, around a line
    // holding just the space.
    const std::string rule(31, '-');
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        { "Traverse Report", "\n" + rule + "\n Traverse Report\n" + rule + "\n" },
        { "Area\nJob 12", "\n" + rule + "\n Area\n" + rule + "\nJob 12\n" },
        { "", "\n" + rule + "\n \n" + rule + "\n" },
    };
    CString path = PathJoin(TempFolder(), "report.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::FILE* file = nullptr;
        // Binary mode keeps line feeds as they are, so the expected texts can be written with "\n"
        // alone.
        ASSERT_EQ(cogo_open_file(path, cogo_file_write | cogo_file_create_anew | cogo_file_binary, &file), 1);
        cogo_report_title(c.text, file);
        // A null text writes nothing: the file must hold just the one title written before it.
        cogo_report_title(nullptr, file);
        std::fclose(file);
        EXPECT_EQ(ReadText(path), c.expected);
    }
    // With no stream to write to, the call has to return without doing anything.
    cogo_report_title("no file", nullptr);

    // A report opened as text gets CR LF line ends.
    std::FILE* file = nullptr;
    ASSERT_EQ(cogo_open_file(path, cogo_file_write | cogo_file_create_anew, &file), 1);
    cogo_report_title("T", file);
    std::fclose(file);
    EXPECT_EQ(ReadText(path), "\r\n" + rule + "\r\n T\r\n" + rule + "\r\n");
}
