// What a text takes in the drawing: a multi-line text in the road text style, attached at its
// middle, measured by the host as the commands measure the texts of panels and tables.
#pragma once

#include <optional>
#include <string>

#include "core/host.h"
#include "signs/information_plate.h"

namespace wendu::test_support {

inline std::optional<Extents> measuredRoadText(Host& host, const std::string& text, double height) {
    MText probe;
    probe.contents = text;
    probe.height = height;
    probe.attachment = kAttachMiddleCenter;
    probe.style = kRoadTextStyle;
    return host.extents(probe);
}

}  // namespace wendu::test_support
