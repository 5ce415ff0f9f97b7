#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace velmora::ecs::gui {

// The software licence documents shipped with the console: their titles and texts. The files
// are named by two ordering characters followed by a known key; anything else is ignored.
// GUI thread only.
class Licenses : public QObject {
    Q_OBJECT

public:
    explicit Licenses(QObject* parent = nullptr);

    // Appends the documents of `path`; false (and no signal) for an empty or missing path.
    bool loadLicenses(const QString& path);

public slots:
    QStringList getLicensesNames() const;
    QString getLicense(const QString& lic_name) const;
    QString getFirstLicenseText() const;

signals:
    void licensesLoaded();

private:
    static QString titleOfKey(const QString& key);
    static bool readText(const QString& path, QString& text);

    std::vector<std::pair<QString, QString>> m_licenses; // (title, absolute path)
};

} // namespace velmora::ecs::gui
