// FilePath: a path text with the file-system queries the dialogs need. Paths are written with
// "\" separators; a "/" counts as a separator as well, since both the platform and the
// headless host take it as one.
#pragma once

#include <string>
#include <vector>

#include "controls/preview_picture.h"

namespace wendu {

class FilePath {
  public:
    FilePath() = default;
    // The text, normalised: a text ending with ".." loses that piece and the folder before it
    // ("C:\A\B\.." is "C:\A"); any other text is kept as it stands.
    explicit FilePath(const std::string& text);
    // folder, a "\" when the folder does not end with a separator, the name and the extension
    // (given with its dot, ".dwg"), normalised.
    FilePath(const std::string& folder, const std::string& name, const std::string& extension);

    const std::string& text() const { return text_; }

    // The part after the last separator (the whole text when there is none).
    std::string fileName() const;
    // The text after the last dot of the file name; empty when it has none.
    std::string extension() const;
    // A path whose file name has no extension counts as a folder, one with an extension as a
    // file, whatever the file system holds there ("E-4.old" is a file).
    bool isFolder() const { return extension().empty(); }
    // The file name without its extension and its dot; a folder's title is its name.
    std::string title() const;
    // For a folder, the path itself; for an existing file, the path up to and including the
    // last separator; empty for a file that does not exist.
    std::string folder() const;

    // Whether the file system finds a file or a folder at the path.
    bool exists() const;
    // The names of the folders in this folder (without "." and ".."), in the order the file
    // system gives them; empty when the folder does not exist.
    std::vector<std::string> subfolders() const;
    // The titles of the files in this folder whose names end with `pattern` (".dwg"), in the
    // order the file system gives them; empty when the folder does not exist.
    std::vector<std::string> fileTitles(const std::string& pattern) const;

    // Shows the folder browser with an empty title; the folder picked becomes the path (true).
    // False, and the path stays, when nothing is picked.
    bool browse();

    // The 64 x 64 preview picture of the drawing at this path; empty when it has none.
    Picture preview() const { return DrawingPreview(text_); }

  private:
    std::string text_;
};

}  // namespace wendu
