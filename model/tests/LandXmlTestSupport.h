// Shared helpers of the LandXML model tests: an application object with an
// attached (empty) resource table, a message-box recorder, temporary
// folders, attribute lists and capturing an element's XML.
#pragma once

#include "platform/base/tests/TestFiles.h"

#include "model/CLandXmlDocument.h"
#include "model/CLandXmlElement.h"
#include "model/CLandXmlReader.h"
#include "model/CLandXmlWriter.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace landxml_test {

// Name/value pairs as expat hands them over (null-terminated).
class Attributes {
public:
    Attributes(std::initializer_list<const char*> pairs)
        : m_items(pairs)
    {
        m_items.push_back(nullptr);
    }
    operator LandXmlAttributes() const { return m_items.data(); }

private:
    std::vector<const char*> m_items;
};

// What an element writes (UTF-8), without creating a file.
template <class Element> std::string XmlOf(Element& element)
{
    CLandXmlWriter writer { CString() };
    element.WriteXml(writer);
    std::string content(writer.GetContent());
    return content;
}

inline std::string TestData(const char* name)
{
    return std::string(KW_TESTDATA) + "/landxml/" + name;
}

// An application object, an empty resource table (so that user-interface
// texts give their English literals), a recorder for message boxes, a
// temporary folder, and the one document emptied before and after.
class LandXmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearResourceTexts();
        AttachResourceTable();
        m_oldHandler = SetMessageBoxHandler([this](HWND, const CString& text, const CString& caption, UINT) {
            messages.push_back(std::string(caption) + "|" + std::string(text));
            return IDOK;
        });
        char pattern[] = "/tmp/kw-landxml-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        ResetDocument();
    }
    void TearDown() override
    {
        ResetDocument();
        SetMessageBoxHandler(m_oldHandler);
        DetachResourceTable();
        std::filesystem::remove_all(folder);
    }
    static void ResetDocument()
    {
        theLandXmlDocument.SetProjectPoints(nullptr);
        theLandXmlDocument.BuildDisplay(false);
    }
    std::string PathIn(const char* name) const { return folder + "/" + name; }
    // Reads a file into the document; the reader's error text is kept.
    int Read(const std::string& path)
    {
        CLandXmlReader reader;
        int result = reader.ReadFile(CString(path), &theLandXmlDocument);
        errorText = std::string(reader.GetErrorText());
        return result;
    }
    int ReadText(const std::string& xml)
    {
        std::string path = PathIn("in.xml");
        WriteBytes(path, xml);
        return Read(path);
    }

    CKestrelwickApp app;
    std::vector<std::string> messages;
    std::string folder;
    std::string errorText;

private:
    MessageBoxHandler m_oldHandler;
};

} // namespace landxml_test
