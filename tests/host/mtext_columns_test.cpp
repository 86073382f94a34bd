// Columns of multi-line texts: read from the tags a file keeps (and written back unchanged),
// the lines flowed into static and dynamic columns, the extents and the picture covering them.
#include "host/text/mtext_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/database/dxf_tag.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/geometry/curve_geometry.h"
#include "host/render/renderer.h"
#include "host/text/text_metrics.h"

namespace wendu::host {
namespace {

constexpr double kSpacing = 10 * 5.0 / 3.0;  // between the baselines of 10 high lines

// The column tags of a file of the newest version, in the multi-line text subclass.
Tags subclassColumns(int type, int count, double width, double gutter, double definedHeight,
                     std::vector<double> heights = {}, bool autoHeight = false,
                     bool reversed = false) {
    Tags t{{100, "AcDbMText"},          {46, std::to_string(definedHeight)},
           {75, std::to_string(type)},  {76, std::to_string(count)},
           {78, reversed ? "1" : "0"},  {79, autoHeight ? "1" : "0"},
           {48, std::to_string(width)}, {49, std::to_string(gutter)}};
    if (!heights.empty()) {
        t.push_back({50, std::to_string(heights.size())});
        for (double h : heights) t.push_back({50, std::to_string(h)});
    }
    return t;
}

class Columns : public ::testing::Test {
  protected:
    MText mtext(const std::string& s, Tags columns, int attachment = 1) {
        MText m;
        m.contents = s;
        m.height = 10;
        m.attachment = attachment;
        m.editExtra() = std::move(columns);
        return m;
    }
    Database db = Database::makeNew();
    TextMetrics metrics;
};

TEST(MTextColumnTags, AreReadFromEachPlaceAFileKeepsThem) {
    struct Case {
        const char* name;
        Tags extra;
        std::vector<XDataApp> xdata;
        MTextColumns want;
    };
    MTextColumns dynamicManual;
    dynamicManual.type = MTextColumns::kDynamic;
    dynamicManual.count = 3;
    dynamicManual.width = 20;
    dynamicManual.gutter = 1;
    dynamicManual.definedHeight = 50;
    dynamicManual.heights = {20, 30, 0};
    MTextColumns staticThree = dynamicManual;
    staticThree.type = MTextColumns::kStatic;
    staticThree.heights.clear();
    staticThree.definedHeight = 100;
    MTextColumns reversedAuto = staticThree;
    reversedAuto.type = MTextColumns::kDynamic;
    reversedAuto.autoHeight = reversedAuto.flowReversed = true;
    reversedAuto.count = 2;
    reversedAuto.definedHeight = 40;
    Case cases[] = {
        {"subclass", subclassColumns(2, 3, 20, 1, 50, {20, 30, 0}), {}, dynamicManual},
        {"extended data",
         {},
         {{"ACAD",
           {{1000, "ACAD_MTEXT_COLUMN_INFO_BEGIN"},
            {1070, "75"},
            {1070, "1"},
            {1070, "79"},
            {1070, "0"},
            {1070, "76"},
            {1070, "3"},
            {1070, "78"},
            {1070, "0"},
            {1070, "48"},
            {1040, "20.0"},
            {1070, "49"},
            {1040, "1.0"},
            {1000, "ACAD_MTEXT_COLUMN_INFO_END"},
            {1000, "ACAD_MTEXT_COLUMNS_BEGIN"},
            {1070, "47"},
            {1070, "3"},
            {1005, "2E"},
            {1005, "2F"},
            {1000, "ACAD_MTEXT_COLUMNS_END"},
            {1000, "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN"},
            {1070, "46"},
            {1040, "100.0"},
            {1000, "ACAD_MTEXT_DEFINED_HEIGHT_END"}}}},
         staticThree},
        {"extended data heights",
         {},
         {{"ACAD",
           {{1000, "ACAD_MTEXT_COLUMN_INFO_BEGIN"},
            {1070, "75"},
            {1070, "2"},
            {1070, "76"},
            {1070, "3"},
            {1070, "48"},
            {1040, "20"},
            {1070, "49"},
            {1040, "1"},
            {1070, "50"},
            {1070, "3"},
            {1040, "20"},
            {1040, "30"},
            {1040, "0"},
            {1000, "ACAD_MTEXT_COLUMN_INFO_END"},
            {1000, "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN"},
            {1070, "46"},
            {1040, "50"},
            {1000, "ACAD_MTEXT_DEFINED_HEIGHT_END"}}}},
         dynamicManual},
        {"embedded object only",
         {{100, "AcDbMText"},
          {101, "Embedded Object"},
          {70, "1"},
          {10, "0"},
          {20, "0"},
          {30, "0"},
          {40, "20"},
          {41, "40"},
          {42, "41"},
          {43, "40"},
          {71, "2"},
          {72, "2"},
          {44, "20"},
          {45, "1"},
          {73, "1"},
          {74, "1"}},
         {},
         reversedAuto},
        // Settings outside the subclass (another subclass's 75) or without a type are no
        // columns; damaged numbers are taken as nothing rather than as huge or negative ones.
        {"other subclass", {{100, "AcDbOther"}, {75, "1"}, {76, "3"}}, {}, {}},
        {"no type", {{100, "AcDbMText"}, {76, "3"}, {48, "20"}}, {}, {}},
        {"none", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MText m;
        m.editExtra() = c.extra;
        m.editXData() = c.xdata;
        MTextColumns got = readMTextColumns(m);
        EXPECT_EQ(got.type, c.want.type);
        if (!c.want.active()) continue;
        EXPECT_EQ(got.count, c.want.count);
        EXPECT_EQ(got.autoHeight, c.want.autoHeight);
        EXPECT_EQ(got.flowReversed, c.want.flowReversed);
        EXPECT_DOUBLE_EQ(got.width, c.want.width);
        EXPECT_DOUBLE_EQ(got.gutter, c.want.gutter);
        EXPECT_DOUBLE_EQ(got.definedHeight, c.want.definedHeight);
        EXPECT_EQ(got.heights, c.want.heights);
    }
    MText damaged;
    damaged.editExtra() = {{100, "AcDbMText"}, {75, "1"},  {76, "99999999"},
                           {48, "nan"},        {49, "-4"}, {46, "inf"}};
    MTextColumns got = readMTextColumns(damaged);
    EXPECT_EQ(got.count, kMaxMTextColumns);
    EXPECT_EQ(got.width, 0);
    EXPECT_EQ(got.gutter, 0);
    EXPECT_EQ(got.definedHeight, 0);
}

// A file of the newest version gives the column heights as 50-groups after the column type;
// without a rotation before them, the first (the count) was taken for the rotation.
TEST(MTextColumnTags, HeightsAreNoRotationAndAreWrittenBack) {
    const std::string file =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1032\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n5\n2A\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n"
        "10\n0.0\n20\n0.0\n30\n0.0\n40\n10.0\n41\n62.0\n46\n0.0\n71\n1\n72\n5\n"
        "1\nHH\\PHH\\PHH\\PHH\\PHH\n73\n1\n44\n1.0\n"
        "75\n2\n76\n3\n78\n0\n79\n0\n48\n20.0\n49\n1.0\n50\n3\n50\n30.0\n50\n20.0\n50\n0.0\n"
        "101\nEmbedded Object\n70\n1\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n"
        "40\n62.0\n41\n0.0\n42\n62.0\n43\n30.0\n71\n2\n72\n3\n44\n20.0\n45\n1.0\n73\n0\n74\n0\n"
        "46\n30.0\n46\n20.0\n46\n0.0\n0\nENDSEC\n0\nEOF\n";
    Database db;
    ASSERT_TRUE(readDxf(file, db).ok);
    auto entities = db.getAs<BlockRecord>(db.modelSpace())->entities;
    ASSERT_EQ(entities.size(), 1u);
    const auto* m = db.getAs<MText>(entities[0]);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->hasRotation);
    MTextColumns c = readMTextColumns(*m);
    EXPECT_EQ(c.type, MTextColumns::kDynamic);
    EXPECT_EQ(c.heights, (std::vector<double>{30, 20, 0}));

    std::string written = writeDxf(db);
    EXPECT_NE(written.find("Embedded Object"), std::string::npos);
    Database again;
    ASSERT_TRUE(readDxf(written, again).ok);
    const auto* back =
        again.getAs<MText>(again.getAs<BlockRecord>(again.modelSpace())->entities[0]);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->extra(), m->extra());
    EXPECT_FALSE(back->hasRotation);
    EXPECT_EQ(writeDxf(again), written);
}

// "HH" lines 10 high, columns 30 wide with a 5 gutter unless the case says otherwise; the
// expected lines of each column in the order the text flows, and each column's left edge.
TEST_F(Columns, LinesFlowIntoColumnsAtTheirHeightsAndBreaks) {
    const std::string five = "HH\\PHH\\PHH\\PHH\\PHH";
    const std::string eight = five + "\\PHH\\PHH\\PHH";
    struct Case {
        const char* name;
        std::string contents;
        Tags columns;
        std::vector<int> lines;
        std::vector<double> lefts;
        int attachment = 1;
    } cases[] = {
        // 40 high: the third baseline (43.3 down) does not fit.
        {"static", five, subclassColumns(1, 3, 30, 5, 40), {2, 2, 1}, {0, 35, 70}},
        {"static, the last takes the rest",
         five,
         subclassColumns(1, 2, 30, 5, 40),
         {2, 3},
         {0, 35}},
        {"static, no height", five, subclassColumns(1, 3, 30, 5, 0), {5}, {0}},
        {"dynamic auto height grows columns",
         five,
         subclassColumns(2, 1, 30, 5, 40, {}, true),
         {2, 2, 1},
         {0, 35, 70}},
        {"dynamic heights",
         eight,
         subclassColumns(2, 3, 30, 5, 0, {30, 60, 0}),
         {2, 4, 2},
         {0, 35, 70}},
        {"dynamic, a height of 0 is unbounded",
         eight,
         subclassColumns(2, 2, 30, 5, 0, {30, 0}),
         {2, 6},
         {0, 35}},
        {"column breaks",
         "HH\\NHH\\PHH\\NHH",
         subclassColumns(1, 3, 30, 5, 100),
         {1, 2, 1},
         {0, 35, 70}},
        {"a break in the last static column stays",
         "HH\\NHH\\NHH",
         subclassColumns(1, 2, 30, 5, 100),
         {1, 2},
         {0, 35}},
        {"dynamic breaks add columns",
         "HH\\NHH\\NHH",
         subclassColumns(2, 1, 30, 5, 100, {}, true),
         {1, 1, 1},
         {0, 35, 70}},
        {"flow reversed",
         five,
         subclassColumns(1, 3, 30, 5, 40, {}, false, true),
         {2, 2, 1},
         {70, 35, 0}},
        {"top centre: all static columns centred",
         five,
         subclassColumns(1, 3, 30, 5, 40),
         {2, 2, 1},
         {-50, -15, 20},
         2},
        {"no columns", five, subclassColumns(0, 3, 30, 5, 40), {5}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MText m = mtext(c.contents, c.columns, c.attachment);
        m.location = {100, 200, 0};
        TextLayout l = metrics.layoutMText(db, m);
        ASSERT_EQ(l.columns.size(), c.lines.size());
        double lowest = 0, minX = 1e300, maxX = -1e300;
        for (std::size_t k = 0; k < c.lines.size(); ++k) {
            const TextColumn& col = l.columns[k];
            EXPECT_NEAR(col.left, c.lefts[k], 1e-9) << k;
            double used = 10 + (c.lines[k] - 1) * kSpacing;
            ASSERT_FALSE(col.box.empty);
            EXPECT_NEAR(col.box.maxY - col.box.minY, used, 1e-9) << k;
            EXPECT_NEAR(col.box.maxY, col.top, 1e-9) << k;
            EXPECT_GE(col.box.minX, col.left) << k;
            if (c.lefts.size() > 1) {
                EXPECT_LE(col.box.maxX, col.left + col.width) << k;
            }
            lowest = std::max(lowest, used);
            minX = std::min(minX, col.box.minX), maxX = std::max(maxX, col.box.maxX);
        }
        // The extents cover every column.
        auto x = entityExtents(db, m, &metrics);
        ASSERT_TRUE(x);
        EXPECT_NEAR(x->min.x, 100 + minX, 1e-9);
        EXPECT_NEAR(x->max.x, 100 + maxX, 1e-9);
        EXPECT_NEAR(x->max.y, 200, 1e-9);
        EXPECT_NEAR(x->min.y, 200 - lowest, 1e-9);
    }
}

// Columns wrap at their own width, not the whole text's; without a column width a static
// text's columns share its defined width less the gutters.
TEST_F(Columns, LinesWrapAtTheColumnWidth) {
    double word = metrics.layoutMText(db, mtext("HH HH", {})).box.maxX;
    MText m = mtext("HH HH HH HH", subclassColumns(1, 2, word + 3, 5, 1000));
    m.hasWidth = true;
    m.width = 1000;
    TextLayout l = metrics.layoutMText(db, m);
    ASSERT_EQ(l.columns.size(), 1u);
    EXPECT_NEAR(l.box.maxY - l.box.minY, 10 + kSpacing, 1e-9);  // two lines
    EXPECT_LE(l.box.maxX, word + 3);

    Tags noWidth = subclassColumns(1, 3, 0, 5, 10);
    m = mtext("HH HH HH HH HH HH", noWidth);
    m.hasWidth = true;
    m.width = 3 * (word + 3) + 10;
    l = metrics.layoutMText(db, m);
    ASSERT_EQ(l.columns.size(), 3u);
    EXPECT_NEAR(l.columns[1].left, word + 3 + 5, 1e-9);
    EXPECT_NEAR(l.columns[2].left, 2 * (word + 3) + 10, 1e-9);
}

// The picture's ink of each column lies in that column's box, and each column has ink.
TEST_F(Columns, PictureInksEachColumnInItsBox) {
    auto m = std::make_unique<MText>(
        mtext("Road works\\PAhead\\Pgy\\NDetour\\PRight", subclassColumns(1, 3, 60, 10, 40)));
    m->location = {10, 20, 0};
    m->style = "Standard";
    MText copy = *m;
    db.appendToModelSpace(std::move(m));
    TextLayout l = metrics.layoutMText(db, copy);
    ASSERT_EQ(l.columns.size(), 3u);
    auto x = entityExtents(db, copy, &metrics);
    ASSERT_TRUE(x);
    const int size = 600;
    double side = 1.2 * std::max(x->max.x - x->min.x, x->max.y - x->min.y);
    double cx = (x->min.x + x->max.x) / 2, cy = (x->min.y + x->max.y) / 2;
    RenderOptions o;
    o.width = o.height = size;
    o.margin = 0;
    o.window = Extents{{cx - side / 2, cy - side / 2, 0}, {cx + side / 2, cy + side / 2, 0}};
    o.metrics = &metrics;
    Host::Bitmap bitmap;
    ASSERT_TRUE(renderToBitmap(db, o, bitmap).ok);
    double pixel = side / size, tol = 1.5 * pixel;
    std::vector<int> inked(l.columns.size());
    int stray = 0;
    for (int r = 0; r < bitmap.height; ++r)
        for (int c = 0; c < bitmap.width; ++c) {
            if (bitmap.pixels[static_cast<std::size_t>(r) * size + c] == 0xFFFFFF) continue;
            double px = cx - side / 2 + (c + 0.5) * pixel, py = cy + side / 2 - (r + 0.5) * pixel;
            bool in = false;
            for (std::size_t k = 0; k < l.columns.size(); ++k) {
                const TextBox& b = l.columns[k].box;
                if (px >= 10 + b.minX - tol && px <= 10 + b.maxX + tol && py >= 20 + b.minY - tol &&
                    py <= 20 + b.maxY + tol)
                    ++inked[k], in = true;
            }
            stray += in ? 0 : 1;
        }
    EXPECT_EQ(stray, 0);
    for (std::size_t k = 0; k < inked.size(); ++k) EXPECT_GT(inked[k], 0) << k;
}

// The corpus files' columns: a file written for an older version keeps each further column
// as a text of its own, placed where the program that wrote it laid that column out. The
// columns of the first text must land on them, and hold the first text's lines in the first.
TEST(MTextColumnCorpus, ColumnsLandWhereTheFileLinksTheirTexts) {
    for (const char* name : {"columns_R2007.dxf", "mtext_columns_R2000.dxf"}) {
        SCOPED_TRACE(name);
        Database db;
        ASSERT_TRUE(
            readDxfFile(std::string(WENDU_SOURCE_DIR) + "/tests/corpus/dxf/good/" + name, db).ok);
        TextMetrics metrics;
        int checked = 0, flowed = 0;
        for (Handle h : db.getAs<BlockRecord>(db.modelSpace())->entities) {
            const auto* m = db.getAs<MText>(h);
            if (!m) continue;
            MTextColumns c = readMTextColumns(*m);
            std::vector<Handle> linked;
            for (const XDataApp& app : m->xdata()) {
                bool in = false;
                for (const Tag& t : app.tags) {
                    if (t.code == 1000) in = t.value == "ACAD_MTEXT_COLUMNS_BEGIN";
                    if (in && t.code == 1005)
                        if (auto link = parseHandle(t.value)) linked.push_back(*link);
                }
            }
            if (!c.active() || linked.empty()) continue;
            SCOPED_TRACE(m->contents.substr(0, 40));
            TextLayout l = metrics.layoutMText(db, *m);
            ASSERT_FALSE(l.columns.empty());
            bool allInFirst = true;
            for (std::size_t k = 1; k < l.columns.size(); ++k) {
                allInFirst &= l.columns[k].box.empty;
                if (k - 1 >= linked.size()) continue;
                const auto* next = db.getAs<MText>(linked[k - 1]);
                ASSERT_TRUE(next);
                EXPECT_NEAR(m->location.x + l.columns[k].left, next->location.x, 1e-6) << k;
                EXPECT_NEAR(m->location.y + l.columns[k].top, next->location.y, 1e-6) << k;
                ++checked;
            }
            // The file's own further columns are empty when the first text holds all of it
            // (then it flows); otherwise the first text fits its first column.
            bool linkedEmpty = true;
            for (Handle link : linked)
                if (const auto* t = db.getAs<MText>(link)) linkedEmpty &= t->contents.empty();
            if (linkedEmpty) {
                ++flowed;
                EXPECT_GT(l.columns.size(), 1u);
                for (std::size_t k = 0; k + 1 < l.columns.size(); ++k) {
                    double limit = c.heightOf(k);
                    if (limit > 0) {
                        EXPECT_LE(l.columns[k].top - l.columns[k].box.minY, limit + 0.3 * m->height)
                            << k;
                    }
                }
            } else {
                EXPECT_TRUE(allInFirst);
            }
            auto x = entityExtents(db, *m, &metrics);
            ASSERT_TRUE(x);
            EXPECT_NEAR(x->min.x - m->location.x, l.box.minX, 1e-6);
            EXPECT_NEAR(x->max.x - m->location.x, l.box.maxX, 1e-6);
        }
        EXPECT_GT(checked, 0);
        if (std::string(name) == "mtext_columns_R2000.dxf") {
            EXPECT_EQ(flowed, 2);
        }
    }
}

}  // namespace
}  // namespace wendu::host
