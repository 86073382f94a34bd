// The one interface between the plug-in and its CAD host. The plug-in includes nothing else
// of the host; the headless host (host/) implements it over its own drawing database and
// command line, an adapter for a desktop CAD program would implement it over that program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/drawing_objects.h"

namespace wendu {

// ---- status codes --------------------------------------------------------------------------

inline constexpr int kNormal = 5100;     // a normal answer
inline constexpr int kNone = 5000;       // nothing entered (Enter)
inline constexpr int kCancel = -5002;    // cancelled (Escape, end of input)
inline constexpr int kError = -5001;     // failed; the point functions report this for all else
inline constexpr int kDbOk = 0;          // database calls: success
inline constexpr int kKeyNotFound = 22;  // a dictionary lookup: no such key
inline constexpr int kDbFailed = 3;      // database calls: the object cannot be opened

// Argument types of a host command sent as typed arguments.
inline constexpr int kArgString = 5005;
inline constexpr int kArgEnd = 5000;
inline constexpr int kSysVarShort = 5003;

// ---- geometry values -----------------------------------------------------------------------

using Point3 = Vec3;

// ---- objects opened by id ------------------------------------------------------------------

enum class OpenMode { Read = 0, Write = 1 };

class Host;

// An object opened for reading or writing; it is closed when this goes out of scope, so every
// opened object is closed by construction.
template <class T>
class Opened {
  public:
    Opened() = default;
    Opened(Host* host, ObjectId id, T* object) : host_(host), id_(id), object_(object) {}
    Opened(Opened&& other) noexcept { *this = std::move(other); }
    Opened& operator=(Opened&& other) noexcept;
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened() { close(); }

    explicit operator bool() const { return object_ != nullptr; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    T* get() const { return object_; }
    ObjectId id() const { return id_; }
    void close();

  private:
    Host* host_ = nullptr;
    ObjectId id_ = 0;
    T* object_ = nullptr;
};

// ---- command-line answers ------------------------------------------------------------------

struct PointAnswer {
    int status = kCancel;
    Point3 point;  // in the user coordinate system
};
struct RealAnswer {
    int status = kCancel;
    double value = 0;
};
struct TextAnswer {
    int status = kCancel;
    std::string text;
};
struct PickAnswer {
    int status = kCancel;
    ObjectId entity = 0;
    Point3 point;  // where it was picked, user coordinates
};

// A filter of a selection: group code/value pairs as the host's filter lists have them
// (0 type, 2 block name, 8 layer, -4 "<or" / "or>" ...).
using SelectionFilter = std::vector<Tag>;

// A selection set: the host keeps it; the plug-in reads it and frees it.
using SelectionSet = std::int64_t;

// ---- dialogs -------------------------------------------------------------------------------

enum class ControlKind { Label, Edit, Button, Check, Radio, Combo, List, Tree, Picture, Group };

// A column of a report list: its heading and its width in pixels (0 hides the column).
struct ListColumn {
    std::string caption;
    int width = 0;
};

// One control of a dialog model: what the host shows and what an answer changes.
struct Control {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    std::string caption;  // the text on the control (buttons, check boxes, labels)
    std::string label;    // the text of the label beside it, if any
    std::string value;    // edit text; "1"/"0" for check boxes and radio buttons
    std::vector<std::vector<std::string>> items;  // list rows (columns), combo or tree items
    // The columns of a report list, as the dialog set them up; none: a host shows every text
    // of a row, sized to fit.
    std::vector<ListColumn> columns;
    int selected = -1;  // the selected item of a list, combo or tree
    bool enabled = true;
    bool visible = true;
    std::string tooltip;
    int x = 0, y = 0, width = 0, height = 0;  // place in dialog units
    bool editable = false;  // a combo box with an edit field: takes any typed text
    // Per item of a list: the drawing file whose preview it shows (a folder's path shows a
    // folder); empty: no picture. A host that shows no pictures ignores them.
    std::vector<std::string> icons;
    bool iconView = false;  // a list of large pictures with captions rather than rows
};

inline Control makeControl(int id, ControlKind kind, std::string caption, std::string label = {},
                           std::string value = {}) {
    Control c;
    c.id = id;
    c.kind = kind;
    c.caption = std::move(caption);
    c.label = std::move(label);
    c.value = std::move(value);
    return c;
}

// The modal dialog base. A dialog declares its controls, fills them in onInit, reacts to
// changes and buttons, and ends itself with endDialog. Showing it is the host's business.
class Dialog {
  public:
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    Dialog(std::string title, int templateId) : title_(std::move(title)), templateId_(templateId) {}
    virtual ~Dialog() = default;

    // Shows the dialog until it ends; returns the code given to endDialog (kIdCancel when
    // it was cancelled or the input ended).
    int doModal();

    // Called by the host.
    virtual void onInit() {}
    // A control's value changed through the user; return false to refuse the value (the
    // message is shown by the dialog itself).
    virtual bool onChange(int /*controlId*/) { return true; }
    // A button was pressed. The default handles OK and Cancel.
    virtual void onButton(int controlId);
    // An item of a list or tree was double-clicked (a host that has no mouse never calls it).
    virtual void onDoubleClick(int /*controlId*/, int /*item*/) {}
    virtual void onOk() { endDialog(kIdOk); }
    virtual void onCancel() { endDialog(kIdCancel); }

    const std::string& title() const { return title_; }
    int templateId() const { return templateId_; }
    std::vector<Control>& controls() { return controls_; }
    const std::vector<Control>& controls() const { return controls_; }
    Control* control(int id);
    bool ended() const { return ended_; }
    int result() const { return result_; }
    void endDialog(int result) {
        ended_ = true;
        result_ = result;
    }

  protected:
    Control& addControl(Control c) {
        controls_.push_back(std::move(c));
        return controls_.back();
    }
    // Hides the dialog and hands the command line to the caller for picks, and brings it
    // back. Every begin is followed by a complete.
    void beginEditorCommand();
    void completeEditorCommand();

  private:
    std::string title_;
    int templateId_;
    std::vector<Control> controls_;
    bool ended_ = false;
    int result_ = kIdCancel;
};

// ---- curve queries -------------------------------------------------------------------------

// Which curves an intersection may extend beyond their ends.
enum class Extend { None, This, Other, Both };

struct Extents {
    Point3 min, max;
};

// A 4x4 transformation of points (row-major, last row 0 0 0 1 for the usual affine ones).
struct Matrix {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// ---- the host ------------------------------------------------------------------------------

enum class RegistryRoot { LocalMachine, CurrentUser };

class Host {
  public:
    virtual ~Host() = default;

    // Application: the command stack ("ZCAD_REGISTERED_COMMANDS" of the host's system
    // registry) and the dynamic linker.
    virtual bool hasCommandStack() const = 0;
    virtual bool addCommand(const std::string& group, const std::string& globalName,
                            const std::string& localName, int flags,
                            std::function<void()> handler) = 0;
    virtual void removeGroup(const std::string& group) = 0;
    virtual bool hasDynamicLinker() const = 0;
    virtual void markUnloadable(void* application) = 0;
    virtual void registerMultipleDocuments(void* application) = 0;
    // The macro project written natively: `_-vbarun NAME` runs the macro registered under NAME
    // (names compare without regard to case). A null macro removes the name.
    virtual void registerMacro(const std::string& /*name*/, std::function<void()> /*macro*/) {}

    // Command line.
    virtual void print(const std::string& text) = 0;
    virtual int sendCommand(const std::vector<std::pair<int, std::string>>& arguments) = 0;
    virtual PointAnswer getPoint(const std::string& prompt, const Point3* base) = 0;
    virtual RealAnswer getDistance(const std::string& prompt, const Point3* base) = 0;
    // Declares the keywords of the next getKeyword ("Yes No", separated by spaces).
    virtual void initKeywords(int flags, const std::string& keywords) = 0;
    virtual TextAnswer getKeyword(const std::string& prompt) = 0;
    virtual TextAnswer getString(const std::string& prompt, bool spacesAllowed) = 0;
    virtual PickAnswer pickEntity(const std::string& prompt) = 0;
    virtual int select(const SelectionFilter& filter, SelectionSet& set) = 0;
    virtual int selectionLength(SelectionSet set, std::int64_t& length) = 0;
    virtual ObjectId selectionItem(SelectionSet set, std::int64_t index) = 0;
    virtual void freeSelection(SelectionSet set) = 0;
    virtual int getSysVar(const std::string& name, int& value) = 0;
    virtual int setSysVar(const std::string& name, int value) = 0;
    virtual std::uint32_t paletteRgb(int colorIndex) = 0;  // 0xRRGGBB
    virtual int chooseColor(int& colorIndex) = 0;          // kNormal when chosen
    virtual Point3 ucsToWcs(const Point3& p) = 0;
    virtual Point3 wcsToUcs(const Point3& p) = 0;

    // Drawing database of the current drawing. Objects are opened through open<T>() and
    // closed by the returned handle; closeObject is that handle's business.
    virtual Object* openObject(ObjectId id, OpenMode mode) = 0;
    virtual void closeObject(ObjectId id) = 0;
    template <class T>
    Opened<T> open(ObjectId id, OpenMode mode = OpenMode::Read) {
        Object* o = openObject(id, mode);
        T* typed = dynamic_cast<T*>(o);
        if (o && !typed) closeObject(id);
        return Opened<T>(this, typed ? id : 0, typed);
    }
    virtual ObjectId modelSpace() = 0;
    virtual ObjectId findRecord(const std::string& table, const std::string& name) = 0;
    virtual ObjectId addRecord(const std::string& table, std::unique_ptr<Record> record) = 0;
    virtual ObjectId appendEntity(ObjectId block, std::unique_ptr<Entity> entity) = 0;
    virtual ObjectId rootDictionary() = 0;
    virtual void regen() = 0;
    // The operations below answer failure by default, so that a host which lacks one still
    // builds; the headless host has them all.
    // Erases an object (an insert's attributes and a polyline's vertices with it).
    virtual bool erase(ObjectId /*id*/) { return false; }
    // A deep copy of an entity (with its attributes or vertices) appended to a block.
    virtual ObjectId cloneEntity(ObjectId /*id*/, ObjectId /*block*/) { return 0; }
    virtual ObjectId appendAttribute(ObjectId /*insert*/, std::unique_ptr<Attrib> /*attribute*/) {
        return 0;
    }
    // Non-graphical objects: added to the drawing, owned by `owner` (a dictionary).
    virtual ObjectId addObject(ObjectId /*owner*/, std::unique_ptr<Object> /*object*/) { return 0; }
    // kDbOk with the entry, or kKeyNotFound.
    virtual int dictionaryEntry(ObjectId /*dictionary*/, const std::string& /*key*/,
                                ObjectId& /*value*/) {
        return kDbFailed;
    }
    virtual int setDictionaryEntry(ObjectId /*dictionary*/, const std::string& /*key*/,
                                   ObjectId /*value*/) {
        return kDbFailed;
    }
    // A group in the group dictionary under `name` ("*": an anonymous group); 0 on failure.
    virtual ObjectId addGroup(const std::string& /*name*/, const std::string& /*description*/,
                              bool /*selectable*/) {
        return 0;
    }
    virtual bool addToGroup(ObjectId /*group*/, ObjectId /*entity*/) { return false; }
    // Registers an application name for extended data.
    virtual void registerApplication(const std::string& /*name*/) {}
    // Loads a line type from a line-type file (.lin); kDbOk or a failure status.
    virtual int loadLinetype(const std::string& /*name*/, const std::string& /*file*/) {
        return kDbFailed;
    }
    // The boundary loops of a hatch from boundary entities (closed polylines, circles, ...):
    // external loops from `outer`, derived ones from `inner`. False if a loop is not closed.
    virtual bool setHatchLoops(ObjectId /*hatch*/, const std::vector<ObjectId>& /*outer*/,
                               const std::vector<ObjectId>& /*inner*/) {
        return false;
    }

    // Side drawings: a drawing file read apart from the current drawing, inserted into it
    // as a block definition. Statuses: kDbOk or a failure status.
    using SideDrawing = std::int64_t;
    virtual int readSideDrawing(const std::string& /*path*/, SideDrawing& /*side*/) {
        return kDbFailed;
    }
    virtual int insertSideDrawingAsBlock(SideDrawing /*side*/, const std::string& /*name*/,
                                         ObjectId& /*block*/) {
        return kDbFailed;
    }
    // The entities of the side drawing's model space, valid until it is freed.
    virtual std::vector<const Entity*> sideModelSpace(SideDrawing /*side*/) { return {}; }
    // The preview picture of a drawing file: its stored thumbnail, else a rendering of its
    // model space; pixels 0xRRGGBB row by row from the top. False when there is none.
    struct Bitmap {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
    };
    virtual bool drawingPreview(const std::string& /*path*/, Bitmap& /*out*/) { return false; }
    virtual void freeSideDrawing(SideDrawing /*side*/) {}

    // Curve queries on lines, arcs, circles, ellipses, lightweight and 2D polylines, splines,
    // rays and xlines (a 2D polyline's vertices are read from the drawing). Parameters: a
    // line and a ray by the distance from the start, arcs and circles by the angle in
    // radians, polylines by vertex index plus fraction (linear in length on straight
    // segments, in angle on arcs). Empty results: not a curve, or no such point.
    virtual bool isCurve(const Entity& /*e*/) { return false; }
    virtual std::optional<double> startParam(const Entity& /*e*/) { return std::nullopt; }
    virtual std::optional<double> endParam(const Entity& /*e*/) { return std::nullopt; }
    virtual std::optional<Point3> pointAtParam(const Entity& /*e*/, double /*param*/) {
        return std::nullopt;
    }
    virtual std::optional<double> paramAtPoint(const Entity& /*e*/, const Point3& /*p*/) {
        return std::nullopt;
    }
    virtual std::optional<double> distAtParam(const Entity& /*e*/, double /*param*/) {
        return std::nullopt;
    }
    virtual std::optional<double> paramAtDist(const Entity& /*e*/, double /*dist*/) {
        return std::nullopt;
    }
    virtual std::optional<Vec3> firstDerivative(const Entity& /*e*/, double /*param*/) {
        return std::nullopt;
    }
    virtual std::optional<Point3> closestPointTo(const Entity& /*e*/, const Point3& /*p*/,
                                                 bool /*extend*/) {
        return std::nullopt;
    }
    // The curve point nearest the line through p along `normal`.
    virtual std::optional<Point3> closestPointInPlane(const Entity& /*e*/, const Point3& /*p*/,
                                                      const Vec3& /*normal*/, bool /*extend*/) {
        return std::nullopt;
    }
    // The same questions of one curve for many parameters or points at once, answered in
    // order as the single questions answer them: a host may answer them on several cores
    // (a walk along a long edge asks millions, each on its own).
    virtual std::vector<std::optional<Point3>> pointsAtParams(const Entity& e,
                                                              const std::vector<double>& params) {
        std::vector<std::optional<Point3>> out;
        out.reserve(params.size());
        for (double t : params) out.push_back(pointAtParam(e, t));
        return out;
    }
    virtual std::vector<std::optional<double>> distsAtParams(const Entity& e,
                                                             const std::vector<double>& params) {
        std::vector<std::optional<double>> out;
        out.reserve(params.size());
        for (double t : params) out.push_back(distAtParam(e, t));
        return out;
    }
    virtual std::vector<std::optional<Vec3>> firstDerivatives(const Entity& e,
                                                              const std::vector<double>& params) {
        std::vector<std::optional<Vec3>> out;
        out.reserve(params.size());
        for (double t : params) out.push_back(firstDerivative(e, t));
        return out;
    }
    virtual std::vector<std::optional<double>> paramsAtPoints(const Entity& e,
                                                              const std::vector<Point3>& points) {
        std::vector<std::optional<double>> out;
        out.reserve(points.size());
        for (const Point3& p : points) out.push_back(paramAtPoint(e, p));
        return out;
    }
    virtual std::vector<std::optional<Point3>> closestPointsTo(const Entity& e,
                                                               const std::vector<Point3>& points,
                                                               bool extend) {
        std::vector<std::optional<Point3>> out;
        out.reserve(points.size());
        for (const Point3& p : points) out.push_back(closestPointTo(e, p, extend));
        return out;
    }
    // normals[i] goes with points[i]; both of one size.
    virtual std::vector<std::optional<Point3>> closestPointsInPlane(
        const Entity& e, const std::vector<Point3>& points, const std::vector<Vec3>& normals,
        bool extend) {
        std::vector<std::optional<Point3>> out;
        out.reserve(points.size());
        for (std::size_t i = 0; i < points.size() && i < normals.size(); ++i)
            out.push_back(closestPointInPlane(e, points[i], normals[i], extend));
        return out;
    }
    // Offset curves at a signed distance: positive to the left of the direction of travel for
    // lines, rays, xlines and polylines (seen from the side the normal points to), outward for
    // arcs, circles and ellipses; empty when the offset does not exist.
    virtual std::vector<std::unique_ptr<Entity>> offsetCurves(const Entity& /*e*/,
                                                              double /*distance*/) {
        return {};
    }
    virtual std::vector<Point3> intersectWith(const Entity& /*a*/, const Entity& /*b*/,
                                              Extend /*extend*/) {
        return {};
    }
    virtual std::optional<Extents> extents(const Entity& /*e*/) { return std::nullopt; }
    virtual bool transformBy(Entity& /*e*/, const Matrix& /*m*/) { return false; }

    // Platform services.
    virtual std::optional<std::string> readRegistry(RegistryRoot root, const std::string& key,
                                                    const std::string& value, int& error) = 0;
    virtual bool writeRegistry(RegistryRoot root, const std::string& key, const std::string& value,
                               const std::string& text, int& error) = 0;
    virtual bool registryKeyExists(RegistryRoot root, const std::string& key) = 0;
    virtual bool createRegistryKey(RegistryRoot root, const std::string& key, int& error) = 0;
    virtual std::string systemErrorText(int error) = 0;
    virtual bool isMenuGroupLoaded(const std::string& group) = 0;
    virtual bool fileExists(const std::string& path) = 0;
    virtual bool folderExists(const std::string& path) = 0;
    virtual std::vector<std::string> listFolders(const std::string& path) = 0;
    virtual std::vector<std::string> listFiles(const std::string& path,
                                               const std::string& pattern) = 0;
    virtual bool openDocument(const std::string& program, const std::string& argument,
                              const std::string& folder) = 0;
    virtual int messageBox(const std::string& text, const std::string& caption, int flags) = 0;
    virtual std::optional<std::string> browseForFolder(const std::string& title) = 0;
    virtual std::string drawingExtension() const = 0;
    // The contents of a small data file of the installation (a vehicle, say); none when it
    // cannot be read or is larger than `limit` bytes.
    virtual std::optional<std::string> readTextFile(const std::string& /*path*/,
                                                    std::size_t /*limit*/) {
        return std::nullopt;
    }

    // Dialogs: shows a modal dialog until it ends; hides it for picks and restores it.
    virtual int runDialog(Dialog& dialog) = 0;
    virtual void hideDialog(Dialog& dialog) = 0;
    virtual void restoreDialog(Dialog& dialog) = 0;
};

// The host the plug-in runs in; set by the host before it calls the entry point.
Host& currentHost();
void setHost(Host* host);

// Message-box flags and answers.
inline constexpr int kMbOk = 0;
inline constexpr int kMbIconError = 0x10;
inline constexpr int kIdOkAnswer = 1;

// ---- inline definitions ---------------------------------------------------------------------

template <class T>
Opened<T>& Opened<T>::operator=(Opened&& other) noexcept {
    if (this != &other) {
        close();
        host_ = other.host_, id_ = other.id_, object_ = other.object_;
        other.host_ = nullptr, other.id_ = 0, other.object_ = nullptr;
    }
    return *this;
}

template <class T>
void Opened<T>::close() {
    if (object_ && host_) host_->closeObject(id_);
    object_ = nullptr;
    host_ = nullptr;
    id_ = 0;
}

inline Control* Dialog::control(int id) {
    for (auto& c : controls_)
        if (c.id == id) return &c;
    return nullptr;
}

inline void Dialog::onButton(int controlId) {
    if (controlId == kIdOk) onOk();
    if (controlId == kIdCancel) onCancel();
}

inline int Dialog::doModal() {
    ended_ = false;
    result_ = kIdCancel;
    return currentHost().runDialog(*this);
}

inline void Dialog::beginEditorCommand() {
    currentHost().hideDialog(*this);
}
inline void Dialog::completeEditorCommand() {
    currentHost().restoreDialog(*this);
}

}  // namespace wendu
