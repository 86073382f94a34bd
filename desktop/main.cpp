// The `wendu-desktop` program: the plug-in in a CAD window over a drawing.
//   wendu-desktop [DRAWING.dxf] [--install-dir DIR] [--registry FILE] [--window x1,y1,x2,y2]
// --window: the part of the drawing shown first (the drawing's extents otherwise).
#include <QApplication>
#include <cstdio>
#include <optional>
#include <string>

#include "desktop/main_window.h"
#include "host/session/registry_file.h"
#include "host/session/shipped_data.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Wendu");
    QApplication::setApplicationName("wendu-desktop");
    wendu::host::HostOptions options;
    options.registryFile = wendu::host::defaultRegistryPath();
    options.shippedDataDir = wendu::host::shippedDataDir(WENDU_SHIPPED_DATA);
    options.desktop = true;
    std::string drawing;
    std::optional<wendu::host::Box> window;
    QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        std::string a = args[i].toStdString();
        if ((a == "--install-dir" || a == "--registry") && i + 1 < args.size()) {
            (a == "--install-dir" ? options.installDir : options.registryFile) =
                args[++i].toStdString();
        } else if (a == "--window" && i + 1 < args.size()) {
            QStringList n = args[++i].split(',');
            bool ok = n.size() == 4;
            double v[4] = {};
            for (int k = 0; ok && k < 4; ++k) v[k] = n[k].toDouble(&ok);
            if (!ok || v[0] == v[2] || v[1] == v[3]) {
                std::fprintf(stderr, "wendu-desktop: --window needs x1,y1,x2,y2 of a window\n");
                return 2;
            }
            window.emplace();
            window->add({v[0], v[1], 0});
            window->add({v[2], v[3], 0});
        } else if (a.rfind("--", 0) == 0 || !drawing.empty()) {
            std::fprintf(stderr,
                         "usage: wendu-desktop [DRAWING.dxf] [--install-dir DIR] [--registry FILE] "
                         "[--window x1,y1,x2,y2]\n");
            return 2;
        } else {
            drawing = a;
        }
    }
    wendu::host::Database db = wendu::host::Database::makeNew();
    wendu::desktop::MainWindow main(db, options);
    if (!drawing.empty() && !main.openDrawing(QString::fromStdString(drawing))) {
        std::fprintf(stderr, "wendu-desktop: cannot open %s\n", drawing.c_str());
        return 2;
    }
    main.show();
    if (window) {
        QApplication::processEvents();  // laid out: the canvas has its size
        main.canvas()->zoomTo(*window);
    }
    main.run();
    return 0;
}
