// The block library: blocks defined in the current drawing from the drawing files of the data
// folders (the file named after the block defines it), references to them with their
// attributes filled from the attribute definitions, and the block-definition operations of
// the sign commands (empty definitions, copying contents, greying).
#pragma once

#include <string>

#include "core/host.h"

namespace wendu {

// The drawing file that defines a block: folder + name + the host's drawing extension, joined
// as they stand. Every folder handed in ends with a backslash.
std::string BlockFilePath(const std::string& folder, const std::string& name);

// A reference to the block definition `name` in model space at `position`, scaled by `scale`
// (x, y, z factors) and turned by `rotation` (radians), with one attribute for every attribute
// definition of the block that is not constant. None when the drawing has no such block (or
// the values are not finite, or a scale factor is zero).
ObjectId InsertBlockReference(const std::string& name, const Point3& position, const Vec3& scale,
                              double rotation);

// Defines the block `name` from its drawing file in `folder`. kDbOk when the block is defined
// afterwards (also when it was already, in which case the file is not read); otherwise the
// host's status of the failing step, after a short message on the command line.
int ImportBlockFromFile(const std::string& name, const std::string& folder);

// A block name and the definition of that name in the current drawing, once found or created.
// It lives for one command; the definition belongs to the drawing.
class BlockDefinitionRef {
  public:
    // Looks the name up.
    explicit BlockDefinitionRef(std::string name);
    // Looks the name up and, when the drawing lacks it, imports it from its file in `folder`
    // and looks it up again.
    BlockDefinitionRef(std::string name, const std::string& folder);

    // Whether the drawing defines the name; the definition is then remembered.
    bool LookUp();
    // Adds an empty definition of the name with the base point (0, 0, 0) and remembers it.
    // False when it cannot be added (the name is taken, for one).
    bool CreateEmpty();
    // Defines the block from its file in `folder` without looking for an existing definition.
    // Status as ImportBlockFromFile, with fuller messages.
    int ImportFromFile(const std::string& folder);
    // Copies every entity of the other definition (with its attributes or vertices) into this
    // one. kDbOk, or kDbFailed when a definition is missing or an entity cannot be copied.
    int CopyContentsFrom(const BlockDefinitionRef& other);
    // Gives every entity of the definition the grey of its colour: the RGB colour (v, v, v),
    // v the integer mean of the palette colour's red, green and blue; an insert's attributes
    // and a polyline's vertices take their owner's grey.
    void MakeGrey();

    const std::string& name() const { return name_; }
    // The definition's identity, or 0 while none is known.
    ObjectId definition() const { return definition_; }

  private:
    std::string name_;
    ObjectId definition_ = 0;
};

}  // namespace wendu
