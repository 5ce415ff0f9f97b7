#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "utils/WholeFile.h"


namespace velmora::ecs::gui {

// Checks and changes the administrator password that guards the service privileges. The
// password lives only as a 32-byte SHA-256 digest (over the Base64 text of its UTF-8 bytes)
// in a file of the password directory; every call works on that file and nothing is kept in
// memory. GUI thread only.
class PasswordController : public QObject {
    Q_OBJECT
public:
    explicit PasswordController(QObject* parent = nullptr);

    // Stored in a fresh console until the administrator changes it.
    static const QString kDefaultPassword;
    // The file name every caller passes; the one hidden name accepted.
    static const QString kHashFileName;
    // A plain name of a file in the password directory: no separator, no "..", no control
    // character, and no leading dot except the password file's own.
    static bool isAcceptableFileName(const QString& hashFile);

    // The stored form of a password.
    static QByteArray passwordHash(const QString& password);
    // Replaces the file at `path` whole with the digest of `password`; false, with the old
    // file left as it was, when the new one could not be written completely.
    // `writer` stands in for the plain write where a test cuts one short.
    static bool writeHashFile(const QString& path, const QString& password,
                              const utils::WholeFile::Writer& writer = {});

public slots:
    // 1 the stored password, 0 another one, -1 the file cannot be read or made or its name is
    // refused. Answers at once: the dialogs check on every keystroke.
    int passwordCheck(QString hashFile, QString passValue);
    // True once the new password is stored whole, readable by its owner only.
    bool passwordChange(QString hashFile, QString passValue);

private:
    int check(const QString& hashFile, const QString& passValue, bool mayCreate);
    // Empty when the settings root is missing or the name is refused.
    static QString hashFilePath(const QString& hashFile);
};

} // namespace velmora::ecs::gui
