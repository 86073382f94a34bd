#include "signals/signal_catalogue.h"

#include <cstdint>

#include "core/install_paths.h"

namespace wendu {

namespace {

constexpr SignalHeadRow kHeads[kSignalHeadCount] = {
    {"s_a1", 64049}, {"s_b1", 64050}, {"s_c1", 64051}, {"s_c2", 64080}, {"s_c3", 64053},
    {"s_c4", 64054}, {"s_c5", 64054}, {"s_c6", 64055}, {"s_c7", 64056}, {"s_c8", 64057},
    {"s_d1", 64059}, {"s_d2", 64060}, {"s_d3", 64061}, {"s_e1", 64062}, {"s_f1", 64063},
    {"s_g1", 64064}, {"s_g2", 64065}, {"s_g3", 64066}, {"s_g4", 64067}, {"s_g5", 64068},
    {"s_g6", 64069}, {"s_h1", 64070}, {"s_i1", 64071}, {"s_j1", 64072}, {"s_k1", 64073},
    {"s_l1", 64074}, {"s_m1", 64075}, {"s_n1", 64076}, {"s_o1", 64077}, {"s_p1", 64078},
};

}  // namespace

std::span<const SignalHeadRow> SignalHeadRows() {
    return kHeads;
}

std::vector<W_RoadSign> BuildSignalCatalogue() {
    std::vector<W_RoadSign> catalogue;
    catalogue.reserve(kSignalHeadCount);
    for (const SignalHeadRow& row : kHeads) {
        W_RoadSign& item = catalogue.emplace_back();
        item.name = row.name;
        item.iconNumber = row.icon;
    }
    return catalogue;
}

std::string SignalFolder() {
    return GetInstallPaths().installFolder() + "\\Swiatla\\";
}

}  // namespace wendu
