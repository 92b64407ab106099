// What the project tests share: a data folder of their own inside the
// start-up tests' folder, a project document whose review answers as the
// test says (or runs the real dialog), and helpers to lay out project files
// and to see whether a folder changed.
#pragma once

#include "StartupFixture.h"

#include "records/CProjectReviewDlg.h"
#include "shell/KestrelwickDoc.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

// A document whose Project Review is answered by the test: the script sees
// the dialog as the document set it up and may change the choices; the
// answer is IDOK unless the script says otherwise.
class ScriptedDoc : public CKestrelwickDoc {
public:
    std::function<int(CProjectReviewDlg&)> review;
    int reviews = 0;

protected:
    int RunReview(CProjectReviewDlg& dialog) override
    {
        ++reviews;
        return review ? review(dialog) : IDOK;
    }
};

class ProjectTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        data = root + "/data/";
        ::mkdir(data.c_str(), 0755);
        app->SetDataPath(data.c_str());
        doc = std::make_unique<ScriptedDoc>();
        app->SetProjectDoc(doc.get());
    }

    void TearDown() override
    {
        doc.reset();
        StartupTest::TearDown();
    }

    static void Write(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // Every file under a folder with its bytes: a failed open must leave
    // this exactly as it was.
    static std::map<std::string, std::string> Snapshot(const std::string& folder)
    {
        std::map<std::string, std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
            if (entry.is_regular_file())
                files[entry.path().string()] = Read(entry.path().string());
            else
                files[entry.path().string()] = "<folder>";
        }
        return files;
    }

    // Creates a project through the document; true when it opened.
    bool Create(const char* name) { return doc->CreateProject((data + name + "/").c_str()) == 1; }

    std::string data;
    std::unique_ptr<ScriptedDoc> doc;
};
