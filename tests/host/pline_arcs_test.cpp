// The headless host's PLINE draws tangent arcs after "Arc" and straight segments after "Line".
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "host/session/headless_host.h"

namespace wendu::host {
namespace {

TEST(PlineArcs, ArcsAreTangentToTheSegmentBeforeThem) {
    Database db = Database::makeNew();
    // A straight along x, a quarter turn to the left, a half turn back to the right, and a
    // straight again; "Arc" before the first segment starts tangent to the x axis.
    ScriptSource source("test",
                        "PLINE\n0,0\n10,0\nArc\n20,10\n30,10\nLine\n30,0\n\n"
                        "PLINE\n0,0\nA\n-10,10\n\n");
    std::ostringstream out;
    HeadlessHost host(db, source, out, HostOptions{});
    ASSERT_TRUE(host.runCommands()) << host.error() << out.str();
    std::vector<const LwPolyline*> plines;
    for (Handle h : db.getAs<BlockRecord>(db.modelSpace())->entities)
        if (auto* p = db.getAs<LwPolyline>(h)) plines.push_back(p);
    ASSERT_EQ(plines.size(), 2u);
    const auto& v = plines[0]->vertices;
    ASSERT_EQ(v.size(), 5u);
    const double quarter = std::tan(M_PI / 8);
    EXPECT_EQ(v[0].bulge, 0);
    EXPECT_NEAR(v[1].bulge, quarter, 1e-12);  // heading 0 -> 90 degrees, to the left
    EXPECT_NEAR(v[2].bulge, -1, 1e-12);       // heading 90 -> 270: a half turn to the right
    EXPECT_EQ(v[3].bulge, 0);
    EXPECT_NEAR(v[4].x, 30, 1e-12);
    // From (0, 0), heading along x, to (-10, 10): three quarters of a turn to the left.
    ASSERT_EQ(plines[1]->vertices.size(), 2u);
    EXPECT_NEAR(plines[1]->vertices[0].bulge, std::tan(3 * M_PI / 8), 1e-12);
}

}  // namespace
}  // namespace wendu::host
