// The model of the view classes: one segment that holds what a view shows,
// made under "?include library" so that views include it rather than own it.
#pragma once

#include "platform/scene/SceneTypes.h"

class HBaseModel {
public:
    HBaseModel();
    virtual ~HBaseModel();
    HBaseModel(const HBaseModel&) = delete;
    HBaseModel& operator=(const HBaseModel&) = delete;

    // Makes the model segment again if it was deleted.
    virtual void Init();
    // Empties the model segment of everything (geometry, sub-segments,
    // attributes).
    virtual void Flush();

    SceneKey GetModelKey() const { return modelKey_; }

private:
    SceneKey modelKey_ = kSceneNoKey;
    int number_ = 0;
};
