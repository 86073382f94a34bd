#include "records/description_block.h"

#include "core/install_paths.h"
#include "drawing/block_library.h"
#include "records/drawing_settings.h"

namespace wendu {

std::string HorizontalDescriptionBlockName() {
    // Read afresh: a changed settings record takes effect at the next drawing step.
    return ReadDrawingSettings().horizontalDescriptionBlock;
}

ObjectId EnsureDescriptionBlock() {
    BlockDefinitionRef block(HorizontalDescriptionBlockName(),
                             GetInstallPaths().descriptionsFolder());
    return block.definition();
}

}  // namespace wendu
