// The parse-only peer of our loader: dxflib (Debian's libdxflib-dev) reads a drawing and this
// program only counts what it is handed, keeping no model. Our load and save are measured
// against it on the same file in the same run (bench/make_report.py).
//
//   bench_dxflib_count FILE.dxf     prints "result seconds=S entities=N peak_kb=K"
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_support.h"

namespace {

// Counts every entity and vertex the reader reports; nothing is kept.
struct Counter : DL_CreationAdapter {
    long entities = 0, parts = 0;
    void addPoint(const DL_PointData&) override { ++entities; }
    void addLine(const DL_LineData&) override { ++entities; }
    void addXLine(const DL_XLineData&) override { ++entities; }
    void addRay(const DL_RayData&) override { ++entities; }
    void addArc(const DL_ArcData&) override { ++entities; }
    void addCircle(const DL_CircleData&) override { ++entities; }
    void addEllipse(const DL_EllipseData&) override { ++entities; }
    void addPolyline(const DL_PolylineData&) override { ++entities; }
    void addVertex(const DL_VertexData&) override { ++parts; }
    void addSpline(const DL_SplineData&) override { ++entities; }
    void addInsert(const DL_InsertData&) override { ++entities; }
    void addTrace(const DL_TraceData&) override { ++entities; }
    void add3dFace(const DL_3dFaceData&) override { ++entities; }
    void addSolid(const DL_SolidData&) override { ++entities; }
    void addMText(const DL_MTextData&) override { ++entities; }
    void addText(const DL_TextData&) override { ++entities; }
    void addAttribute(const DL_AttributeData&) override { ++parts; }
    void addLeader(const DL_LeaderData&) override { ++entities; }
    void addHatch(const DL_HatchData&) override { ++entities; }
    void addHatchEdge(const DL_HatchEdgeData&) override { ++parts; }
    void addImage(const DL_ImageData&) override { ++entities; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_dxflib_count FILE.dxf\n");
        return 2;
    }
    Counter counter;
    DL_Dxf dxf;
    auto start = std::chrono::steady_clock::now();
    bool ok = dxf.in(argv[1], &counter);
    double seconds = wendu::bench::secondsSince(start);
    if (!ok) {
        std::fprintf(stderr, "bench_dxflib_count: cannot read %s\n", argv[1]);
        return 1;
    }
    std::printf("result seconds=%.6f entities=%ld parts=%ld peak_kb=%ld\n", seconds,
                counter.entities, counter.parts, wendu::bench::statusKb("VmHWM"));
    return 0;
}
