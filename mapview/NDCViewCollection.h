// Saved camera views of the map: a named copy of a segment's camera
// (CNDCCameraView) and the collection of them by name (NDCViewCollection).
// Both are model elements so that the document can carry them, and objects
// with run-time classes so that they can be made by class name.
#pragma once

#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "platform/scene/SceneTypes.h"
#include "platform/win/CmdTarget.h"

#include <map>
#include <memory>
#include <string>

class CNDCCameraView : public CLandXmlElement, public CObject {
    DECLARE_DYNCREATE(CNDCCameraView)

public:
    CNDCCameraView();
    // Reads the segment's whole camera.
    explicit CNDCCameraView(SceneKey segment);
    ~CNDCCameraView() override;

    CString name = "UserView";
    int index = -1;
    float position[3] = { 0, 0, 0 };
    float target[3] = { 0, 0, 0 };
    float up[3] = { 0, 0, 0 };
    int spare[2] = { 0, 0 };
    float fieldWidth = 0.0f;
    float fieldHeight = 0.0f;
    CString projection;
};

class NDCViewCollection : public CLandXmlElement, public CObject {
    DECLARE_DYNCREATE(NDCViewCollection)

public:
    NDCViewCollection();
    ~NDCViewCollection() override;

    // Saves the map view's camera under the name (none: "UserView_1"), made
    // unique with " 1", " 2" ...; the new view becomes the current member.
    CNDCCameraView* AddView(const char* name);
    CNDCCameraView* Find(const CString& name) const;
    CNDCCameraView* GetCurrent() const { return m_current; }
    int GetCount() const { return static_cast<int>(m_views.size()); }

private:
    std::map<std::string, std::unique_ptr<CNDCCameraView>> m_views;
    CNDCCameraView* m_current = nullptr;
};
