// The command "Koty": elevation markers at picked points.
#pragma once

namespace wendu {

void Koty();

}  // namespace wendu
