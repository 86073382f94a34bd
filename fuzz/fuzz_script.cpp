// Fuzz target for the input language: any text is a script. Each line is first given to the
// answer parsers on its own (point, selection, dialog line, keyword), whose results must be
// finite and well formed; then the whole text runs as `wendu run` runs it, with the plug-in
// loaded and the bundled installation data, so that its lines reach the commands' prompts and
// dialogs. The drawing that results must write with finite numbers only and read back.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_point.h"
#include "core/host.h"
#include "fuzz/fuzz_checks.h"
#include "host/session/headless_host.h"
#include "host/session/input_language.h"
#include "host/session/line_source.h"

namespace {

using namespace wendu;

void checkPoint(const char* what, const Vec3& p) {
    fuzz::checkFinite(what, p.x);
    fuzz::checkFinite(what, p.y);
    fuzz::checkFinite(what, p.z);
}

void checkLine(std::string_view line, Vec3& last) {
    using namespace wendu::host;
    if (auto n = parseNumber(line)) fuzz::checkFinite("number", *n);
    auto point = parsePoint(line, last);
    if (point.value) {
        checkPoint("point", *point.value);
        last = *point.value;
    } else if (point.error.empty()) {
        fuzz::finding("a point refused without a reason", std::string(line));
    }
    if (auto item = parseSelectionItem(line, last); item.value) {
        checkPoint("selection corner", item.value->a);
        checkPoint("selection corner", item.value->b);
    }
    if (auto d = parseDialogLine(line); d.value) {
        if (d.value->control.empty()) fuzz::finding("a dialog line without a control", "");
        if (trim(d.value->control) != d.value->control || trim(d.value->value) != d.value->value)
            fuzz::finding("a dialog line keeps blanks", std::string(line));
    }
    static const std::vector<std::string> keywords = {"Left", "Right", "Last", "L1", "Undo"};
    if (auto k = matchKeyword(line, keywords); k.value) {
        bool known = false;
        for (const auto& word : keywords) known = known || word == *k.value;
        if (!known) fuzz::finding("a keyword that was not offered", *k.value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Vec3 last;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        checkLine(std::string_view(text).substr(start, end - start), last);
        start = end + 1;
    }

    host::Database db = host::Database::makeNew();
    host::ScriptSource script("fuzz.txt", text);
    std::ostringstream out;
    host::HostOptions options;
    options.installDir = WENDU_SOURCE_DIR "/data";
    options.shippedDataDir = options.installDir;
    host::HeadlessHost headless(db, script, out, options);
    setHost(&headless);
    static int application = 0;
    zcrxEntryPoint(1, &application);
    bool ok = headless.runCommands();
    zcrxEntryPoint(2, &application);
    setHost(nullptr);
    if (!ok && headless.error().empty()) fuzz::finding("a script stopped without a reason", "");
    if (ok) fuzz::checkWrittenDrawing(db);
    return 0;
}
