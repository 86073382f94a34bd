// Vehicle files: what the reader takes and refuses, the shipped library within the Polish
// limits, and a user's own file found exactly as a shipped one.
#include "swept/vehicle_library.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/headless_session.h"

namespace wendu::swept {
namespace {

namespace fs = std::filesystem;

TEST(VehicleFile, ReadsTheUnitsAndRefusesWhatCannotBeDriven) {
    struct Case {
        const char* json;
        const char* refusal;  // a part of the reason; empty: read
    };
    const Case cases[] = {
        {R"({"name": "car", "units": [{"wheelbase": 2.7, "front_overhang": 0.9,
            "rear_overhang": 1.0, "width": 1.8, "track": 1.5, "max_steer_deg": 35}]})",
         ""},
        // A drawbar trailer's body starts behind its coupling.
        {R"({"units": [{"wheelbase": 5, "width": 2.55, "max_steer_deg": 35},
            {"hitch_offset": 2, "wheelbase": 5.75, "front_overhang": -0.85, "width": 2.55}],
            "sources": {"wheelbase": "a note the reader skips"}})",
         ""},
        {R"({"units": [{"wheelbase": 5, "width": 2.55},
            {"hitch_offset": 2, "wheelbase": 3, "front_overhang": -3, "width": 2.55}]})",
         "reach ahead of its axle"},
        {R"({"units": [{"wheelbase": 2.7, "front_overhang": -0.1, "width": 1.8}]})", "negative"},
        {R"({"units": [{"wheelbase": 0, "width": 1.8}]})", "wheelbase"},
        {R"({"units": [{"wheelbase": 2.7, "width": 1.8, "track": 2.0}]})", "track"},
        {R"({"units": [{"wheelbase": 2.7, "width": 1.8, "max_steer_deg": 90}]})", "lock"},
        {R"({"units": [{"wheelbase": "2.7", "width": 1.8}]})", "must be a number"},
        {R"({"name": "nothing", "units": []})", "no \"units\""},
        {R"([1, 2])", "an object"},
        {R"({"units": [{"wheelbase": 2.7, "width": 1.8})", "at character"},
        {"", "at character"},
    };
    for (const Case& c : cases) {
        std::string why;
        auto v = parseVehicle(c.json, why);
        if (*c.refusal == 0) {
            EXPECT_TRUE(v) << c.json << ": " << why;
        } else {
            EXPECT_FALSE(v) << c.json;
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.json << ": " << why;
        }
    }
}

class VehicleLibrary : protected test_support::HeadlessSession<>, public ::testing::Test {
  protected:
    VehicleLibrary() : HeadlessSession("wendu_vehicles_") {}
    void startIn(const std::string& installDir) {
        host::HostOptions options;
        options.installDir = installDir;
        startSession("", options);
    }
};

// Directive 96/53/EC Annex I 1.1 and 1.2, in Poland the regulation on the technical conditions
// of vehicles (Dz.U. 2003 nr 32 poz. 262 as amended, par. 2): a single vehicle 12.00 m, a
// tractor with a semi-trailer 16.50 m, a road train and an articulated bus 18.75 m, 2.55 m wide.
TEST_F(VehicleLibrary, EveryShippedVehicleReadsAndKeepsToTheLegalDimensions) {
    startIn(std::string(WENDU_SOURCE_DIR) + "/data");
    std::vector<std::string> problems;
    const std::vector<VehicleEntry> library = LoadVehicleLibrary(problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    struct Limit {
        const char* name;
        std::size_t units;
        double length;  // the legal limit
        double named;   // the length the name gives; 0 when it gives none
    };
    const Limit limits[] = {
        {"Passenger car", 1, 12.0, 0},
        {"Delivery van", 1, 12.0, 0},
        {"Rigid truck 10 m", 1, 12.0, 10.0},
        {"Rigid truck 12 m", 1, 12.0, 12.0},
        {"Bus 12 m", 1, 12.0, 12.0},
        {"Articulated bus 18 m", 2, 18.75, 0},
        {"Tractor with semi-trailer 16.5 m", 2, 16.5, 16.5},
        {"Road train 18.75 m", 2, 18.75, 18.75},
        {"Refuse truck", 1, 12.0, 0},
        {"Fire engine", 1, 12.0, 0},
    };
    for (const Limit& limit : limits) {
        const VehicleEntry* found = nullptr;
        for (const VehicleEntry& e : library)
            if (e.vehicle.name == limit.name) found = &e;
        ASSERT_TRUE(found) << limit.name;
        const Vehicle& v = found->vehicle;
        EXPECT_EQ(v.units.size(), limit.units) << limit.name;
        EXPECT_LE(v.overallLength(), limit.length + 1e-9) << limit.name;
        if (limit.named > 0) {
            EXPECT_NEAR(v.overallLength(), limit.named, 1e-9) << limit.name;
        }
        for (const Unit& u : v.units) EXPECT_LE(u.width, 2.55) << limit.name;
        EXPECT_GT(v.units[0].maxSteerDeg, 20) << limit.name;
        EXPECT_LT(v.units[0].maxSteerDeg, 55) << limit.name;
    }
}

TEST_F(VehicleLibrary, FindsByNameOrFileNameAndTakesAUsersOwnFile) {
    fs::create_directories(dir / "Vehicles");
    const char* bus = R"({"name": "Midi bus", "units": [{"wheelbase": 4.5, "front_overhang": 2.0,
        "rear_overhang": 2.5, "width": 2.4, "track": 2.0, "max_steer_deg": 48}]})";
    std::ofstream(dir / "Vehicles" / "midi.json") << bus;
    std::ofstream(dir / "Vehicles" / "broken.json") << "{\"units\": 3}";
    std::ofstream(dir / "own.json") << R"({"units": [{"wheelbase": 3.0, "width": 2.0}]})";
    startIn(dir.string());
    std::vector<std::string> problems;
    EXPECT_EQ(LoadVehicleLibrary(problems).size(), 1u);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("broken.json"), std::string::npos) << problems[0];
    for (const char* name : {"Midi bus", "midi BUS", "midi", "MIDI.json"}) {
        std::string why;
        auto v = FindVehicle(name, why);
        ASSERT_TRUE(v) << name << ": " << why;
        EXPECT_EQ(v->name, "Midi bus");
        EXPECT_DOUBLE_EQ(v->units[0].wheelbase, 4.5);
    }
    std::string why;
    auto own = FindVehicle((dir / "own.json").string(), why);
    ASSERT_TRUE(own) << why;
    EXPECT_EQ(own->name, "own");                 // a file without a name is named after itself
    EXPECT_DOUBLE_EQ(own->units[0].track, 2.0);  // no track given: the wheels at the sides
    EXPECT_FALSE(FindVehicle("Tram", why));
    EXPECT_NE(why.find("no vehicle \"Tram\""), std::string::npos) << why;
}

}  // namespace
}  // namespace wendu::swept
