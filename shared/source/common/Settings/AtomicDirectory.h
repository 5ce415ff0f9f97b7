#pragma once

#include <QString>

#include <functional>

namespace velmora::ecs::settings {

// Replaces a directory whole or not at all: the new content is built in a hidden sibling
// directory and swapped in by rename; on any failure the old directory stays as it was.
class AtomicDirectory {
public:
    enum class Result { Replaced, CreateFailed, FillFailed, SwapFailed };

    // `fill` is given the staging directory (ending with a separator) and answers whether
    // it filled it. The target's parent must exist.
    static Result replace(const QString& target, const std::function<bool(const QString&)>& fill);

    // Removes the directory; it is first moved out of sight, so a half-removed directory
    // never shows under its name. True also when it did not exist.
    static bool remove(const QString& target);

    // Copies every regular, non-hidden file and every non-hidden sub-directory of `from`, at
    // any depth, into `to` under the same names; temporary files of interrupted saves are
    // left out. On the first failure `failedSource` gets the source's absolute path.
    static bool copyTree(const QString& from, const QString& to, QString& failedSource);

    // Whether the file name is that of a save that never completed: a JSON file's name
    // followed by the six characters of the temporary file (vessel.json.AbCdEf).
    static bool isInterruptedSaveFile(const QString& fileName);
};

} // namespace velmora::ecs::settings
