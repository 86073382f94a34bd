#include "swept/run_report.h"

#include <cmath>
#include <cstdio>

namespace wendu::swept {

namespace {

std::string fixed(double d, int decimals) {
    if (!std::isfinite(d)) return "null";
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, d);
    return text;
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::string ReportText(const Vehicle& v, const SweptRun& run, bool reverse) {
    const SweptReport& r = run.report;
    std::string text = "\n" + v.name + (reverse ? ", reversing" : "") + ": largest off-tracking " +
                       fixed(r.maxOfftracking, 3) + " m at " + fixed(r.maxOfftrackingAt, 2) +
                       " m along the path.";
    if (r.lockExceeded.empty()) {
        text += "\nThe steering lock is not exceeded.";
    } else {
        for (double s : r.lockExceeded)
            text += "\nSteering lock exceeded at " + fixed(s, 2) + " m along the path.";
        if (run.drive.stoppedAtLock)
            text += "\nThe run stops at " + fixed(run.drive.poses.back().s, 2) + " m (full lock).";
    }
    for (std::size_t k = 0; k < r.minAxleRadius.size(); ++k)
        if (r.minAxleRadius[k])
            text += "\nUnit " + std::to_string(k + 1) + ": smallest axle radius " +
                    fixed(*r.minAxleRadius[k], 3) + " m.";
    if (run.envelope.empty()) text += "\nNo envelope is drawn: " + run.envelopeProblem + ".";
    return text;
}

std::string ReportJson(const Vehicle& v, const SweptRun& run, bool reverse,
                       const std::vector<Vec2>& kerbCrossings) {
    const SweptReport& r = run.report;
    std::string j = "{\n  \"vehicle\": " + jsonString(v.name) +
                    ",\n  \"reverse\": " + (reverse ? "true" : "false") +
                    ",\n  \"path_length\": " + fixed(run.drive.pathLength, 4) +
                    ",\n  \"max_offtracking\": " + fixed(r.maxOfftracking, 4) +
                    ",\n  \"max_offtracking_at\": " + fixed(r.maxOfftrackingAt, 4) +
                    ",\n  \"lock_exceeded\": [";
    for (std::size_t i = 0; i < r.lockExceeded.size(); ++i)
        j += (i ? ", " : "") + fixed(r.lockExceeded[i], 4);
    j += "],\n  \"stopped_at_lock\": ";
    j += run.drive.stoppedAtLock ? "true" : "false";
    j += ",\n  \"units\": [";
    for (std::size_t k = 0; k < r.minAxleRadius.size(); ++k) {
        j += k ? ", " : "";
        j += "{\"min_axle_radius\": " +
             (r.minAxleRadius[k] ? fixed(*r.minAxleRadius[k], 4) : std::string("null")) + "}";
    }
    j += "],\n  \"envelope\": ";
    j += run.envelope.empty() ? "false" : "true";
    if (run.envelope.empty()) j += ",\n  \"envelope_problem\": " + jsonString(run.envelopeProblem);
    j += ",\n  \"kerb_crossings\": [";
    for (std::size_t i = 0; i < kerbCrossings.size(); ++i)
        j += (i ? ", [" : "[") + fixed(kerbCrossings[i].x, 4) + ", " +
             fixed(kerbCrossings[i].y, 4) + "]";
    j += "]\n}\n";
    return j;
}

}  // namespace wendu::swept
