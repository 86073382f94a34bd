#include "records/sign_lists.h"

#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kSizeIds[] = {64100, 64104, 64105, 64106, 64139};
constexpr std::size_t kPlateSizes = 4;
constexpr int kIrradiationIds[] = {64099, 64101, 64103};

}  // namespace

std::vector<std::string> SignSizeTexts() {
    std::vector<std::string> texts;
    for (int id : kSizeIds) texts.push_back(LoadText(id));
    return texts;
}

std::vector<std::string> PlateSizeTexts() {
    std::vector<std::string> texts = SignSizeTexts();
    texts.resize(kPlateSizes);
    return texts;
}

std::vector<std::string> IrradiationTexts() {
    std::vector<std::string> texts;
    for (int id : kIrradiationIds) texts.push_back(LoadText(id));
    return texts;
}

}  // namespace wendu
