// The stack calculator driven through its keypad as a user clicks it: the
// key sequences and their results or messages, the start values a box hands
// in, and the stack file kept between openings (sound, missing, damaged).
#include "cogotools/tests/CogoToolsFixture.h"

#include "cogotools/CCalculatorDlg.h"
#include "cogotools/CTriangleDlg.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "platform/base/tests/FileFaults.h"
#include "platform/base/tests/TestOutputPath.h"
#include "shell/KestrelwickDoc.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace kw_calculator_test {

using Key = CCalculatorDlg::Key;

// Ties a word of the test sequences to the keypad key it clicks.
struct NamedKey {
    const char* name;
    Key key;
};
// Run compares whole tokens, so "+/-" is never taken for "+" and the order here does not matter.
// Second functions have no entry of their own: they are written as SHIFT and the name of the key,
// such as "SHIFT SQRT". Digits and the decimal point are missing because Run types them character
// by character.
constexpr NamedKey kNamedKeys[] = {
    { "ENTER", CCalculatorDlg::KeyEnter }, { "+", CCalculatorDlg::KeyAdd },
    { "-", CCalculatorDlg::KeySubtract }, { "*", CCalculatorDlg::KeyMultiply },
    { "/", CCalculatorDlg::KeyDivide }, { "METER", CCalculatorDlg::KeyMeter },
    { "FEET", CCalculatorDlg::KeyFeet }, { "FTUS", CCalculatorDlg::KeyFeetUs },
    { "DEG", CCalculatorDlg::KeyDeg }, { "RAD", CCalculatorDlg::KeyRad }, { "GRAD", CCalculatorDlg::KeyGrad },
    { "SIN", CCalculatorDlg::KeySin }, { "COS", CCalculatorDlg::KeyCos }, { "TAN", CCalculatorDlg::KeyTan },
    { "1/X", CCalculatorDlg::KeyInverse }, { "SQRT", CCalculatorDlg::KeyRoot },
    { "X2", CCalculatorDlg::KeySquare }, { "LOG", CCalculatorDlg::KeyLog }, { "LN", CCalculatorDlg::KeyLn },
    { "+/-", CCalculatorDlg::KeyChangeSign }, { "DMS>", CCalculatorDlg::KeyFromDms },
    { "DMS+", CCalculatorDlg::KeyDmsAdd }, { "P>R", CCalculatorDlg::KeyPolarToRect },
    { "DROP", CCalculatorDlg::KeyDrop }, { "SWAP", CCalculatorDlg::KeySwap },
    { "EDIT", CCalculatorDlg::KeyEdit }, { "CLEAR", CCalculatorDlg::KeyClear },
    { "EEX", CCalculatorDlg::KeyEex }, { "BACK", CCalculatorDlg::KeyBack },
};

// The tests open the calculator in two ways. Open keeps a modeless one in dlg, which Click, Shift,
// Run and the level readers work on and which starts with an empty stack. RunFromBox goes through
// the application as an edit box does, leaves dlg null, and finds the stack that the previous
// opening in the same test left.
class CalculatorTest : public CogoToolsFixture {
protected:
    void SetUp() override
    {
        CogoToolsFixture::SetUp();
        // Both folders lie in the fixture's own folder, so the stack file never touches a real
        // installation.
        appFolder = folder + "/app";
        dataFolder = folder + "/data";
        ::mkdir(appFolder.c_str(), 0755);
        ::mkdir(dataFolder.c_str(), 0755);
        app->SetAppDirectory(CString(appFolder.c_str()));
    }
    void TearDown() override
    {
        // The dialog is closed and its pending messages are handled before the object is
        // destroyed, and all of that before the base fixture takes down the application. dlg is
        // null in tests that used RunFromBox or closed it themselves.
        if (dlg != nullptr)
            dlg->CloseModeless();
        UiPumpUntilIdle();
        dlg.reset();
        CogoToolsFixture::TearDown();
    }

    void Open()
    {
        dlg = std::make_unique<CCalculatorDlg>();
        dlg->ShowModeless(1);
        UiPumpUntilIdle();
    }
    void Click(Key key)
    {
        // Asking the dialog for the key's place keeps the click right in any layout or screen
        // size.
        const CRect r = dlg->KeyRect(key);
        UiClick(dlg->GetSafeHwnd(), r.left + r.Width() / 2, r.top + r.Height() / 2);
        UiPumpUntilIdle();
    }
    void Shift()
    {
        UiClickCenter(dlg->GetShiftButton().GetSafeHwnd());
        UiPumpUntilIdle();
    }
    // Blank-separated keys; a token of digits, "." and "E" is typed key by
    // key, "SHIFT" presses the shift button.
    void Run(const char* sequence)
    {
        std::istringstream in(sequence);
        std::string token;
        // Key names are tried first; a token that is no name must consist of digits and points.
        // "12.5 SHIFT DMS>" thus becomes four number keys, the shift button and one function key.
        while (in >> token) {
            if (token == "SHIFT") {
                Shift();
                continue;
            }
            bool named = false;
            for (const NamedKey& k : kNamedKeys) {
                if (token == k.name) {
                    Click(k.key);
                    named = true;
                    break;
                }
            }
            if (named)
                continue;
            for (char c : token) {
                // An unknown token stops this sequence with a failure that shows it; the ASSERT
                // leaves Run, not the calling test.
                ASSERT_TRUE((c >= '0' && c <= '9') || c == '.') << token;
                // Relies on Key0 to Key9 being consecutive: '7' gives Key0 + 7.
                Click(c == '.' ? CCalculatorDlg::KeyDot : static_cast<Key>(CCalculatorDlg::Key0 + (c - '0')));
            }
        }
    }
    std::string X() { return std::string(dlg->LevelText(1)); }
    std::string Level(int n) { return std::string(dlg->LevelText(n)); }
    // The list shows its 20 levels upside down: level 1, the X level, is in row 19 at the bottom
    // and level 20 in row 0.
    std::string Row(int level) { return std::string(dlg->GetStackList().GetItemText(20 - level, 0)); }

    // Runs the calculator as a box does; `during` acts inside the dialog,
    // which is then closed with its OK button.
    std::string RunFromBox(const char* start, const std::function<void(CCalculatorDlg*)>& during = {})
    {
        // Queued first because RunCalculator does not return until the dialog is closed; the
        // action runs inside it and ends it. If no calculator is active, the ASSERT ends the
        // action before the OK click.
        UiQueueIdleAction([this, during] {
            auto* open = ActiveDialog<CCalculatorDlg>();
            ASSERT_NE(open, nullptr);
            if (during)
                during(open);
            UiClickCenter(open->GetOkButton().GetSafeHwnd());
        });
        // The text handed back to the box, which is empty when the calculator was cancelled.
        return std::string(app->RunCalculator(CString(start)));
    }
    static std::string Text(CWnd& window)
    {
        CString text;
        window.GetWindowText(text);
        return std::string(text);
    }
    std::string StackFile() const { return appFolder + "/CalcStack.bin"; }
    // A file that is missing reads as an empty string, which later tests use to check that none
    // was made.
    std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void WriteBytes(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // Null whenever no modeless calculator is open.
    std::unique_ptr<CCalculatorDlg> dlg;
    std::string appFolder;
    // The second place for the stack file, for when the application folder cannot be written.
    std::string dataFolder;
};

struct Sequence {
    const char* keys;
    const char* x;       // X afterwards ("" an empty level)
    const char* message; // the one message shown, or null
};

// The first ENTER pushes the typed number and further ones duplicate X: "5 ENTER ENTER ENTER + +"
// adds three fives to 15, while with one ENTER fewer the second + finds a single level and reports
// too few arguments. An operation that fails shows one message and leaves its operands, so "10
// METER DEG" still holds 10_m. After EEX the sign key acts on the exponent, so 1.5 EEX 3 +/- is
// 0.0015.
TEST_F(CalculatorTest, KeySequencesGiveTheirResultOrMessage)
{
    // Worked values: 10 m is 10 / 0.3048 = 32.80839895 international feet but 10 * 3937 / 1200 =
    // 32.80833333 US survey feet. In packed form 12.3 means 12 degrees 30 minutes, or 12.5
    // degrees, and 10.5959 plus 0.0001 carries one second over to 11. Shifted, X2 raises Y to the
    // power X (2 to the 10th is 1024), SQRT takes the X-th root of Y, and LOG gives 10 to the X.
    // Multiplying 0 by -1 makes a negative zero that must show as 0, while -1E-09 keeps its sign.
    const Sequence cases[] = {
        { "2 ENTER 3 +", "5", nullptr },
        { "7 ENTER 2 -", "5", nullptr },
        { "6 ENTER 7 *", "42", nullptr },
        { "1 ENTER 4 /", "0.25", nullptr },
        { "10 METER FEET", "32.80839895_ft", nullptr },
        { "10 METER FTUS", "32.80833333_ftUS", nullptr },
        { "100 GRAD DEG", "90_\xB0", nullptr },
        { "180 DEG RAD", "3.141592654_r", nullptr },
        { "10 METER DEG", "10_m", "Inconsistent Units." },
        { "90 SIN", "1", nullptr },
        { "180 SIN", "0", nullptr },
        { "90 COS", "0", nullptr },
        { "100 GRAD SIN", "1", nullptr },
        { "90 TAN", "90", "Infinite Result." },
        { "0 1/X", "0", "Infinite Result." },
        { "0 LOG", "0", "Infinite Result." },
        { "4 +/- SQRT", "-4", "Complex Result." },
        { "9 SQRT", "3", nullptr },
        { "12 X2", "144", nullptr },
        { "12.3 DMS>", "12.5_\xB0", nullptr },
        { "12.5 SHIFT DMS>", "12.3", nullptr },
        { "10.5959 ENTER 0.0001 DMS+", "11", nullptr },
        { "11 ENTER 0.0001 SHIFT DMS+", "10.5959", nullptr },
        { "10 METER DMS>", "10_m", "Inconsistent Units." },
        { "2 SHIFT X2", "2", "Too few arguments." },
        { "2 ENTER 10 SHIFT X2", "1024", nullptr },
        { "27 ENTER 3 SHIFT SQRT", "3", nullptr },
        { "2 SHIFT LOG", "100", nullptr },
        { "1 SHIFT SIN", "90_\xB0", nullptr },
        { "2 SHIFT SIN", "2", "Complex Result." },
        { "+", "", "Too few arguments." },
        { "5 ENTER", "5", nullptr },
        { "5 ENTER ENTER ENTER + +", "15", nullptr },
        { "5 ENTER ENTER + +", "10", "Too few arguments." },
        { "1.5 EEX 3", "", nullptr }, // still typing: nothing on the stack
        { "1.5 EEX 3 ENTER", "1500", nullptr },
        { "1.5 EEX 3 +/- ENTER", "0.0015", nullptr },
        { "3 +/- ENTER", "-3", nullptr },
        { "0 ENTER 1 +/- *", "0", nullptr }, // a zero shows no sign
        { "1 EEX 9 +/- ENTER 1 +/- *", "-1E-09", nullptr },
        { "125 BACK ENTER", "12", nullptr },
        { "5 ENTER 7 DROP", "5", nullptr },
        { "5 ENTER 7 ENTER DROP", "5", nullptr },
        { "5 ENTER 7 ENTER SWAP", "5", nullptr },
        { "5 ENTER CLEAR", "", nullptr },
        { "25 ENTER EDIT 6 ENTER", "256", nullptr },
        { "25 EDIT 6 ENTER", "256", nullptr }, // EDIT waits while a number is typed
    };
    // A new calculator for each row, so no sequence sees the stack of the one before; the row with
    // a lone + depends on that.
    for (const Sequence& c : cases) {
        SCOPED_TRACE(c.keys);
        Open();
        // Cleared after opening, so that the count covers the messages of the keys alone.
        boxes.clear();
        boxCaptions.clear();
        Run(c.keys);
        EXPECT_EQ(X(), c.x);
        if (c.message == nullptr) {
            // The streamed text is evaluated only on failure, when the list has an entry to show.
            EXPECT_TRUE(boxes.empty()) << boxes.front();
        } else {
            // Has to stop here on a mismatch, as the lines below index the first entry. TearDown
            // then closes the dialog left open.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.message);
            EXPECT_EQ(boxCaptions[0], "Calculator Error");
        }
        dlg->CloseModeless();
        UiPumpUntilIdle();
        dlg.reset();
    }
}

TEST_F(CalculatorTest, BottomRowShowsTheLevelFilledToTheRight)
{
    Open();
    Run("2 ENTER 3 +");
    const std::string row = Row(1);
    // Two characters for the label and 20 for the value, filled on the left with non-breaking
    // spaces (0xA0).
    EXPECT_EQ(row.size(), 22u);
    EXPECT_EQ(row.substr(0, 2), "1:");
    EXPECT_EQ(row.back(), '5');
    // The first character after the label that is not filler is the last of the row, so the 5
    // stands at the right edge.
    EXPECT_EQ(row.find_first_not_of('\xA0', 2), 21u);
    EXPECT_EQ(Row(2), std::string("2:") + std::string(20, '\xA0'));
}

TEST_F(CalculatorTest, PolarAndRectangularRoundTrip)
{
    Open();
    // Y the north, X the east part: north 3, east 4.
    Run("3 ENTER 4 SHIFT P>R");
    // Shifted, the key turns north and east into a distance in level 2, here the root of 9 + 16,
    // and an azimuth in X, the arc tangent of east over north.
    EXPECT_EQ(Level(2), "5");
    EXPECT_EQ(X(), "53.13010235_\xB0");
    // One key uses up the shift, so the same key next converts the other way.
    EXPECT_EQ(dlg->IsShifted(), 0);
    Run("P>R");
    // Compared as numbers and not as text, since the trip through sine and cosine can change the
    // last digits.
    EXPECT_NEAR(dlg->Value(2), 3.0, 1e-12);
    EXPECT_NEAR(dlg->Value(1), 4.0, 1e-12);
    EXPECT_EQ(dlg->Unit(1), CCalculatorDlg::UnitPlain);
    // North 4, east 3 is a different azimuth: the parts are not exchanged.
    Run("CLEAR 4 ENTER 3 SHIFT P>R");
    EXPECT_EQ(X(), "36.86989765_\xB0");
    // A plain angle counts as degrees.
    Run("CLEAR 2 ENTER 90 P>R");
    // Distance 2 at azimuth 90 points due east, so the north part is zero and the east part is 2.
    EXPECT_NEAR(dlg->Value(2), 0.0, 1e-12);
    EXPECT_NEAR(dlg->Value(1), 2.0, 1e-12);
}

TEST_F(CalculatorTest, SwapWithASelectedRowRollsThatLevelDown)
{
    Open();
    Run("1 ENTER 2 ENTER 3 ENTER 4 ENTER 5 ENTER");
    // Levels 1 to 5 hold 5, 4, 3, 2, 1.
    ASSERT_EQ(Level(4), "2");
    CListCtrl& list = dlg->GetStackList();
    // Level 4 sits in row 16. With a row selected, SWAP moves that level to X instead of
    // exchanging the two lowest.
    list.SetItemState(20 - 4, LVIS_SELECTED, LVIS_SELECTED);
    Run("SWAP");
    EXPECT_EQ(X(), "2");
    EXPECT_EQ(Level(2), "5");
    // The levels that were below the selected one each move up by one; level 5, above it, keeps
    // its value, and no level is added.
    EXPECT_EQ(Level(3), "4");
    EXPECT_EQ(Level(4), "3");
    EXPECT_EQ(Level(5), "1");
    EXPECT_EQ(Level(6), "");
}

TEST_F(CalculatorTest, ShiftedOkButtonReadsCancelAndReturnsNothing)
{
    // 12.5 is on the stack when the dialog opens, so OK would have returned it. With shift on, the
    // same button that RunFromBox clicks at the end acts as Cancel, and the result is empty.
    const std::string result = RunFromBox("12.5", [this](CCalculatorDlg* open) {
        EXPECT_EQ(Text(open->GetOkButton()), "OK");
        UiClickCenter(open->GetShiftButton().GetSafeHwnd());
        UiPumpUntilIdle();
        EXPECT_EQ(Text(open->GetOkButton()), "Cancel");
    });
    EXPECT_EQ(result, "");
}

TEST_F(CalculatorTest, StartValuesFromABox)
{
    units->SetDistanceUnits(2, 0); // international feet
    // Feet and inches become decimal feet, 5 + 6 / 12 = 5.5. A bearing loses its quadrant letters
    // and is packed as degrees, point, minutes and seconds. Its literal is split after \xB0
    // because a hex escape takes in all the hex digits that follow, here the 30 as well.
    struct Start {
        const char* text;
        const char* x;
    } starts[] = {
        { "5'6\"", "5.5" },
        { "N 12\xB0" "30'15\" E", "12.3015" },
        { "+5", "5" },
        { "-2.25", "-2.25" },
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(RunFromBox(s.text), s.x);
    }
    // Not a number: the stack stays, X is what the last opening left.
    EXPECT_EQ(RunFromBox("abc"), "-2.25");
}

TEST_F(CalculatorTest, OkPushesATypedNumberAndReturnsItWithItsUnit)
{
    const std::string result = RunFromBox("", [this](CCalculatorDlg* open) {
        // The keys are clicked on the dialog passed in; Click works on dlg, which is null here.
        const CRect r = open->KeyRect(CCalculatorDlg::Key7);
        UiClick(open->GetSafeHwnd(), r.CenterPoint().x, r.CenterPoint().y);
        const CRect m = open->KeyRect(CCalculatorDlg::KeyMeter);
        UiClick(open->GetSafeHwnd(), m.CenterPoint().x, m.CenterPoint().y);
        // The metre key pushed the 7 with its unit, but this 2 is still being typed when OK is
        // clicked. OK has to push it before it returns X.
        const CRect two = open->KeyRect(CCalculatorDlg::Key2);
        UiClick(open->GetSafeHwnd(), two.CenterPoint().x, two.CenterPoint().y);
        UiPumpUntilIdle();
    });
    EXPECT_EQ(result, "2");
    // The typed 2 is in the saved stack as X, the 7 metres as Y.
    const std::string bytes = ReadBytes(StackFile());
    // 20 levels of 12 bytes, each an 8-byte value followed by a 4-byte unit without padding, with
    // X first.
    ASSERT_EQ(bytes.size(), 240u);
    double x = 0.0;
    double y = 0.0;
    int32_t ux = 0;
    int32_t uy = 0;
    // Copied and not read through a pointer, since the second value starts at byte 12, which is
    // not aligned for a double.
    std::memcpy(&x, bytes.data(), 8);
    std::memcpy(&ux, bytes.data() + 8, 4);
    std::memcpy(&y, bytes.data() + 12, 8);
    std::memcpy(&uy, bytes.data() + 20, 4);
    EXPECT_EQ(x, 2.0);
    // In the file, unit 1 is a plain number, 2 is metres and 0 marks an empty level.
    EXPECT_EQ(ux, 1);
    EXPECT_EQ(y, 7.0);
    EXPECT_EQ(uy, 2);
    // The 18 unused levels, 18 * 12 = 216 bytes, are all zero.
    EXPECT_EQ(ReadBytes(StackFile()).substr(24, 216), std::string(216, '\0'));
}

TEST_F(CalculatorTest, StackFileRoundTripAndMissingFile)
{
    // The first opening has to meet a folder without a stack file.
    ASSERT_FALSE(std::ifstream(StackFile()).good());
    // Missing: an empty stack, no message.
    EXPECT_EQ(RunFromBox(""), "");
    EXPECT_TRUE(boxes.empty());
    // Even an empty stack is saved at full length.
    EXPECT_EQ(ReadBytes(StackFile()).size(), 240u);
    EXPECT_EQ(RunFromBox("10 "), "10");
    // A new calculator (the next start of the program) reads it back.
    auto fresh = std::make_unique<CCalculatorDlg>();
    // The folder has to be set before loading. The calculator is never shown: reading the stack
    // needs no window.
    fresh->SetStackFile(1, CString(appFolder.c_str()));
    fresh->LoadStack();
    EXPECT_EQ(std::string(fresh->LevelText(1)), "10");
    EXPECT_EQ(fresh->Unit(2), CCalculatorDlg::UnitEmpty);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CalculatorTest, DamagedStackFilesAreNotLoaded)
{
    // A valid image: level 1 holds 7 metres, and the zero bytes after it are 19 empty levels.
    std::string sound(240, '\0');
    const double seven = 7.0;
    const int32_t metre = 2;
    std::memcpy(&sound[0], &seven, 8);
    std::memcpy(&sound[8], &metre, 4);
    std::string badUnit = sound;
    const int32_t nine = 9;
    // Byte 20 is the unit of level 2, and 9 is no valid unit.
    std::memcpy(&badUnit[20], &nine, 4);
    std::string notANumber = sound;
    const double nan = std::nan("");
    // Byte 12 is the value of level 2. Its unit stays 0, so a NaN is refused even in a level
    // marked empty.
    std::memcpy(&notANumber[12], &nan, 8);
    // The one-byte-too-long case appends the character '\0'; a string literal "\0" would append
    // nothing.
    struct Damaged {
        const char* what;
        std::string bytes;
    } files[] = {
        { "empty", std::string() },
        { "239 bytes", sound.substr(0, 239) },
        { "241 bytes", sound + '\0' },
        { "unit 9", badUnit },
        { "NaN", notANumber },
    };
    for (const Damaged& f : files) {
        SCOPED_TRACE(f.what);
        CCalculatorDlg calc;
        calc.SetStackFile(1, CString(appFolder.c_str()));
        // What the stack held before stays.
        WriteBytes(StackFile(), sound);
        // Loading the valid image first gives the calculator a known stack that the failed load
        // must leave alone.
        calc.LoadStack();
        ASSERT_EQ(std::string(calc.LevelText(1)), "7_m");
        boxes.clear();
        WriteBytes(StackFile(), f.bytes);
        calc.LoadStack();
        EXPECT_EQ(std::string(calc.LevelText(1)), "7_m");
        // Each damaged file brings one message, the empty one included, whereas a missing file is
        // silent.
        EXPECT_EQ(boxes.size(), 1u);
    }
}

TEST_F(CalculatorTest, UnwritableApplicationFolderKeepsTheStackInTheDataFolder)
{
    // The application folder refuses every write, as a read-only install does.
    static std::string refused;
    // Assigned apart from the declaration, since a static's initializer runs only once. Being
    // static, the string can be used by the hook without a capture.
    refused = appFolder;
    // rfind from position 0 matches only at the start of the path, so this refuses everything
    // under the application folder. The data folder's path does not begin that way and stays
    // writable.
    SetFileFaultHook([](const std::string& osPath) { return osPath.rfind(refused, 0) == 0; });
    CCalculatorDlg calc;
    calc.SetStackFile(1, CString(appFolder.c_str()), CString(dataFolder.c_str()));
    calc.SaveStack();
    // The hook is a global setting, so it is taken out as soon as the save is done.
    SetFileFaultHook(nullptr);
    EXPECT_FALSE(std::ifstream(StackFile()).good());
    EXPECT_EQ(ReadBytes(dataFolder + "/CalcStack.bin").size(), 240u);
    // The next opening finds it there.
    std::string bytes = ReadBytes(dataFolder + "/CalcStack.bin");
    // The saved stack is empty, so a 6 is put into X of the file. Seeing it after LoadStack shows
    // that the value came from the data folder.
    const double six = 6.0;
    const int32_t plain = 1;
    std::memcpy(&bytes[0], &six, 8);
    std::memcpy(&bytes[8], &plain, 4);
    WriteBytes(dataFolder + "/CalcStack.bin", bytes);
    calc.LoadStack();
    EXPECT_EQ(std::string(calc.LevelText(1)), "6");
}

// The stack saved by OK with each operation of the save failing in turn:
// the next opening finds the stack just left, or the crew was told once
// that it was not kept (and the file holds what it held before); the next
// OK on a well disk keeps it.
TEST_F(CalculatorTest, AStackThatCannotBeKeptIsSaidAndTheNextOkKeepsIt)
{
    // Without an open project there is no second folder and the name stays empty; the expected
    // message below depends on which of the two applies.
    CKestrelwickDoc* document = app->GetProjectDoc();
    const CString fallbackFolder = document != nullptr ? document->GetDataFolder() : CString();
    const std::string fallback
        = fallbackFolder.IsEmpty() ? std::string() : std::string(PathJoin(fallbackFolder, "CalcStack.bin"));
    // What a fresh calculator (the next start of the program) reads as X.
    auto nextX = [&] {
        CCalculatorDlg fresh;
        fresh.SetStackFile(1, CString(appFolder.c_str()), fallbackFolder);
        fresh.LoadStack();
        return std::string(fresh.LevelText(1));
    };
    // The older file holds 7 metres, so it cannot be mistaken for the 10 being saved.
    std::string sevenMetres(240, '\0');
    const double seven = 7.0;
    const int32_t metre = 2;
    std::memcpy(&sevenMetres[0], &seven, 8);
    std::memcpy(&sevenMetres[8], &metre, 4);

    std::vector<FailingFileOp::Case> cases;
    {
        // One undisturbed save is counted first, and the write, sync and rename operations it
        // makes on the stack file become the cases to fail one by one.
        FailingFileOp counting = FailingFileOp::Counting("CalcStack.bin");
        EXPECT_EQ(RunFromBox("10 "), "10");
        cases = counting.EachCase({ FileOp::Write, FileOp::Sync, FileOp::Rename });
    }
    for (const FailingFileOp::Case& c : cases) {
        for (const bool existed : { true, false }) {
            SCOPED_TRACE(c.Name() + (existed ? ", over an older file" : ", as a new file"));
            ::unlink(StackFile().c_str());
            if (!fallback.empty())
                ::unlink(fallback.c_str());
            if (existed)
                WriteBytes(StackFile(), sevenMetres);
            boxes.clear();
            {
                // The fault lasts for this block alone: it has to cover the save and be gone
                // before nextX reads the file.
                FailingFileOp fault(c.kind, c.nth, c.mode, ENOSPC, "CalcStack.bin");
                EXPECT_EQ(RunFromBox("10 "), "10");
                // Guards against a case that passes because its operation never took place.
                EXPECT_TRUE(fault.Fired());
            }
            // Two outcomes are accepted: the stack was kept somewhere without a message, or it was
            // lost and the crew was told exactly once.
            if (nextX() != "10") {
                // With a second folder, that is the place the message names, and it was emptied
                // above. The wording about an older file therefore applies only when there is no
                // second folder and the old file was written.
                const std::string failed = fallback.empty() ? StackFile() : fallback;
                const bool failedExisted = fallback.empty() && existed;
                const std::string told = "The calculator's stack file " + failed
                    + " could not be written: No space left on device. "
                    + (failedExisted ? "The file holds what it held before the save." : "No file was made.");
                EXPECT_EQ(boxes, std::vector<std::string> { told });
                // A failed save leaves the application folder as it was: the older file byte for
                // byte, or no file, which reads as empty.
                EXPECT_EQ(ReadBytes(StackFile()), existed ? sevenMetres : std::string());
            } else {
                EXPECT_TRUE(boxes.empty()) << boxes.front();
            }
            // The disk is well again.
            boxes.clear();
            EXPECT_EQ(RunFromBox("10 "), "10");
            EXPECT_EQ(nextX(), "10");
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(CalculatorTest, ClicksBesideTheKeysDoNothing)
{
    app->SetLandscape(true);
    Open();
    // The 4 is typed but not entered, so the entry text shows whether a click was taken as a key.
    Run("4");
    // The gap between columns 1 and 2 of row 5 (x 40..43).
    const CRect seven = dlg->KeyRect(CCalculatorDlg::Key7);
    EXPECT_EQ(seven.left, 5);
    // Rows are 27 apart from a first top of 23, so the fifth begins at 131.
    EXPECT_EQ(seven.top, 23 + 27 * 4);
    UiClick(dlg->GetSafeHwnd(), seven.right + 1, seven.top + 5);
    UiPumpUntilIdle();
    // A click counted for the 7 key would have made this 47.
    EXPECT_EQ(std::string(dlg->GetEntryText()), "4");
    // ENTER spans columns 5 and 6 of row 8.
    const CRect enter = dlg->KeyRect(CCalculatorDlg::KeyEnter);
    // Two pixels inside the right edge is in the second of the two columns; the whole width has to
    // act as one key and push the 4.
    UiClick(dlg->GetSafeHwnd(), enter.right - 2, enter.top + 2);
    UiPumpUntilIdle();
    EXPECT_EQ(X(), "4");
}

TEST_F(CalculatorTest, PicturesAtEachScreenSize)
{
    struct Shot {
        const char* name;
        int width, height;
        bool landscape;
        int fullScreen;
    } shots[] = {
        { "320x240", 320, 240, true, 0 },
        { "240x320", 240, 320, false, 1 },
        { "desktop", 800, 600, false, 0 },
    };
    for (const Shot& s : shots) {
        // Screen, orientation and frame size are set before Open, so the dialog is laid out for
        // them from the start.
        UiUseHeadless(s.width, s.height);
        app->SetLandscape(s.landscape);
        app->SetFullScreen(s.fullScreen);
        frame.MoveWindow(0, 0, s.width, s.height);
        // The hand-held sizes are the emulated screen the dialog fills.
        if (s.width < 400)
            app->SetEmulatedScreenSize(s.width, s.height);
        Open();
        // Fills the stack with metres, feet and an angle, so the pictures show values with
        // different unit signs.
        Run("10 METER ENTER 3.5 FEET 12.3 DMS>");
        // The first round draws the plain keypad, the second the same stack with shift pressed.
        for (int shifted = 0; shifted < 2; ++shifted) {
            if (shifted)
                Shift();
            dlg->Invalidate();
            UiPumpUntilIdle();
            const std::string path
                = TestOutputPath((std::string("cogo_draw_calculator_") + (shifted ? "shifted_" : "") + s.name + ".png").c_str());
            ASSERT_TRUE(UiRenderScreenToPng(path.c_str())) << path;
        }
        dlg->CloseModeless();
        UiPumpUntilIdle();
        dlg.reset();
    }
}

TEST_F(CalculatorTest, PointIdBoxCalculatorActionOpensItAndTakesTheResult)
{
    CTriangleDlg* triangle = app->GetTriangleDlg();
    triangle->ShowModeless(1);
    UiPumpUntilIdle();
    CPointIdEdit& box = triangle->GetValueBox(0);
    // Makes a double click on this box open the calculator.
    box.SetActions(CPointIdEdit::ActionCalculator, nullptr);
    box.SetWindowText("3");
    std::string seenStart;
    UiQueueIdleAction([&seenStart] {
        auto* open = ActiveDialog<CCalculatorDlg>();
        ASSERT_NE(open, nullptr);
        // Read before any key is clicked, so it shows that the box's text was handed in as X.
        seenStart = std::string(open->LevelText(1));
        // Squares the 3, so the result that goes back, 9, differs from the text that was there.
        const CRect r = open->KeyRect(CCalculatorDlg::KeySquare);
        UiClick(open->GetSafeHwnd(), r.CenterPoint().x, r.CenterPoint().y);
        UiPumpUntilIdle();
        UiClickCenter(open->GetOkButton().GetSafeHwnd());
    });
    CRect r;
    box.GetClientRect(&r);
    UiDoubleClick(box.GetSafeHwnd(), r.CenterPoint().x, r.CenterPoint().y);
    UiPumpUntilIdle();
    EXPECT_EQ(seenStart, "3");
    CString text;
    box.GetWindowText(text);
    // The triangle's side box shows the value it took as a distance.
    EXPECT_EQ(std::string(text), "9.000m");
}

} // namespace kw_calculator_test
using namespace kw_calculator_test;

// The keyboard alone reaches the calculator: a typed text that is no number
// is refused with a message rather than read as far as it goes, Tab moves
// through its controls, and Escape leaves it without a result.
TEST_F(CalculatorTest, KeysAloneRefuseATextThatIsNoNumberTabOnAndEscapeLeaves)
{
    Open();
    // Keyboard input goes to the active window, so the calculator has to be it before any typing.
    dlg->SetActiveWindow();
    boxes.clear();
    boxCaptions.clear();
    // Starts with a digit on purpose: reading only as far as the number goes would accept it as 5.
    UiTypeText("5B61626364");
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "'5B61626364' is not a number.");
    EXPECT_EQ(boxCaptions[0], "Calculator Error");
    EXPECT_NE(X(), "5");
    // Collects the window that has the focus before each Tab; at least two different ones show
    // that Tab moves on.
    std::set<HWND> reached;
    for (int i = 0; i < 6; ++i) {
        reached.insert(::GetFocus());
        UiKeyPress(VK_TAB);
        UiPumpUntilIdle();
    }
    EXPECT_GE(reached.size(), 2u);
    // Closed before the next part opens a calculator of its own through the application.
    dlg->CloseModeless();
    UiPumpUntilIdle();
    dlg.reset();

    // Opened from a box holding the text: refused the same way.
    boxes.clear();
    // The dialog still opens and is closed with OK; the refused text brings one message and must
    // not come back as 5.
    EXPECT_NE(RunFromBox("5B61626364"), "5");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "'5B61626364' is not a number.");

    // Escape: back to the box with nothing.
    UiQueueIdleAction([] { UiKeyPress(VK_ESCAPE); });
    // OK would have returned the 12, so the empty text shows that Escape drops the value.
    EXPECT_EQ(std::string(app->RunCalculator(CString("12"))), "");
}
