// A drawing large enough to be written on several cores comes out as one pass writes it:
// every entity once, in model-space order, each sequence (attributes, vertices, their end)
// right behind its owner, and the text written again from what was read is the same text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

namespace wendu::host {
namespace {

TEST(LargeSave, ParallelPiecesAreWrittenInOrder) {
    Database db = Database::makeNew();
    Handle block = db.addBlock("Post");
    auto mark = std::make_unique<Circle>();
    mark->radius = 1;
    db.appendEntity(block, std::move(mark));
    std::vector<Handle> order;
    for (int i = 0; i < 40000; ++i) {
        switch (i % 3) {
            case 0: {
                auto l = std::make_unique<Line>();
                l->start = {double(i), 0, 0}, l->end = {double(i), 1, 0};
                order.push_back(db.appendToModelSpace(std::move(l)));
                break;
            }
            case 1: {
                auto p = std::make_unique<Polyline>();
                Handle h = db.appendToModelSpace(std::move(p));
                for (int k = 0; k < 3; ++k) {
                    auto v = std::make_unique<Vertex>();
                    v->position = {double(i), double(k), 0};
                    db.appendVertex(h, std::move(v));
                }
                order.push_back(h);
                break;
            }
            default: {
                auto ref = std::make_unique<Insert>();
                ref->block = "Post";
                ref->position = {double(i), 5, 0};
                Handle h = db.appendToModelSpace(std::move(ref));
                auto a = std::make_unique<Attrib>();
                a->tag = "NO";
                a->text = std::to_string(i);
                db.appendAttrib(h, std::move(a));
                order.push_back(h);
            }
        }
    }
    std::string text = writeDxf(db);
    Database back;
    ReadResult read = readDxf(text, back);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.repairs.empty()) << read.repairs.front();
    auto* space = back.getAs<BlockRecord>(back.modelSpace());
    ASSERT_EQ(space->entities, order);
    for (std::size_t i = 1; i < order.size(); i += 3) {
        auto* p = back.getAs<Polyline>(order[i]);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->vertices.size(), 3u);
        EXPECT_EQ(back.getAs<Vertex>(p->vertices[2])->position.y, 2);
    }
    auto* last = back.getAs<Insert>(order[order.size() - 2]);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->attribs.size(), 1u);
    EXPECT_EQ(back.getAs<Attrib>(last->attribs[0])->text, std::to_string(order.size() - 2));
    EXPECT_EQ(writeDxf(back), text);
}

}  // namespace
}  // namespace wendu::host
