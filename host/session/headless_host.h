// The headless host: the host interface over our drawing database, a command line fed by a
// script or a terminal, dialogs driven from the same input, a registry file and the file system.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/host.h"
#include "host/database/database.h"
#include "host/database/handle_set.h"
#include "host/database/palette.h"
#include "host/database/undo_journal.h"
#include "host/geometry/curve_geometry.h"
#include "host/index/spatial_index.h"
#include "host/session/input_language.h"
#include "host/session/line_source.h"
#include "host/session/registry_file.h"
#include "host/text/text_metrics.h"

namespace wendu::host {

struct HostOptions {
    std::string installDir;      // --install-dir
    std::string shippedDataDir;  // the data folder beside the program, the last resort
    std::string registryFile;    // --registry; empty: in memory only
    double pickbox = 0.5;        // --pickbox, drawing units
    bool echo = false;           // --echo
    bool desktop = false;        // open documents with the desktop's opener
    std::string outPath;         // --out: where SAVE and QSAVE write; empty: they ask
    // The file the drawing was read from when its repairs left records out (and --force was
    // not given), with how many: saving over that file asks first.
    std::string damagedInput;
    std::size_t droppedRecords = 0;
};

class HeadlessHost : public Host {
  public:
    HeadlessHost(Database& db, LineSource& input, std::ostream& out, HostOptions options);

    // The command loop: reads commands until the input ends. False when a script stopped on a
    // line that does not answer its question; error() then says "FILE:LINE: reason".
    bool runCommands();
    const std::string& error() const { return error_; }
    bool failed() const { return failed_; }

    struct Command {
        std::string group, globalName, localName;
        int flags = 0;
        std::function<void()> handler;
    };
    const std::vector<Command>& commands() const { return commands_; }
    // Runs a command by name as typed at the command prompt; false if there is none.
    bool runCommand(const std::string& typed);
    const std::set<std::string>& loadedMenuGroups() const { return menuGroups_; }
    // The native macros by name as registered (upper case folded); `_-vbarun` runs them.
    const std::map<std::string, std::function<void()>>& macros() const { return macros_; }
    Database& database() { return db_; }
    // Every command is one step of this journal; UNDO, U and REDO move along it.
    UndoJournal& journal() { return journal_; }
    // Changes since the drawing was read or last saved.
    bool modified() const { return journal_.revision() != savedRevision_; }
    // Whether objects were added since the drawing was read (every object added takes the next
    // handle); such a drawing is saved with its view fitted to its content.
    bool receivedContent() const { return db_.nextHandle() != loadedNextHandle_; }
    // QUIT (or the end of a terminal's input) ended the session and settled saving: the
    // caller saves nothing more.
    bool quitHandled() const { return quit_; }
    // The file SAVE and QSAVE write: --out, or the last SAVEAS or OPEN; empty if none.
    const std::string& target() const { return target_; }
    // The names a command line completes: the host's commands and the plug-in's.
    std::vector<std::string> commandNames() const;
    // Saves an unsaved drawing beside its target as NAME.recovered.dxf (or
    // wendu.recovered.dxf in the current folder); the path written, or empty.
    std::string saveRecovery();
    // The spatial index of model space that picks and selections ask.
    SpatialIndex& spatialIndex() const;
    // What this host measures and draws texts with: fonts of the installation folder first.
    TextMetrics& textMetrics() const;
    // Another measurer with the same fonts, for a thread of its own.
    std::unique_ptr<TextMetrics> newTextMetrics() const;
    // The pick box in drawing units: a host that zooms keeps it a few pixels wide.
    double pickbox() const { return options_.pickbox; }
    void setPickbox(double units) {
        if (units > 0) options_.pickbox = units;
    }
    // The database's contents were replaced under the host (a window opened a drawing or
    // started a new one): what the host keeps about the old objects is forgotten, the undo
    // history too, and `path` (empty for a new drawing) is the file it was read from, with
    // `dropped` records its repairs left out.
    void drawingReplaced(const std::string& path, std::size_t dropped = 0);
    // Writes the drawing; it is the target and saved from now on when that works. Over a file
    // read with records left out it asks first, unless `replaceDamaged` says the user agreed.
    bool saveTo(const std::string& path, bool replaceDamaged = false);
    // Whether `path` is the file the drawing was read from with records left out.
    bool isDamagedSource(const std::string& path) const;

    // ---- Host ----
    bool hasCommandStack() const override { return true; }
    bool addCommand(const std::string& group, const std::string& globalName,
                    const std::string& localName, int flags,
                    std::function<void()> handler) override;
    void removeGroup(const std::string& group) override;
    void registerMacro(const std::string& name, std::function<void()> macro) override;
    bool hasDynamicLinker() const override { return true; }
    void markUnloadable(void*) override { unloadable_ = true; }
    void registerMultipleDocuments(void*) override { multipleDocuments_ = true; }

    void print(const std::string& text) override;
    int sendCommand(const std::vector<std::pair<int, std::string>>& arguments) override;
    PointAnswer getPoint(const std::string& prompt, const Point3* base) override;
    RealAnswer getDistance(const std::string& prompt, const Point3* base) override;
    void initKeywords(int flags, const std::string& keywords) override;
    TextAnswer getKeyword(const std::string& prompt) override;
    TextAnswer getString(const std::string& prompt, bool spacesAllowed) override;
    PickAnswer pickEntity(const std::string& prompt) override;
    int select(const SelectionFilter& filter, SelectionSet& set) override;
    int selectionLength(SelectionSet set, std::int64_t& length) override;
    ObjectId selectionItem(SelectionSet set, std::int64_t index) override;
    void freeSelection(SelectionSet set) override;
    int getSysVar(const std::string& name, int& value) override;
    int setSysVar(const std::string& name, int value) override;
    std::uint32_t paletteRgb(int colorIndex) override;
    int chooseColor(int& colorIndex) override;
    Point3 ucsToWcs(const Point3& p) override;
    Point3 wcsToUcs(const Point3& p) override;

    Object* openObject(ObjectId id, OpenMode mode) override;
    void closeObject(ObjectId id) override;
    ObjectId modelSpace() override;
    ObjectId findRecord(const std::string& table, const std::string& name) override;
    ObjectId addRecord(const std::string& table, std::unique_ptr<Record> record) override;
    ObjectId appendEntity(ObjectId block, std::unique_ptr<Entity> entity) override;
    ObjectId rootDictionary() override { return db_.rootDictionary(); }
    void regen() override {}
    // Database operations: host/headless_database.cpp.
    bool erase(ObjectId id) override;
    // Erases many as erase() of each in turn would, mending each group they leave in one
    // pass over its list. Returns those erased: a handle given twice, of nothing, or of what
    // an earlier one owned is passed over.
    virtual std::vector<ObjectId> eraseAll(const std::vector<ObjectId>& ids);
    ObjectId cloneEntity(ObjectId id, ObjectId block) override;
    ObjectId appendAttribute(ObjectId insert, std::unique_ptr<Attrib> attribute) override;
    ObjectId addObject(ObjectId owner, std::unique_ptr<Object> object) override;
    int dictionaryEntry(ObjectId dictionary, const std::string& key, ObjectId& value) override;
    int setDictionaryEntry(ObjectId dictionary, const std::string& key, ObjectId value) override;
    ObjectId addGroup(const std::string& name, const std::string& description,
                      bool selectable) override;
    bool addToGroup(ObjectId group, ObjectId entity) override;
    void registerApplication(const std::string& name) override;
    int loadLinetype(const std::string& name, const std::string& file) override;
    bool setHatchLoops(ObjectId hatch, const std::vector<ObjectId>& outer,
                       const std::vector<ObjectId>& inner) override;
    int readSideDrawing(const std::string& path, SideDrawing& side) override;
    int insertSideDrawingAsBlock(SideDrawing side, const std::string& name,
                                 ObjectId& block) override;
    std::vector<const Entity*> sideModelSpace(SideDrawing side) override;
    void freeSideDrawing(SideDrawing side) override;
    bool drawingPreview(const std::string& path, Bitmap& out) override;

    // Curve queries: host/headless_curves.cpp, over host/curve_geometry.h.
    bool isCurve(const Entity& e) override;
    std::optional<double> startParam(const Entity& e) override;
    std::optional<double> endParam(const Entity& e) override;
    std::optional<Point3> pointAtParam(const Entity& e, double param) override;
    std::optional<double> paramAtPoint(const Entity& e, const Point3& p) override;
    std::optional<double> distAtParam(const Entity& e, double param) override;
    std::optional<double> paramAtDist(const Entity& e, double dist) override;
    std::optional<Vec3> firstDerivative(const Entity& e, double param) override;
    std::optional<Point3> closestPointTo(const Entity& e, const Point3& p, bool extend) override;
    std::vector<std::optional<Point3>> pointsAtParams(const Entity& e,
                                                      const std::vector<double>& params) override;
    std::vector<std::optional<double>> distsAtParams(const Entity& e,
                                                     const std::vector<double>& params) override;
    std::vector<std::optional<Vec3>> firstDerivatives(const Entity& e,
                                                      const std::vector<double>& params) override;
    std::vector<std::optional<double>> paramsAtPoints(const Entity& e,
                                                      const std::vector<Point3>& points) override;
    std::vector<std::optional<Point3>> closestPointsTo(const Entity& e,
                                                       const std::vector<Point3>& points,
                                                       bool extend) override;
    std::vector<std::optional<Point3>> closestPointsInPlane(const Entity& e,
                                                            const std::vector<Point3>& points,
                                                            const std::vector<Vec3>& normals,
                                                            bool extend) override;
    std::optional<Point3> closestPointInPlane(const Entity& e, const Point3& p, const Vec3& normal,
                                              bool extend) override;
    std::vector<std::unique_ptr<Entity>> offsetCurves(const Entity& e, double distance) override;
    std::vector<Point3> intersectWith(const Entity& a, const Entity& b, Extend extend) override;
    std::optional<Extents> extents(const Entity& e) override;
    bool transformBy(Entity& e, const Matrix& m) override;

    std::optional<std::string> readRegistry(RegistryRoot root, const std::string& key,
                                            const std::string& value, int& error) override;
    bool writeRegistry(RegistryRoot root, const std::string& key, const std::string& value,
                       const std::string& text, int& error) override;
    bool registryKeyExists(RegistryRoot root, const std::string& key) override;
    bool createRegistryKey(RegistryRoot root, const std::string& key, int& error) override;
    std::string systemErrorText(int error) override;
    bool isMenuGroupLoaded(const std::string& group) override;
    bool fileExists(const std::string& path) override;
    bool folderExists(const std::string& path) override;
    std::vector<std::string> listFolders(const std::string& path) override;
    std::vector<std::string> listFiles(const std::string& path,
                                       const std::string& pattern) override;
    bool openDocument(const std::string& program, const std::string& argument,
                      const std::string& folder) override;
    int messageBox(const std::string& text, const std::string& caption, int flags) override;
    std::optional<std::string> browseForFolder(const std::string& title) override;
    std::string drawingExtension() const override { return ".dxf"; }
    std::optional<std::string> readTextFile(const std::string& path, std::size_t limit) override;

    int runDialog(Dialog& dialog) override;
    void hideDialog(Dialog& dialog) override;
    void restoreDialog(Dialog& dialog) override;

    // Paths of the plug-in ("\" separators) on this system.
    static std::string localPath(const std::string& path);

  protected:
    // A menu file was loaded (`path` on this system) or its group unloaded: a host with a menu
    // bar shows or removes its pop-ups.
    virtual void menuLoaded(const std::string& /*group*/, const std::string& /*path*/) {}
    virtual void menuUnloaded(const std::string& /*group*/) {}

  private:
    // One answer line for a question; none when cancelled, at the end of the input or after
    // a script stopped.
    std::optional<std::string> answer(const std::string& prompt, const Question& question = {});
    // A line that does not answer: a terminal says why and asks again (true); a script stops
    // (false).
    bool reject(const std::string& reason);
    std::optional<Vec3> askPoint(const std::string& prompt, const Vec3* base);
    std::optional<std::vector<ObjectId>> askSelection(const SelectionFilter& filter);
    ObjectId entityAt(const Vec3& wcs) const;
    void printDialog(const Dialog& dialog);
    bool runHostCommand(const std::string& name);
    bool matchesFilter(const Entity& e, const SelectionFilter& filter) const;
    std::string currentLayer() const;
    Handle appendToCurrentSpace(std::unique_ptr<Entity> e);

    // host commands
    void commandLine();
    void commandPline();
    void commandCircle();
    void commandArc();
    void commandLayer();
    void commandUcs();
    void commandScale();
    void commandMenuLoad();
    void commandMenuUnload();
    void commandMacroLoad();
    void commandMacroRun();
    void commandErase();
    void commandList();
    void commandHelp();
    void commandZoom();
    void commandRegen();
    void commandPlot();
    void commandSave();
    void commandQSave();
    void commandSaveAs();
    void commandOpen();
    void commandQuit();
    // Asks for a file name (Enter: `fallback`, if any); none when cancelled.
    std::optional<std::string> askFileName(const std::string& prompt, const std::string& fallback);
    // One of `keywords` (`fallback` for an empty answer); none when cancelled, at the end of
    // the input or when a script's answer is none of them.
    std::optional<std::string> askChoice(const std::string& prompt,
                                         const std::vector<std::string>& keywords,
                                         const std::string& fallback);
    // Asks whether the damaged file the drawing came from may be replaced (No by default).
    bool mayReplaceDamagedSource();
    // Before the drawing is left: false when the user cancels. Unsaved changes are saved,
    // discarded or kept for later as the user answers; with no answer (the input ended) the
    // work is saved, to the target or a recovery file.
    bool settleUnsavedChanges();
    void commandUndo();
    void commandU();
    void commandRedo();
    // Undoes (redoes) up to `count` steps and says which.
    void undoSteps(long count, bool redo);

    Database& db_;
    UndoJournal journal_;
    CurveCache curves_;  // long polylines built once for the curve queries
    LineSource& input_;
    std::ostream& out_;
    HostOptions options_;
    RegistryFile registry_;

    std::vector<Command> commands_;
    std::deque<std::string> pending_;  // answers of a command sent as typed arguments
    std::vector<std::string> keywords_;
    std::map<std::string, int> sysvars_;
    std::map<SelectionSet, std::vector<ObjectId>> selections_;
    SelectionSet nextSelection_ = 1;
    std::set<std::string> menuGroups_;
    std::vector<std::string> macroProjects_;
    std::map<std::string, std::function<void()>> macros_;
    std::vector<Dialog*> dialogs_;
    int restored_ = 0;  // dialogs shown again after picks
    std::map<SideDrawing, std::unique_ptr<Database>> sideDrawings_;
    SideDrawing nextSide_ = 1;
    Vec3 lastPoint_;       // world coordinates
    Vec3 ucsOrigin_;       // world coordinates
    double ucsAngle_ = 0;  // rotation about Z, radians
    bool failed_ = false;
    bool ended_ = false;
    // Where model space and the current layer's header variable were found last: a command
    // that draws a million entities asks for both with each, and the block table and the
    // header are searched only when the drawing no longer has them there.
    mutable Handle modelSpaceAt_ = 0;
    mutable std::size_t currentLayerAt_ = 0;
    bool unloadable_ = false, multipleDocuments_ = false;
    std::string target_;               // where SAVE writes
    std::string damagedSource_;        // read with records left out: saving over it asks
    std::size_t damagedDropped_ = 0;   // how many records its repairs left out
    std::uint64_t savedRevision_ = 0;  // the journal's revision when last read or saved
    Handle loadedNextHandle_ = 0;      // the drawing's next handle when it was read
    bool savedInStep_ = false;         // saved during the host command now running
    bool quit_ = false;
    std::optional<Extents> view_;  // ZOOM's window for -PLOT; none: the extents
    std::string error_;
    mutable std::unique_ptr<TextMetrics> textMetrics_;  // made when first needed
    mutable std::unique_ptr<SpatialIndex> index_;       // made when first asked
    std::unordered_set<ObjectId> writing_;              // opened for writing, not closed yet
    // The members of the groups entities were added to, beside each group's ordered list:
    // a command puts thousands of entities it draws one after another in a group, and their
    // handles come in runs. `listed` is the length of the list the set answers for; a list of
    // another length was changed elsewhere, and the set is made again from it.
    struct GroupMembers {
        HandleSet members;
        std::size_t listed = 0;
    };
    std::unordered_map<ObjectId, GroupMembers> groupMembers_;
};

}  // namespace wendu::host
