// SignPlacement: one press of a placement button of the signs dialog. It puts the chosen
// catalogue signs into the drawing in one of three ways:
//   - on a new mounting: the road axis is shown by two points, the post goes at a picked
//     point, a leader is drawn from there and the signs are stacked from the leader's end,
//     each with its description block beside it;
//   - on an existing sign: the new signs are stacked on top of a picked sign and join its
//     group;
//   - as plain blocks: the signs are stacked upright at a picked point, each scaled to a typed
//     height, with nothing else.
// The first two cross the signs out for the state Deleted, move everything they made to the
// state's layer and group it (W_RoadSign).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/host.h"
#include "signs/road_sign.h"

namespace wendu {

// The grey variant of a sign's block: the block code + suffix, made once per drawing as a copy
// of the sign's block in the grey of each colour, and used as it is when the drawing has it.
// Empty when the sign's block is missing or the variant cannot be made.
std::string EnsureGreyVariant(const std::string& code, const std::string& suffix);

class SignPlacement : public W_RoadSign {
  public:
    // mountingName from the last mounting chosen, mountingFolder the installation's mounting
    // folder, the rest empty or off.
    SignPlacement();

    std::vector<std::string> signFiles;  // full paths, in the order they are stacked
    std::string irradiationText;
    std::string sizeText;
    std::string mountingName;    // file title of the mounting drawing
    std::string mountingFolder;  // ends with a separator
    double axisAngle = 0;        // road axis; afterwards the up direction last used
    std::int32_t insertParallel = 0;
    std::int32_t greyFill = 0;
    std::string greySuffix = "_";

    // "Insert": axis points, the post's point, the leader, then the signs from its end.
    void insertOnNewMounting();
    // "Add Sign": the signs stacked on a picked sign, in the picked sign's group.
    void addToExistingSign();
    // "Insert as block": the signs upright at a picked point, each scaled to a typed height.
    // Whether a sign was placed.
    bool insertAsPlainBlocks();

    // One sign of the stack: placed at `stack` standing along the angle `up`, with its
    // description; `stack` moves to the sign's top. A sign whose drawing cannot be read is
    // skipped (the block library has said why) and `stack` stays.
    void placeSign(const std::string& signFile, Point3& stack, double up);

    // The up direction after the leader: the road axis when insertParallel is on or there is
    // no usable leader, else the direction of the leader's last segment. Stored as axisAngle.
    double upDirection(ObjectId leader);

    // For the state Deleted: a red cross over every sign recorded so far (not the posts and
    // not the descriptions); the crosses are recorded too.
    void crossOutSigns();

  private:
    // Cross-out when the state is Deleted, then the state's layer and the group.
    void finish(ObjectId existingGroup);
    // The block to insert for a sign code: the code, or its grey variant (made once).
    std::string blockFor(const std::string& code);
};

}  // namespace wendu
