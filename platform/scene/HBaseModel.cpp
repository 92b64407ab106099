/*
 * Gives each model a segment of its own in the include library, numbered from a process-wide
 * count.
 */
#include "platform/scene/HBaseModel.h"

#include "platform/scene/SceneSegments.h"

#include <string>

namespace {
int modelCount = 0;
}

HBaseModel::HBaseModel()
    : number_(modelCount++)
{
    // A virtual call here reaches this class's Init, not an override in a derived class.
    Init();
}

HBaseModel::~HBaseModel()
{
    scene_delete_by_key(modelKey_);
}

void HBaseModel::Init()
{
    if (scene_show_key_type(modelKey_) == "segment")
        return;
    std::string path = "/include library/model" + std::to_string(number_);
    modelKey_ = scene_create_segment(path.c_str());
}

void HBaseModel::Flush()
{
    std::string path = scene_show_segment_name(modelKey_);
    if (!path.empty())
        scene_flush_contents(path.c_str(), "everything");
}
