// The island dialog's remembered values: the last dimensions confirmed (or closed) in the
// dialog, kept for the rest of the process and never stored anywhere.
#pragma once

#include <string>

namespace wendu {

struct IslandSettings {
    std::string A = "1:10";  // slant "a:b"
    double S = 4.0;
    double Sw = 3.75;
    double Su = 4.5;
    double Sd = 7.0;
    double R1 = 0.5;
    double R3 = 0.5;
    double Ru = 15.0;
    double Rw = 12.0;
    double Ru1 = 80.0;
    double Rw1 = 50.0;
    double L = 15.0;
    double L1 = 0.0;
    double L2 = 0.0;
};

// The process-wide record, made with the initial values on first use and kept until the
// process ends.
IslandSettings& RememberedIslandSettings();

// Drops the record, so that the next use starts from the initial values again, as in a new
// process (for tests).
void ForgetIslandSettings();

}  // namespace wendu
