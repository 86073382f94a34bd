#include "swept/vehicle_library.h"

#include <algorithm>
#include <cstdio>

#include "core/host.h"
#include "core/install_paths.h"
#include "records/text_compare.h"

namespace wendu::swept {

namespace {

// A vehicle file is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kVehicleFileLimit = 1 << 20;

std::string metres(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", d);
    return text;
}

std::string withoutExtension(const std::string& file) {
    const std::size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

std::string VehicleFolder() {
    return GetInstallPaths().installFolder() + "\\Vehicles\\";
}

std::optional<Vehicle> LoadVehicleFile(const std::string& path, std::string& why) {
    std::optional<std::string> text = currentHost().readTextFile(path, kVehicleFileLimit);
    if (!text) {
        why = path + ": cannot be read";
        return std::nullopt;
    }
    std::string problem;
    std::optional<Vehicle> v = parseVehicle(*text, problem);
    if (!v) {
        why = path + ": " + problem;
        return std::nullopt;
    }
    if (v->name.empty()) {
        // Slashes of either kind end the folder part.
        const std::size_t slash = path.find_last_of("\\/");
        v->name = withoutExtension(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    return v;
}

std::vector<VehicleEntry> LoadVehicleLibrary(std::vector<std::string>& problems) {
    std::vector<VehicleEntry> out;
    const std::string folder = VehicleFolder();
    std::vector<std::string> files = currentHost().listFiles(folder, "*.json");
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        std::string why;
        if (auto v = LoadVehicleFile(folder + file, why))
            out.push_back({file, std::move(*v)});
        else
            problems.push_back(why);
    }
    return out;
}

std::optional<Vehicle> FindVehicle(const std::string& nameOrFile, std::string& why) {
    if (nameOrFile.empty()) {
        why = "no vehicle named";
        return std::nullopt;
    }
    if (currentHost().fileExists(nameOrFile)) return LoadVehicleFile(nameOrFile, why);
    std::vector<std::string> problems;
    for (VehicleEntry& e : LoadVehicleLibrary(problems))
        if (SameTextIgnoringCase(e.vehicle.name, nameOrFile) ||
            SameTextIgnoringCase(e.file, nameOrFile) ||
            SameTextIgnoringCase(withoutExtension(e.file), nameOrFile))
            return std::move(e.vehicle);
    why = "no vehicle \"" + nameOrFile + "\" in " + VehicleFolder() + " and no such file";
    return std::nullopt;
}

std::string VehicleDimensionsText(const Vehicle& v) {
    std::string text = "length " + metres(v.overallLength()) + " m";
    double width = 0;
    for (const Unit& u : v.units) width = std::max(width, u.width);
    text += ", width " + metres(width) + " m";
    for (std::size_t i = 0; i < v.units.size(); ++i) {
        const Unit& u = v.units[i];
        text += "; unit " + std::to_string(i + 1) + ":";
        if (i > 0) text += " hitch " + metres(u.hitchOffset) + ",";
        text += " wheelbase " + metres(u.wheelbase) + ", overhangs " + metres(u.frontOverhang) +
                "/" + metres(u.rearOverhang) + ", track " + metres(u.track);
        if (i == 0 && u.maxSteerDeg > 0) text += ", lock " + metres(u.maxSteerDeg) + " deg";
    }
    return text;
}

}  // namespace wendu::swept
