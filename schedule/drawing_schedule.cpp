#include "schedule/drawing_schedule.h"

#include "records/drawing_settings.h"
#include "schedule/description_reader.h"
#include "schedule/quantity_schedule.h"
#include "signs/sign_catalogue.h"

namespace wendu {

Schedule ScheduleOfEntities(const std::vector<ObjectId>& entities) {
    return BuildSchedule(ReadDescriptions(entities, ReadDrawingSettings(), MountingNames()));
}

Schedule ScheduleOfDrawing() {
    return ScheduleOfEntities(ModelSpaceEntities());
}

}  // namespace wendu
