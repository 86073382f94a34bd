// What the areal-marking tests share: the headless host over a new drawing with the plug-in's
// macro rows and native macros registered (so a test types "P10" as a user does and the row
// sends `_-vbarun P10`), an installation folder with the horizontal description block, and the
// drawing as saved and read again with the painted outlines measured independently of the
// plug-in (arcs cut into many short chords).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/command_table.h"
#include "geometry/point.h"
#include "markings/areal/areal_macros.h"
#include "tests/support/ezdxf_check.h"
#include "tests/support/headless_session.h"
#include "tests/support/installation_drawings.h"

namespace wendu::areal_test {

namespace fs = std::filesystem;

// The area inside a closed polyline path with bulges, each arc cut into 2000 chords.
inline double chordedArea(const std::vector<LwVertex>& v) {
    std::vector<Point2> points;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const LwVertex& a = v[i];
        const LwVertex& b = v[(i + 1) % v.size()];
        points.push_back({a.x, a.y});
        if (a.bulge == 0) continue;
        const double angle = 4 * std::atan(a.bulge);  // signed: anticlockwise positive
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        const double radius = chord / (2 * std::sin(std::fabs(angle) / 2));
        // The centre: from the chord's middle along its left normal.
        const double along = chord / 2 / std::tan(angle / 2);
        const double cx = (a.x + b.x) / 2 - (b.y - a.y) / chord * along;
        const double cy = (a.y + b.y) / 2 + (b.x - a.x) / chord * along;
        const double start = std::atan2(a.y - cy, a.x - cx);
        for (int k = 1; k < 2000; ++k) {
            const double t = start + angle * k / 2000;
            points.push_back({cx + radius * std::cos(t), cy + radius * std::sin(t)});
        }
    }
    double twice = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point2& a = points[i];
        const Point2& b = points[(i + 1) % points.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

// The drawing as saved and read again.
struct Saved : test_support::SavedDrawing {
    // The painted area of the hatches: the outer loops less the holes.
    double hatchArea() const {
        double area = 0;
        for (const Hatch* hatch : all<Hatch>())
            for (const HatchPath& path : hatch->paths) {
                const double a = std::fabs(chordedArea(path.vertices));
                area += (path.flags & 1) ? a : -a;
            }
        return area;
    }
    // The closed polylines: the painted outlines.
    std::vector<const LwPolyline*> outlines() const {
        std::vector<const LwPolyline*> out;
        for (const LwPolyline* p : all<LwPolyline>())
            if (p->closed) out.push_back(p);
        return out;
    }
    const Insert* description() const {
        auto found = inserts("P_Description_Horizontal");
        return found.empty() ? nullptr : found.front();
    }
};

class ArealSession : protected test_support::HeadlessSession<> {
  protected:
    ArealSession() : HeadlessSession("wendu_areal_") {
        // The process-wide dialog memory, as the entry point makes it at start-up.
        ReplaceDialogMemory(std::make_unique<DialogMemory>());
        test_support::writeDrawingFile(
            test_support::descriptionDrawing(
                {"Additional", "Symbol", "Length", "Area", "State", "Area_of_rm"}),
            dir / "Templates" / "Description" / "P_Description_Horizontal.dxf");
    }

    // Runs the script in a new drawing with the macro rows and the native macros
    // registered. False when the script stopped on an answer that was refused.
    // `prepare` may change the new drawing before the script runs.
    bool run(const std::string& script, const std::function<void()>& prepare = {}) {
        host::HostOptions options;
        options.installDir = dir.string();
        startSession(script, options);
        if (prepare) prepare();
        for (const CommandRow& row : CommandTable())
            if (row.macro)
                host->addCommand(kCommandGroup, row.globalName, row.localName, kCommandFlags,
                                 HandlerOf(row));
        for (const MacroRow& macro : NativeMacroTable()) host->registerMacro(macro.name, macro.run);
        host->addCommand(kCommandGroup, kClosedAreaCommandName, kClosedAreaCommandName,
                         kCommandFlags, &P21Command);
        return host->runCommands();
    }
    void runOk(const std::string& script, const std::function<void()>& prepare = {}) {
        ASSERT_TRUE(run(script, prepare)) << host->error() << "\n" << out.str();
    }
    Saved saved() { return test_support::savedCopy<Saved>(*db); }

    // The drawing saved and read by ezdxf: "audit 0" and whatever `body` prints.
    std::string ezdxfReads(const std::string& body) {
        const fs::path file = dir / "drawing.dxf";
        auto written = host::writeDxfFile(*db, file.string());
        EXPECT_TRUE(written.ok) << written.error;
        const test_support::EzdxfRun reader = test_support::readWithEzdxf(file, body);
        if (reader.status == 77 || reader.status == -1) return "skipped";
        return reader.output;
    }
};

// The description's area as written, and the painted area measured, agree within 0.1 %.
inline void expectDescribedAreaMatches(const Saved& s) {
    const Insert* description = s.description();
    ASSERT_TRUE(description);
    const double written = std::stod(s.texts(*description)["Area"]);
    const double measured = s.hatchArea();
    EXPECT_GT(measured, 0);
    EXPECT_NEAR(written, measured, measured * 0.001) << "written " << written;
}

}  // namespace wendu::areal_test
