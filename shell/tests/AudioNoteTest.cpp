// Voice notes: naming a point's note file, finding it, playing it through
// the sound layer (ALSA's "null" device stands in for a sound card) and
// deleting it.
#include "platform/audio/AudioDevice.h"
#include "platform/audio/WavFile.h"
#include "platform/base/ResourceText.h"
#include "shell/AudioNote.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kw_audio_note_test {

// Each test gets its own temporary folder, and files made there by Touch or WriteWavFile decide
// what SetPoint finds. The folder and the resource table are set up before a test names a note,
// and TearDown undoes both.
class AudioNoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/kw_note_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // The closing slash matters: the tests append file names directly, as in folder +
        // "PNT12.wav".
        folder = std::string(pattern) + "/";
        AttachResourceTable();
    }
    void TearDown() override
    {
        // The device name is static, so one set by a test would otherwise carry over into the
        // next.
        AudioDevice::SetDeviceName("default");
        DetachResourceTable();
        std::filesystem::remove_all(folder);
    }
    void Touch(const char* name) { std::ofstream(folder + name) << "x"; }
    CKestrelwickApp app; // the note's name is the program's text "PNT%s"
    std::string folder;
};

TEST_F(AudioNoteTest, NoteIsNamedAfterThePointAndTestedOnce)
{
    CAudioNote note;
    note.SetFolder(folder.c_str());
    EXPECT_EQ(note.SetPoint("12"), 0);
    EXPECT_EQ(std::string(note.GetPath()), folder + "PNT12.wav");
    EXPECT_EQ(note.DeleteNote(), 0);
    // The same point again keeps what the first call found.
    Touch("PNT12.wav");
    // Still 0 although the file now exists, since the id has not changed. Going to 13 and back to
    // 12 makes SetPoint look at the disk again, which gives 1.
    EXPECT_EQ(note.SetPoint("12"), 0);
    EXPECT_EQ(note.SetPoint("13"), 0);
    EXPECT_EQ(note.SetPoint("12"), 1);
    EXPECT_EQ(note.DeleteNote(), 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "PNT12.wav"));
    EXPECT_EQ(note.HasNote(), 0);
}

TEST_F(AudioNoteTest, IdsThatCouldLeaveTheFolderNameNoNote)
{
    Touch("PNT1.wav");
    CAudioNote note;
    note.SetFolder(folder.c_str());
    ASSERT_EQ(note.SetPoint("1"), 1);
    // Empty, with a separator, dots alone, or with a control character: each gives 0 and leaves
    // the path of point 1 in place.
    for (const char* id : { "", "../1", "a/b", "..", "x\ty" }) {
        EXPECT_EQ(note.SetPoint(id), 0) << id;
        EXPECT_EQ(std::string(note.GetPath()), folder + "PNT1.wav") << id; // unchanged
    }
}

TEST_F(AudioNoteTest, OlderProjectsUpperCaseExtensionIsFoundButNotAnotherPointsNote)
{
    Touch("PNT7.WAV");
    Touch("PNTA.wav");
    CAudioNote note;
    note.SetFolder(folder.c_str());
    EXPECT_EQ(note.SetPoint("7"), 1);
    EXPECT_EQ(std::string(note.GetPath()), folder + "PNT7.WAV");
    // Only the extension may differ in case: point a would need PNTa, so PNTA.wav is not its note
    // and DeleteNote must leave it on disk.
    EXPECT_EQ(note.SetPoint("a"), 0);
    EXPECT_EQ(note.DeleteNote(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder + "PNTA.wav"));
}

TEST_F(AudioNoteTest, PlaysThroughTheSoundLayer)
{
    ASSERT_TRUE(WriteWavFile((folder + "PNT5.wav").c_str(), WavFormat(), std::vector<uint8_t>(2205, 128)));
    CAudioNote note;
    note.SetFolder(folder.c_str());
    std::string error;
    // No point has been set yet, so this fails before any device matters.
    EXPECT_FALSE(note.PlayNote(error));
    EXPECT_EQ(error, "The point has no voice note.");
    ASSERT_EQ(note.SetPoint("5"), 1);
    AudioDevice::SetDeviceName("null");
    EXPECT_TRUE(note.PlayNote(error)) << error;
    // Same note, no new SetPoint: the changed device name alone makes the next play fail.
    AudioDevice::SetDeviceName("kw_no_such_device");
    EXPECT_FALSE(note.PlayNote(error));
    EXPECT_EQ(error, "No sound device is available.");
}

} // namespace kw_audio_note_test
using namespace kw_audio_note_test;
