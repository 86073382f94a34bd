// The host commands of the view and of plots: ZOOM (the window -PLOT shows), REGEN and -PLOT.
#include <cmath>

#include "host/render/plot_layout.h"
#include "host/render/renderer.h"
#include "host/session/headless_host.h"

namespace wendu::host {

void HeadlessHost::commandRegen() {
    curves_.clear();
    out_ << "\nRegenerating model.";
}

void HeadlessHost::commandZoom() {
    for (;;) {
        auto line = answer("\nSpecify corner of window or [All/Extents/Window] <Extents>: ");
        if (!line) return;
        Vec3 first;
        if (trim(*line).empty() || matchKeyword(*line, {"All", "Extents"}).value) {
            view_.reset();
            out_ << "\nThe view shows the drawing's extents.";
            return;
        }
        if (matchKeyword(*line, {"Window"}).value) {
            auto corner = askPoint("\nSpecify first corner: ", nullptr);
            if (!corner) return;
            first = *corner;
        } else {
            auto p = parsePoint(*line, wcsToUcs(lastPoint_));
            if (!p.value) {
                if (!reject(p.error)) return;
                continue;
            }
            first = *p.value;
        }
        auto second = askPoint("\nSpecify opposite corner: ", nullptr);
        if (!second) return;
        Vec3 a = ucsToWcs(first), b = ucsToWcs(*second);
        if (a.x == b.x || a.y == b.y) {
            out_ << "\nThe window is empty: the view is as it was.";
            return;
        }
        view_ = Extents{{std::min(a.x, b.x), std::min(a.y, b.y), 0},
                        {std::max(a.x, b.x), std::max(a.y, b.y), 0}};
        return;
    }
}

void HeadlessHost::commandPlot() {
    auto path = askFileName("\nEnter the plot file name (.png, .svg or .pdf)", "");
    if (!path) return;
    auto format = plotFormatOf(*path);
    if (!format) {
        out_ << "\n" << *path << ": unknown picture format (use .png, .svg or .pdf).";
        return;
    }
    RenderOptions options;
    options.metrics = &textMetrics();
    options.index = &spatialIndex();  // the drawing's, kept up to date with it
    options.window = view_;
    std::optional<Paper> paper;
    for (;;) {
        auto line = answer("\nEnter the paper size [A4/A3/A2/A1/A0/Fit] or WxH in mm <Fit>: ");
        if (!line) return;
        std::string text(trim(*line));
        if (text.empty() || matchKeyword(text, {"Fit"}).value) break;
        if ((paper = paperOf(text, false))) break;
        if (!reject("\"" + text + "\" is not a paper size")) return;
    }
    if (paper) {
        bool portrait = false;
        for (;;) {
            auto line = answer("\nEnter the orientation [Landscape/Portrait] <Landscape>: ");
            if (!line) return;
            if (trim(*line).empty()) break;
            auto k = matchKeyword(*line, {"Landscape", "Portrait"});
            if (k.value) {
                portrait = *k.value == "Portrait";
                break;
            }
            if (!reject(k.error)) return;
        }
        if (portrait != (paper->heightMm > paper->widthMm))
            std::swap(paper->widthMm, paper->heightMm);
        std::optional<double> scale;
        for (;;) {
            auto line = answer("\nEnter the plot scale 1:N or [Fit] <Fit>: ");
            if (!line) return;
            std::string text(trim(*line));
            if (text.empty() || matchKeyword(text, {"Fit"}).value) break;
            if ((scale = scaleOf(text))) break;
            if (!reject("\"" + text + "\" is not a scale (1:500, for example)")) return;
        }
        setPaper(options, *paper, *format, 150, scale.has_value());
        if (scale) {
            // The middle of the view (or of the drawing) at the middle of the sheet.
            auto box = view_ ? view_ : renderExtents(db_, {}, &textMetrics());
            if (!box) {
                out_ << "\nThe drawing is empty: nothing to plot.";
                return;
            }
            Vec3 centre{(box->min.x + box->max.x) / 2, (box->min.y + box->max.y) / 2, 0};
            options.window = scaledWindow(*paper, *scale, metresPerUnit(db_), centre);
        }
    }
    RenderResult r = renderToFile(db_, *path, *format, options);
    if (!r.ok) {
        out_ << "\nNot plotted: " << r.error << ".";
        return;
    }
    out_ << "\nPlotted " << *path << ".";
}

}  // namespace wendu::host
