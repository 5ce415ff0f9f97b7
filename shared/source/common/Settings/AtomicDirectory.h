#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora::ecs::settings {

// Replaces a directory whole or not at all: the new content is built in a hidden sibling
// staging directory, marked complete once it is on disk, and swapped in with one exchange of
// the two names; on any failure the old directory stays as it was. A replacement cut short
// by a crash or a power cut leaves hidden siblings behind, from which `recover` brings back
// a directory that went missing.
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

    // Run at start, before anything reads the directories of `parent`: a directory of
    // `parent` that is missing while a replacement of it was under way is brought back from
    // its staging copy when that copy was marked complete, otherwise from the copy that was
    // moved aside; each recovery is logged as a WARNING. Staging copies never marked
    // complete may be half filled and are deleted. Returns the recovered directory names.
    static QStringList recover(const QString& parent);

    // Deletes what interrupted replacements and removals left in `parent`, once a start has
    // succeeded on the directories as they are.
    static void removeLeftovers(const QString& parent);

    // Test seam: the observer is told each step of a replacement as it is reached, so that
    // a test can stop the process there. Null (the default) tells no one.
    using StepObserver = void (*)(const char* step);
    static void setStepObserver(StepObserver observer);
};

} // namespace velmora::ecs::settings
