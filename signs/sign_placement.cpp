#include "signs/sign_placement.h"

#include <cmath>
#include <optional>

#include "core/input.h"
#include "drawing/block_library.h"
#include "drawing/drawing_services.h"
#include "geometry/toolkit.h"
#include "records/dialog_memory.h"
#include "records/object_states.h"
#include "records/text_compare.h"
#include "resources/string_table.h"
#include "signs/sign_catalogue.h"

namespace wendu {

namespace {

constexpr int kInsertionPointText = 64023;  // "\nPick insertion point"
constexpr int kAxisFirstText = 64026;       // "\nPick first point parallel to road axis:"
constexpr int kAxisSecondText = 64027;      // "\nPick second point parallel to road axis:"
constexpr int kOfMountingText = 64146;      // "of sign mounting"
constexpr int kHeightText = 64004;          // "Height"
constexpr int kSymbolTag = 64015;           // "Symbol"
constexpr int kSizeTag = 64052;             // "Size"
constexpr int kStateTag = 64053;            // "State"
constexpr int kIrradiationTag = 64054;      // "Irradiation"

constexpr double kSignScale = 5;
constexpr double kMountingScale = 20;
constexpr double kDefaultPlainHeight = 1.0;
constexpr int kCrossColor = 1;
constexpr double kCrossWidth = 0.5;
// A leader segment or sign height at most this long has no direction or size to go by.
constexpr double kTiny = 1e-9;

double quarterTurn() {
    return piValue() / 2;
}

bool finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The folder of a sign file, with its separator at the end.
std::string folderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::vector<Point3> leaderVertices(ObjectId leader) {
    if (auto opened = currentHost().open<Leader>(leader)) return opened->vertices;
    return {};
}

std::optional<Extents> extentsOf(ObjectId entity) {
    Opened<Entity> opened = currentHost().open<Entity>(entity);
    if (!opened) return std::nullopt;
    std::optional<Extents> extents = currentHost().extents(*opened);
    if (!extents || !finite(extents->min) || !finite(extents->max)) return std::nullopt;
    return extents;
}

// A lightweight polyline from one corner to another turned by `rotation` about `centre`.
ObjectId crossLine(const Point2& from, const Point2& to, double rotation, const Point3& centre) {
    const double c = std::cos(rotation), s = std::sin(rotation);
    auto turned = [&](const Point2& p) {
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        return Point2{centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
    };
    const ObjectId id = CreatePolyline({turned(from), turned(to)});
    if (auto line = currentHost().open<LwPolyline>(id, OpenMode::Write)) {
        line->color = kCrossColor;
        line->constantWidth = kCrossWidth;
        line->hasConstantWidth = true;
    }
    return id;
}

// Scales a block reference (with its attributes) by `factor` about `centre`.
bool scaleReference(ObjectId reference, double factor, const Point3& centre) {
    Opened<Insert> insert = currentHost().open<Insert>(reference, OpenMode::Write);
    if (!insert) return false;
    Matrix m;
    for (int i = 0; i < 3; ++i) m.m[i][i] = factor;
    m.m[0][3] = centre.x * (1 - factor);
    m.m[1][3] = centre.y * (1 - factor);
    m.m[2][3] = centre.z * (1 - factor);
    return currentHost().transformBy(*insert, m);
}

}  // namespace

SignPlacement::SignPlacement() : mountingName(LastMounting()), mountingFolder(MountingFolder()) {}

std::string EnsureGreyVariant(const std::string& code, const std::string& suffix) {
    BlockDefinitionRef grey(code + suffix);
    if (grey.LookUp()) return grey.name();  // made before: used as it is
    BlockDefinitionRef sign(code);
    if (!sign.LookUp() || !grey.CreateEmpty()) return {};
    grey.CopyContentsFrom(sign);
    grey.MakeGrey();
    return grey.name();
}

std::string SignPlacement::blockFor(const std::string& code) {
    if (!greyFill) return code;
    const std::string grey = EnsureGreyVariant(code, greySuffix);
    return grey.empty() ? code : grey;
}

void SignPlacement::placeSign(const std::string& signFile, Point3& stack, double up) {
    const std::string code = DrawingFileTitle(signFile);
    if (code.empty() || ImportBlockFromFile(code, folderOf(signFile)) != kDbOk) return;
    const DrawingSettings& s = settings();
    const double scale = kSignScale * s.signFactor * s.unitFactor;
    const ObjectId sign = InsertBlockReference(blockFor(code), stack, {scale, scale, scale}, 0);
    if (!sign) return;
    PromptAttributeValues(sign);
    addId(sign);

    // Measured upright, before the sign is turned to the up direction.
    double h = 0, w = 0;
    if (const std::optional<Extents> e = extentsOf(sign)) {
        h = std::abs(e->max.y - e->min.y);
        w = std::abs(e->max.x - e->min.x);
    }
    const Point3 top = polarPoint(stack, h, up);
    const Point3 middle = pointTowards(stack, top, h / 2);
    const Point3 anchor = polarPoint(middle, 0.75 * w, up - quarterTurn());
    RotateReference(sign, up - quarterTurn(), std::nullopt);

    const std::string& description = s.verticalDescriptionBlock;
    if (ImportBlockFromFile(description, descriptionFolder()) == kDbOk) {
        const double d = s.descriptionScale;
        const ObjectId label =
            InsertBlockReference(description, anchor, {d, d, d}, up - quarterTurn());
        if (label) {
            addId(label);
            TagValueTable texts;
            texts.add(LoadText(kSymbolTag), code);
            texts.add(LoadText(kStateTag), stateText().substr(0, 4) + ".");
            texts.add(LoadText(kSizeTag), sizeText);
            texts.add(LoadText(kIrradiationTag), irradiationText);
            SetAttributesFromTable(label, texts);
        }
    }
    stack = top;
}

double SignPlacement::upDirection(ObjectId leader) {
    const std::vector<Point3> vertices = leaderVertices(leader);
    if (!insertParallel && vertices.size() >= 2) {
        const Point3& from = vertices[vertices.size() - 2];
        const Point3& to = vertices.back();
        if (std::hypot(to.x - from.x, to.y - from.y) > kTiny) axisAngle = angleOf(from, to);
    }
    return axisAngle;
}

void SignPlacement::crossOutSigns() {
    const std::vector<ObjectId> scanned = createdIds();
    const std::string& description = settings().verticalDescriptionBlock;
    for (ObjectId id : scanned) {
        double rotation = 0;
        {
            Opened<Insert> insert = currentHost().open<Insert>(id);
            if (!insert) continue;
            rotation = degToRad(insert->rotation);
        }
        const std::string block = BlockNameOf(id);
        if (SameTextIgnoringCase(block, description) || SameTextIgnoringCase(block, mountingName))
            continue;
        const std::optional<Extents> e = extentsOf(id);
        if (!e || !std::isfinite(rotation)) continue;
        const Point3 centre{(e->min.x + e->max.x) / 2, (e->min.y + e->max.y) / 2, e->min.z};
        addId(crossLine({e->min.x, e->min.y}, {e->max.x, e->max.y}, rotation, centre));
        addId(crossLine({e->min.x, e->max.y}, {e->max.x, e->min.y}, rotation, centre));
    }
}

void SignPlacement::finish(ObjectId existingGroup) {
    if (SameTextIgnoringCase(stateText(), StateText(kStateDeleted))) crossOutSigns();
    applyStateLayer();
    group(existingGroup);
}

void SignPlacement::insertOnNewMounting() {
    const PointAnswer first = GetPointWcs(kAxisFirstText);
    if (first.status != kNormal) return;
    const PointAnswer second = GetPointWcs(kAxisSecondText, &first.point);
    if (second.status != kNormal) return;
    axisAngle = angleOf(first.point, second.point);

    const PointAnswer foot =
        GetPointWcs(LoadText(kInsertionPointText) + " " + LoadText(kOfMountingText), nullptr, true);
    if (foot.status != kNormal) return;

    BlockDefinitionRef mounting(mountingName);
    if (!mounting.LookUp()) {
        mounting.ImportFromFile(mountingFolder);
        mounting.LookUp();
    }
    if (mounting.definition()) {
        const DrawingSettings& s = settings();
        const double scale = kMountingScale * s.mountingFactor * s.unitFactor;
        addId(InsertBlockReference(mounting.name(), foot.point, {scale, scale, scale},
                                   upDirection(0) - quarterTurn()));
        const ObjectId leader = leaderFromPoint(foot.point, false);
        const double up = upDirection(leader);
        // Without a leader the signs stand on the post's point.
        const std::vector<Point3> vertices = leaderVertices(leader);
        Point3 stack = vertices.empty() ? foot.point : vertices.back();
        for (const std::string& file : signFiles) placeSign(file, stack, up);
    }
    finish(0);
}

void SignPlacement::addToExistingSign() {
    const ObjectId picked = PickEntity();
    if (!picked) return;
    Point3 position;
    double rotation = 0;
    {
        Opened<Insert> insert = currentHost().open<Insert>(picked);
        if (!insert) return;
        position = insert->position;
        rotation = degToRad(insert->rotation);
    }
    const ObjectId existingGroup = FindOwningGroup(picked);
    const double up = rotation + quarterTurn();
    Point3 stack = polarPoint(position, ReferenceHeight(picked), up);
    if (!finite(stack) || !std::isfinite(up)) return;
    for (const std::string& file : signFiles) placeSign(file, stack, up);
    finish(existingGroup);
}

bool SignPlacement::insertAsPlainBlocks() {
    const PointAnswer picked = GetPointWcs(kInsertionPointText);
    if (picked.status != kNormal) return false;
    const Point3 base = WcsToUcs(picked.point);
    double height = 0;
    for (;;) {
        const RealAnswer answer =
            GetDistanceWithDefault(LoadText(kHeightText), kDefaultPlainHeight, &base);
        if (answer.status != kNormal) return false;
        height = answer.value;
        if (std::isfinite(height) && height > 0) break;
        // A height that is not a positive number gives no size to scale to: asked again.
        currentHost().print("\nThe height must be greater than zero.");
    }
    currentHost().print("\n" + std::to_string(signFiles.size()));

    Point3 point = picked.point;
    bool placedBefore = false;
    for (const std::string& file : signFiles) {
        const std::string code = DrawingFileTitle(file);
        if (!code.empty() && ImportBlockFromFile(code, folderOf(file)) == kDbOk) {
            const ObjectId sign = InsertBlockReference(code, point, {1, 1, 1}, 0);
            const double own = sign ? ReferenceHeight(sign) : 0;
            if (own > kTiny && std::isfinite(height / own)) {
                scaleReference(sign, height / own, point);
                placedBefore = true;
            } else if (sign) {
                // No height to scale by: the sign is left out rather than blown up.
                currentHost().erase(sign);
                currentHost().print("\nThe sign drawing " + file +
                                    " has no height to scale by; it was left out.");
            }
        }
        if (placedBefore) point.y += height;
    }
    return placedBefore;
}

}  // namespace wendu
