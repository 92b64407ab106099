// An application object with a point database, message boxes recorded and
// an application folder of its own whose "mapping/" holds the generated
// coordinate system dictionary and the EGM96 geoid grid.
#pragma once

#include "coordsys/CCoordSysConverter.h"
#include "coordsys/CCoordSysSettingsDlg.h"
#include "ui/ToolButton.h"
#include "foundation/tests/MessageBoxRecorder.h"
#include "gnss/CGnssController.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "platform/csmap/CsDictionary.h"
#include "platform/win/UiDriver.h"
#include "platform/win/tests/ModalSteps.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class CoordSysFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        AttachResourceTable();
        char pattern[] = "/tmp/kw-coordsys-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        m_oldAppFolder = ApplicationFolder();
        SetApplicationFolder(CString(folder.c_str()));
        mapping = folder + "/mapping";
        std::filesystem::create_directories(mapping);
        std::filesystem::create_symlink(std::string(KW_MAPPING_DIR) + "/Coordsys", mapping + "/Coordsys");
        std::filesystem::create_symlink(std::string(KW_MAPPING_DIR) + "/egm96_15.gtx", mapping + "/egm96_15.gtx");
        app = std::make_unique<CKestrelwickApp>();
        database = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(database.get());
        converter = app->GetGnssController()->GetConverter();
    }

    void TearDown() override
    {
        app.reset();
        database.reset();
        SetApplicationFolder(m_oldAppFolder);
        CsDictionary::Clear();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // Opens the dictionary and sets the project's systems.
    void UseSystems(const char* horizontal, const char* vertical)
    {
        ASSERT_EQ(converter->Open("Test"), 1);
        ASSERT_EQ(converter->SetSystems(horizontal, vertical), 1) << converter->GetLastMessage().c_str();
    }

    // Where the project's systems cannot be used the settings dialog opens
    // in the mode that is left only with OK: the crew takes the system it
    // shows, as soon as it is open, rather than it staying open until the
    // modal loop gives up. `shownSystem` is that system (empty: the dialog
    // open then was not the settings dialog).
    static void AcceptSettingsDialogOnceOpen(std::string& shownSystem)
    {
        UiQueueIdleAction([&shownSystem] {
            CCoordSysSettingsDlg* dialog = ActiveDialog<CCoordSysSettingsDlg>();
            if (dialog == nullptr)
                return;
            shownSystem = dialog->GetSystemKey();
            UiClickCenter(dialog->GetButton1()->GetSafeHwnd());
        });
    }

    CCgPoint* AddPoint(const char* id, double east, double north, double elevation)
    {
        auto point = std::make_unique<CCgPoint>(CString(id));
        point->SetX(east);
        point->SetY(north);
        point->SetZ(elevation);
        return database->AddPoint(std::move(point));
    }

    std::string folder;
    std::string mapping;
    MessageBoxRecorder boxes;
    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CPointDatabase> database;
    CCoordSysConverter* converter = nullptr;

private:
    CString m_oldAppFolder;
};
