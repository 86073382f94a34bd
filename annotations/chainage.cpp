#include "annotations/chainage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "controls/file_path.h"
#include "core/input.h"
#include "core/install_paths.h"
#include "drawing/drawing_services.h"
#include "geometry/toolkit.h"
#include "resources/string_table.h"
#include "records/text_compare.h"

namespace wendu {

namespace {

constexpr int kAxisPromptText = 64070;     // empty: only the pick prompt shows
constexpr int kStartChainageText = 64123;  // "\nPlease write begining kilometrage:"
constexpr int kDirectionText = 64124;      // "\nIs line direction consistent with road axis:"
constexpr int kYesText = 64125;            // "Yes"
constexpr int kNoText = 64126;             // "No"
constexpr char kMountingFolder[] = "Mounting\\";
constexpr int kXDataStringCode = 1000;
constexpr double kLabelOffsetFactor = 1.3;  // label centre below the post, in label heights

// The hundredths of a metre in a chainage magnitude, truncated. Products such as 0.29 × 100
// come out a hair below the whole number they stand for; a difference far below the drawing's
// precision (10⁻⁹ m, plus the rounding of the value itself) is taken as that whole number, so
// that a typed 12.29 stays 12.29 while 999.999 still gives 999.99.
double wholeHundredths(double magnitude) {
    const double scaled = magnitude * 100;
    return std::floor(scaled + 1e-7 + scaled * 1e-15);
}

// Where the post stands along the axis and how it is turned.
struct PostPlace {
    Point3 position;
    double rotation = 0;  // radians
    double along = 0;     // distance along the axis to the point nearest the post
};

std::optional<PostPlace> placeOf(ObjectId post, const Entity& axis) {
    Host& host = currentHost();
    Opened<Insert> reference = host.open<Insert>(post);
    if (!reference) return std::nullopt;
    PostPlace place;
    place.position = reference->position;
    place.rotation = degToRad(reference->rotation);
    reference.close();
    const std::optional<Point3> nearest = host.closestPointTo(axis, place.position, false);
    if (!nearest) return std::nullopt;
    const std::optional<double> param = host.paramAtPoint(axis, *nearest);
    if (!param) return std::nullopt;
    const std::optional<double> along = host.distAtParam(axis, *param);
    if (!along || !std::isfinite(*along) || !std::isfinite(place.rotation)) return std::nullopt;
    place.along = *along;
    return place;
}

// The length of the axis: the distance along it at its end.
std::optional<double> axisLength(const Entity& axis) {
    Host& host = currentHost();
    const std::optional<double> end = host.endParam(axis);
    if (!end) return std::nullopt;
    const std::optional<double> length = host.distAtParam(axis, *end);
    if (!length || !std::isfinite(*length)) return std::nullopt;
    return length;
}

void writeLabel(const std::string& text, const PostPlace& place, double height) {
    const Point3 centre =
        polarPoint(place.position, kLabelOffsetFactor * height, place.rotation - degToRad(90));
    const ObjectId label = CreatePlacedMText(text, centre, height, kAttachMiddleCenter);
    if (!label) return;
    Opened<MText> written = currentHost().open<MText>(label, OpenMode::Write);
    if (!written) return;
    written->rotation = place.rotation * 180 / piValue();
    written->hasRotation = true;
    written->hasDirection = false;
}

}  // namespace

std::optional<AxisChainage> ReadAxisChainage(ObjectId axis) {
    const std::optional<XDataList> data = GetXData(axis, kWenduApplication);
    if (!data) return std::nullopt;
    AxisChainage record;
    record.axis = axis;
    // Item 1 is the application's name; the kind text and the start chainage follow.
    if (data->size() > 1 && (*data)[1].code == kXDataStringCode)
        record.reversed = (*data)[1].value == kAxisReversed;
    if (data->size() > 2)
        if (std::optional<double> start = XDataRealValue((*data)[2])) record.startChainage = *start;
    return record;
}

bool WriteAxisChainage(const AxisChainage& record) {
    return SetXData(record.axis, {XDataApplication(kWenduApplication),
                                  XDataString(record.reversed ? kAxisReversed : kAxisForward),
                                  XDataReal(record.startChainage)});
}

std::optional<std::string> ChainageLabel(double chainage) {
    if (!std::isfinite(chainage)) return std::nullopt;
    const double hundredths = wholeHundredths(std::fabs(chainage));
    if (!std::isfinite(hundredths)) return std::nullopt;  // 1e308 m: beyond a hundredth's count
    const double kilometres = std::floor(hundredths / 100000);
    // 0 to 99999, exact while the hundredths are whole numbers a double holds exactly.
    const double rest = std::clamp(hundredths - kilometres * 100000, 0.0, 99999.0);
    const int metres = static_cast<int>(rest / 100);
    const int cents = static_cast<int>(rest - metres * 100.0);
    // A chainage that is zero in every written digit gets no sign.
    const bool negative = chainage < 0 && hundredths > 0;
    char text[400];
    std::snprintf(text, sizeof text, "km %s%.0f+%03d.%02d", negative ? "-" : "", kilometres, metres,
                  cents);
    return std::string(text);
}

double ChainageAt(const AxisChainage& record, double along, double length) {
    return (record.reversed ? length - along : along) + record.startChainage;
}

std::vector<std::string> PostBlockNames() {
    const FilePath folder(GetInstallPaths().templatesFolder() + kMountingFolder);
    std::vector<std::string> names = folder.fileTitles(currentHost().drawingExtension());
    names.push_back(kExtraPostName);
    return names;
}

void RunChainage() {
    Host& host = currentHost();
    const ObjectId axis = PickCurve(kAxisPromptText);
    if (!axis) return;

    std::vector<ObjectId> posts;
    SelectionSet selection = 0;
    if (SelectReferencesNamed(PostBlockNames(), selection) == kNormal) {
        IdsOfSelection(selection, posts);
        host.freeSelection(selection);
    }

    AxisChainage record;
    record.axis = axis;
    if (std::optional<AxisChainage> stored = ReadAxisChainage(axis)) {
        record = *stored;
    } else {
        // A fresh record at once; an axis that cannot take it is still labelled by.
        WriteAxisChainage(record);
    }

    const RealAnswer start =
        GetDistanceWithDefault(LoadText(kStartChainageText), record.startChainage);
    if (start.status != kNormal || !std::isfinite(start.value)) return;
    const std::string yes = LoadText(kYesText), no = LoadText(kNoText);
    const TextAnswer direction =
        GetKeyword(LoadText(kDirectionText), yes + " " + no, record.reversed ? no : yes);
    if (direction.status != kNormal) return;
    record.startChainage = start.value;
    record.reversed = SameTextIgnoringCase(direction.text, no);
    WriteAxisChainage(record);

    const DrawingSettings settings = ReadDrawingSettings();
    record.settings = &settings;
    const double height = std::isfinite(settings.descriptionScale) && settings.descriptionScale > 0
                              ? settings.descriptionScale
                              : 1.0;

    struct Label {
        std::string text;
        PostPlace place;
    };
    std::vector<Label> labels;
    {
        Opened<Entity> curve = host.open<Entity>(axis);
        if (!curve) return;
        const std::optional<double> length = axisLength(*curve);
        if (!length) return;
        for (ObjectId post : posts) {
            const std::optional<PostPlace> place = placeOf(post, *curve);
            if (!place) continue;
            const std::optional<std::string> text =
                ChainageLabel(ChainageAt(record, place->along, *length));
            if (text) labels.push_back({*text, *place});
        }
    }
    for (const Label& label : labels) writeLabel(label.text, label.place, height);
}

}  // namespace wendu
