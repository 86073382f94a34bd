// The schedule of the current drawing, or of some of its entities: the settings record names
// the description blocks and tags, the installation's mounting drawings name the posts.
#pragma once

#include <vector>

#include "core/host.h"
#include "schedule/schedule_model.h"

namespace wendu {

Schedule ScheduleOfEntities(const std::vector<ObjectId>& entities);

// Every description and mounting of model space.
Schedule ScheduleOfDrawing();

}  // namespace wendu
