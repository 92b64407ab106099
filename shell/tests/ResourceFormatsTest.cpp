// Texts of the language file that the program uses as formats: a
// translation whose conversions are not those of the English text (one
// more, one fewer, another kind) would make the formatting read arguments
// it was never given. The English text stands in for it, at every place in
// the source that formats a resource text, and the windows that show such
// texts open as usual.
#include "StartupFixture.h"

#include "foundation/LoadStr.h"
#include "shell/AudioNote.h"
#include "shell/SplashDlg.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace kw_resource_formats_test {

constexpr WORD kFrench = 12;

std::string SourceRoot()
{
    return std::filesystem::path(KW_TESTDATA).parent_path().string();
}

// Every program source file (tests and the build folders left out).
std::vector<std::filesystem::path> ProgramSources()
{
    std::vector<std::filesystem::path> files;
    const std::filesystem::path root = SourceRoot();
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::end(it); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            if (name == "tests" || name.rfind("build", 0) == 0 || name.front() == '.')
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext == ".cpp" || ext == ".h")
            files.push_back(it->path());
    }
    return files;
}

std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct FormatText {
    UINT id;
    std::string english;
    std::string where;
};

// The resource texts the program formats with a literal English text.
std::vector<FormatText> FormatTexts()
{
    static const std::regex use(R"re(LoadFormatStr\(\s*(\d+)\s*,\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\))re");
    static const std::regex piece(R"re("((?:[^"\\]|\\.)*)")re");
    std::vector<FormatText> texts;
    for (const auto& file : ProgramSources()) {
        const std::string source = Read(file);
        for (std::sregex_iterator m(source.begin(), source.end(), use), end; m != end; ++m) {
            std::string english;
            const std::string literal = (*m)[2];
            for (std::sregex_iterator p(literal.begin(), literal.end(), piece); p != end; ++p) {
                const std::string raw = (*p)[1];
                // Only the escapes that formats of the program hold.
                for (size_t i = 0; i < raw.size(); ++i) {
                    if (raw[i] == '\\' && i + 1 < raw.size()) {
                        const char c = raw[++i];
                        english += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
                    } else {
                        english += raw[i];
                    }
                }
            }
            texts.push_back({ static_cast<UINT>(std::stoul((*m)[1])), english, file.filename().string() });
        }
    }
    return texts;
}

// The English text with its conversions broken one way.
std::vector<std::string> Broken(const std::string& english)
{
    std::string missing;
    std::string wrongKind;
    for (size_t i = 0; i < english.size(); ++i) {
        if (english[i] == '%' && i + 1 < english.size() && english[i + 1] != '%') {
            size_t end = i + 1;
            while (end < english.size() && std::strchr("-+ #0123456789.hlLqjzt", english[end]) != nullptr)
                ++end;
            if (end < english.size()) {
                const char kind = english[end];
                wrongKind += std::string(english, i, end - i) + (kind == 's' ? 'd' : 's');
                i = end;
                continue;
            }
        }
        if (english[i] == '%' && i + 1 < english.size() && english[i + 1] == '%') {
            missing += "%%";
            wrongKind += "%%";
            ++i;
            continue;
        }
        missing += english[i];
        wrongKind += english[i];
    }
    std::vector<std::string> variants = { english + " %s", "%s%s%s%s " + english };
    if (missing != english)
        variants.push_back(missing);
    if (wrongKind != english)
        variants.push_back(wrongKind);
    return variants;
}

TEST(ResourceFormats, EveryResourceTextUsedAsAFormatIsChecked)
{
    // Formatting a resource text as it stands is how a translation crashes
    // the program: it goes through the check.
    static const std::regex unchecked(R"(Format\(\s*LoadStr\()");
    std::vector<std::string> found;
    for (const auto& file : ProgramSources()) {
        const std::string source = Read(file);
        if (std::regex_search(source, unchecked))
            found.push_back(file.string());
    }
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

class ResourceFormatsTest : public StartupTest { };

TEST_F(ResourceFormatsTest, BrokenTranslationsGiveWayToTheEnglishText)
{
    const std::vector<FormatText> texts = FormatTexts();
    // The layout chooser's, the voice note's and the key map's among them.
    ASSERT_GT(texts.size(), 50u);
    app->SetLanguage(kFrench);
    for (const FormatText& text : texts) {
        SCOPED_TRACE(text.where + ": " + std::to_string(text.id) + " " + text.english);
        for (const std::string& broken : Broken(text.english)) {
            ClearResourceTexts();
            SetResourceText(text.id, broken.c_str());
            EXPECT_EQ(std::string(LoadFormatStr(text.id, text.english.c_str())), text.english) << broken;
        }
        // A translation that takes the same arguments is used.
        ClearResourceTexts();
        const std::string translated = "<" + text.english + ">";
        SetResourceText(text.id, translated.c_str());
        EXPECT_EQ(std::string(LoadFormatStr(text.id, text.english.c_str())), translated);
    }
    ClearResourceTexts();
}

// A language file with broken formats: the layout chooser still opens with
// every label, the voice note's file name stays in the project folder.
TEST_F(ResourceFormatsTest, TheWindowsOfABrokenLanguageFileOpen)
{
    WriteBytes(appFolder + "/ResBroken.txt",
        "24516\tDEMO %s %s Collecteur (Allegro) %s\n"
        "24512\tLancer %d Bureau\n"
        "24514\tDEMO Collecteur (Archer)\n"
        "24515\tDEMO %s Collecteur (RX1250)\n"
        "24439\t../PNT%s\n");
    ASSERT_EQ(app->LoadLanguageResource(), 1);
    app->SetLanguage(kFrench);
    CSplashDlg chooser;
    std::map<UINT, std::string> labels;
    UiQueueIdleAction([&] {
        for (UINT id : { 1947u, 1814u, 1816u, 1151u }) {
            CString text;
            chooser.GetDlgItem(static_cast<int>(id))->GetWindowText(text);
            labels[id] = std::string(text);
        }
        EXPECT_TRUE(
            UiRenderWindowToPng(chooser.GetSafeHwnd(), TestOutputPath("layout_chooser_broken_language.png").c_str()));
        chooser.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(chooser.DoModal(), IDCANCEL);
    EXPECT_EQ(labels[1814], "DEMO Kestrelwick Data Collector (Allegro)");
    EXPECT_EQ(labels[1947], "Run Kestrelwick Desktop");
    EXPECT_EQ(labels[1816], "DEMO Kestrelwick Data Collector (Archer)");
    EXPECT_EQ(labels[1151], "DEMO Kestrelwick Collecteur (RX1250)");

    // "../PNT%s" takes the right argument but leads out of the folder.
    CAudioNote note;
    note.SetFolder(appFolder.c_str());
    EXPECT_EQ(note.SetPoint("12"), 0);
    EXPECT_EQ(std::string(note.GetPath()), appFolder + "/PNT12.wav");
    ClearResourceTexts();
}

} // namespace kw_resource_formats_test
using namespace kw_resource_formats_test;
