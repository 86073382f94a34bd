// What a swept-path run tells the designer: the lines the command prints and the JSON report
// the program writes for scripts and checks.
#pragma once

#include <string>
#include <vector>

#include "swept/swept_run.h"

namespace wendu::swept {

// The largest off-tracking and where, each place where the lock was exceeded, the smallest
// axle radius of each unit, why no envelope was drawn; each line starting with "\n".
std::string ReportText(const Vehicle& v, const SweptRun& run, bool reverse);

// {"vehicle": ..., "reverse": ..., "path_length": m, "max_offtracking": m,
//  "max_offtracking_at": m, "lock_exceeded": [m, ...], "units": [{"min_axle_radius": m or
//  null}], "envelope": true/false, "kerb_crossings": [[x, y], ...]}
std::string ReportJson(const Vehicle& v, const SweptRun& run, bool reverse,
                       const std::vector<Vec2>& kerbCrossings);

}  // namespace wendu::swept
