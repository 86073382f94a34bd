// The swept-path dialog "Trajektoria": the vehicles of the library with their dimensions (or
// a vehicle file of the user's own), forward or reverse, the clearance, the spacing of the
// body outlines and whether the run stops at full lock. "Draw" checks the fields and closes
// it with the choice; a field that is refused keeps the dialog open with a message.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "swept/swept_run.h"
#include "swept/vehicle_library.h"

namespace wendu::swept {

// What the dialog starts from: the choice made last in this session.
struct SweptChoice {
    std::string vehicle;  // the library vehicle's name
    std::string file;     // a vehicle file of the user's own; used when not empty
    SweptSettings settings;
};

class Trajektoria_dlg : public Dialog {
  public:
    static constexpr int kTemplateId = 64260;
    static constexpr int kVehicleList = 64261;
    static constexpr int kDimensions = 64262;
    static constexpr int kOwnFile = 64263;
    static constexpr int kDirection = 64264;
    static constexpr int kClearance = 64265;
    static constexpr int kStations = 64266;
    static constexpr int kStopAtLock = 64267;
    static constexpr int kDrawButton = kIdOk;
    static constexpr int kCloseButton = kIdCancel;

    Trajektoria_dlg(std::vector<VehicleEntry> library, SweptChoice start);

    void onInit() override;
    bool onChange(int controlId) override;
    void onOk() override;

    // After "Draw": the choice and the vehicle it names.
    const SweptChoice& choice() const { return choice_; }
    const Vehicle& vehicle() const { return vehicle_; }

    // A field's text as a number; none for anything else.
    static std::optional<double> numberOf(const std::string& text);

  private:
    void showDimensions();
    void refuse(const std::string& why);

    std::vector<VehicleEntry> library_;
    SweptChoice choice_;
    Vehicle vehicle_;
};

// The choice remembered for the next run in this session.
SweptChoice& RememberedSweptChoice();

}  // namespace wendu::swept
