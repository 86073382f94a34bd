// The sign catalogue on disk: where the sign, mounting and description drawings are, and how a
// drawing file becomes a block. Every folder derives from the installation folder. A sign
// drawing's file title (its name without the drawing extension) is the sign code and the name
// of the block it defines; the grey-filled variant of a sign is the block of the code followed
// by "_".
#pragma once

#include <string>
#include <vector>

namespace wendu {

// The mounting chosen when the user has chosen none: the post.
inline constexpr char kDefaultMounting[] = "Słupek";

// The built-in catalogue root: the installation folder + "\Wzory" (no backslash at the end).
// Every folder under it, at any depth, is a category.
std::string BuiltInCatalogueRoot();

// The mounting drawings (posts, brackets): the templates folder + "Mounting\".
std::string MountingFolder();

// The description-block drawings, each titled with its block name: the templates folder +
// "Description\".
std::string DescriptionFolder();

// The file title of a drawing file: the name without its folder and without the host's drawing
// extension (compared without regard to case). This is the sign code and the block name.
std::string DrawingFileTitle(const std::string& fileName);

// The block of the grey-filled variant of a sign.
std::string GreySignBlockName(const std::string& signCode);

// The titles of the drawing files in a folder, sorted; empty when the folder does not exist.
std::vector<std::string> DrawingTitlesIn(const std::string& folder);

// The titles of the mounting drawings.
std::vector<std::string> MountingNames();

// Every folder under `root` at any depth, parents before their children and siblings in name
// order, each path ending with a backslash (ready to be the folder of a block file).
std::vector<std::string> CategoryFolders(const std::string& root);

}  // namespace wendu
