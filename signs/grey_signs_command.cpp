#include "signs/grey_signs_command.h"

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/input.h"
#include "drawing/drawing_services.h"
#include "signs/catalogue_roots.h"
#include "signs/sign_catalogue.h"
#include "signs/sign_placement.h"

namespace wendu {

namespace {

constexpr char kGreySuffix[] = "_";

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The sign codes of every catalogue folder: the drawing titles under each catalogue root.
std::set<std::string> catalogueCodes() {
    std::set<std::string> codes;
    for (const std::string& root : CatalogueRoots())
        for (const std::string& folder : CategoryFolders(root))
            for (const std::string& title : DrawingTitlesIn(folder)) codes.insert(lowered(title));
    return codes;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void GreySignsMacro() {
    std::vector<ObjectId> ids;
    if (SelectByType("INSERT", ids) != kNormal) return;
    const std::set<std::string> codes = catalogueCodes();
    int made = 0, alreadyGrey = 0, failed = 0;
    for (ObjectId id : ids) {
        std::string block;
        if (auto insert = currentHost().open<Insert>(id)) block = insert->block;
        if (endsWith(block, kGreySuffix) &&
            codes.count(lowered(block.substr(0, block.size() - 1)))) {
            ++alreadyGrey;
            continue;
        }
        if (!codes.count(lowered(block))) continue;  // not a sign: a post, a description, ...
        const std::string grey = EnsureGreyVariant(block, kGreySuffix);
        auto insert =
            grey.empty() ? Opened<Insert>() : currentHost().open<Insert>(id, OpenMode::Write);
        if (!insert) {
            ++failed;  // on a locked layer, or the variant cannot be made
            continue;
        }
        insert->block = grey;
        ++made;
    }
    currentHost().print(
        "\nSigns made grey: " + std::to_string(made) +
        "; grey already: " + std::to_string(alreadyGrey) +
        (failed ? "; left as they were (locked or without their block): " + std::to_string(failed)
                : std::string()) +
        ".");
    if (made) RegenDrawing();
}

}  // namespace wendu
