// The host commands of the drawing file: SAVE, QSAVE, SAVEAS, OPEN and QUIT, and what is done
// with unsaved changes when a drawing is left.
#include <filesystem>

#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/geometry/drawing_view.h"
#include "host/session/headless_host.h"

namespace wendu::host {

// A drawing read from a damaged file lacks the records its repairs left out: writing it over
// that file would lose them for good, so the user says so first (a script's end of input is
// no).
bool HeadlessHost::isDamagedSource(const std::string& path) const {
    if (damagedSource_.empty()) return false;
    std::error_code ec;
    const bool same = std::filesystem::equivalent(localPath(path), localPath(damagedSource_), ec);
    return !ec && same;
}

std::optional<std::string> HeadlessHost::askChoice(const std::string& prompt,
                                                   const std::vector<std::string>& keywords,
                                                   const std::string& fallback) {
    for (;;) {
        auto line = answer(prompt, {Question::Keyword, {}, keywords});
        if (!line) return std::nullopt;
        if (trim(*line).empty()) return fallback;
        auto k = matchKeyword(*line, keywords);
        if (k.value) return *k.value;
        if (!reject(k.error)) return std::nullopt;
    }
}

bool HeadlessHost::mayReplaceDamagedSource() {
    const std::string records =
        damagedDropped_ == 1 ? "1 record" : std::to_string(damagedDropped_) + " records";
    auto choice = askChoice("\nThe repairs left out " + records + " of " + damagedSource_ +
                                "; replace it with what was read? [Yes/No] <No>: ",
                            {"Yes", "No"}, "No");
    if (choice == "Yes") return true;
    out_ << "\nThe drawing was not saved over " << damagedSource_
         << "; save it as another file with SAVEAS.";
    return false;
}

bool HeadlessHost::saveTo(const std::string& path, bool replaceDamaged) {
    const bool replacesDamaged = isDamagedSource(path);
    if (replacesDamaged && !replaceDamaged && !mayReplaceDamagedSource()) return false;
    if (receivedContent()) fitViewToModelSpace(db_);
    WriteResult written = writeDxfFile(db_, path);
    if (!written.ok) {
        out_ << "\nThe drawing was not saved: " << written.error;
        return false;
    }
    target_ = path;
    if (replacesDamaged) damagedSource_.clear();  // nothing more to lose there
    savedRevision_ = journal_.revision();
    savedInStep_ = true;
    out_ << "\nSaved " << path << ".";
    return true;
}

std::optional<std::string> HeadlessHost::askFileName(const std::string& prompt,
                                                     const std::string& fallback) {
    for (;;) {
        auto line = answer(prompt + (fallback.empty() ? "" : " <" + fallback + ">") + ": ");
        if (!line) return std::nullopt;
        std::string name(trim(*line));
        if (name.empty()) name = fallback;
        if (!name.empty()) return name;
        if (!reject("a file name is needed")) return std::nullopt;
    }
}

void HeadlessHost::commandSave() {
    if (auto path = askFileName("\nSave drawing as", target_)) saveTo(*path);
}

void HeadlessHost::commandQSave() {
    if (!target_.empty()) {
        saveTo(target_);
        return;
    }
    commandSave();
}

void HeadlessHost::commandSaveAs() {
    if (auto path = askFileName("\nSave drawing as", "")) saveTo(*path);
}

bool HeadlessHost::settleUnsavedChanges() {
    if (!modified()) return true;
    const std::string name = target_.empty() ? std::string("the drawing") : target_;
    for (;;) {
        auto choice = askChoice("\nSave changes to " + name + "? [Yes/No/Cancel] <Yes>: ",
                                {"Yes", "No", "Cancel"}, "Yes");
        if (!choice) {
            if (!ended_) return false;  // cancelled, or a script stopped: stay
            // No answer will come: keep the work rather than lose it.
            if (!target_.empty() && saveTo(target_)) return true;
            saveRecovery();
            return true;
        }
        if (choice == "No") return true;
        if (choice == "Cancel") return false;
        // Saved to its file; a drawing without one asks where.
        std::optional<std::string> path =
            target_.empty() ? askFileName("\nSave drawing as", "") : target_;
        if (!path) return false;
        if (saveTo(*path)) return true;
        // Not saved (a folder that does not exist, a full disk): ask again.
    }
}

std::string HeadlessHost::saveRecovery() {
    std::filesystem::path target(target_.empty() ? std::string("wendu.dxf") : target_);
    std::filesystem::path path = target.parent_path() / (target.stem().string() + ".recovered.dxf");
    if (!writeDxfFile(db_, path.string()).ok) {
        // Beside the target failed (the folder is gone): the current folder.
        path = target.stem().string() + ".recovered.dxf";
        if (!writeDxfFile(db_, path.string()).ok) return {};
    }
    out_ << "\nThe unsaved drawing was saved as " << path.string() << ".";
    out_.flush();
    return path.string();
}

void HeadlessHost::commandOpen() {
    auto path = askFileName("\nEnter name of drawing to open", "");
    if (!path) return;
    if (!settleUnsavedChanges()) return;
    Database opened;
    ReadResult read = readDxfFile(*path, opened);
    if (!read.ok) {
        out_ << "\nCannot open " << *path << ": " << read.error;
        return;
    }
    for (const std::string& r : read.repairs) out_ << "\n" << *path << ": repaired: " << r;
    // Everything that refers to the old drawing's objects goes with it.
    db_ = std::move(opened);
    drawingReplaced(*path, read.dropped);
    out_ << "\nOpened " << *path << ".";
}

void HeadlessHost::commandQuit() {
    if (!settleUnsavedChanges()) return;
    quit_ = true;
    ended_ = true;
}

}  // namespace wendu::host
