// A swept-path run put into the drawing: each kind of line on a layer of its own, every line a
// lightweight polyline with bulges, the whole run one anonymous group. Drawing units are metres.
#pragma once

#include <string>
#include <vector>

#include "core/host.h"
#include "swept/swept_run.h"

namespace wendu::swept {

inline constexpr char kPathLayer[] = "W_Trajektoria_Tor";            // the guide path
inline constexpr char kWheelLayer[] = "W_Trajektoria_Kola";          // every wheel's track
inline constexpr char kBodyLayer[] = "W_Trajektoria_Obrys";          // outlines at stations
inline constexpr char kEnvelopeLayer[] = "W_Trajektoria_Obwiednia";  // the body's envelope
inline constexpr char kClearanceLayer[] = "W_Trajektoria_Zapas";     // grown by the clearance
inline constexpr char kLockLayer[] = "W_Trajektoria_Blokada";        // lock exceeded
inline constexpr char kKerbLayer[] = "W_Trajektoria_Kolizja";        // envelope over a kerb

struct DrawnRun {
    ObjectId group = 0;
    ObjectId envelope = 0;  // none when the run has no envelope
    std::vector<ObjectId> entities;
};

// Draws the run in model space, making the layers it needs. The group is none when the drawing
// refused it; the entities are drawn all the same.
DrawnRun drawSweptRun(const SweptRun& run);

// Where the envelope crosses each kerb (lines, arcs, polylines), each place marked on the kerb
// layer and the mark added to the run's group. Returns the places.
std::vector<Vec2> markKerbCrossings(DrawnRun& drawn, const std::vector<ObjectId>& kerbs);

}  // namespace wendu::swept
