#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "GUI/Settings/Licenses.h"

using velmora::ecs::gui::Licenses;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class LicensesTest : public ::testing::Test {
protected:
    QString file(const char* utf8Name) const { return dir.path() + "/" + QString::fromUtf8(utf8Name); }
    QTemporaryDir dir;
    Licenses licenses;
};

TEST_F(LicensesTest, DocumentsAreListedInNameOrderByTheirKnownKeys)
{
    write(file("02Лицензия Qt"), "Qt text");
    write(file("01Лицензия BOOST"), "Boost text");
    write(file("03readme"), "not a licence");
    write(file("04Лицензия шрифта Lato"), "Lato text");
    QDir(dir.path()).mkdir(QString::fromUtf8("05Лицензия BSD-3-Clause")); // a folder, not a document
    ASSERT_TRUE(QFile::link(file("02Лицензия Qt"), file("06Лицензия конечного пользователя")));

    QSignalSpy loaded(&licenses, &Licenses::licensesLoaded);
    ASSERT_TRUE(licenses.loadLicenses(dir.path()));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(licenses.getLicensesNames(), (QStringList{"License BOOST", "License Qt", "License Lato font"}));
    EXPECT_EQ(licenses.getLicense("License Qt"), "Qt text");
    EXPECT_EQ(licenses.getFirstLicenseText(), "Boost text");
    EXPECT_EQ(licenses.getLicense("No such title"), "");
}

TEST_F(LicensesTest, TextEndsAtTheFirstNulByte)
{
    write(file("01Лицензия Qt"), QByteArray("Прочитано\0 hidden", 26));
    ASSERT_TRUE(licenses.loadLicenses(dir.path()));
    EXPECT_EQ(licenses.getLicense("License Qt"), QString::fromUtf8("Прочитано"));
}

TEST_F(LicensesTest, TwoFilesWithOneKeyAreBothListedAndTheFirstTextWins)
{
    write(file("01Лицензия Qt"), "first");
    write(file("02Лицензия Qt"), "second");
    ASSERT_TRUE(licenses.loadLicenses(dir.path()));
    EXPECT_EQ(licenses.getLicensesNames(), (QStringList{"License Qt", "License Qt"}));
    EXPECT_EQ(licenses.getLicense("License Qt"), "first");
}

TEST_F(LicensesTest, MissingOrEmptyPathLoadsNothingAndEmitsNothing)
{
    QSignalSpy loaded(&licenses, &Licenses::licensesLoaded);
    EXPECT_FALSE(licenses.loadLicenses(dir.path() + "/absent"));
    EXPECT_FALSE(licenses.loadLicenses(QString()));
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_TRUE(licenses.getLicensesNames().isEmpty());
    EXPECT_EQ(licenses.getFirstLicenseText(), "An error occurred while loading license");
}

TEST_F(LicensesTest, UnreadableFirstDocumentGivesTheErrorText)
{
    write(file("01Лицензия Qt"), "gone soon");
    ASSERT_TRUE(licenses.loadLicenses(dir.path()));
    QFile::remove(file("01Лицензия Qt"));
    EXPECT_EQ(licenses.getLicense("License Qt"), "");
    EXPECT_EQ(licenses.getFirstLicenseText(), "An error occurred while loading license");
}

TEST_F(LicensesTest, LoadingAgainAppends)
{
    write(file("01Лицензия Qt"), "Qt");
    ASSERT_TRUE(licenses.loadLicenses(dir.path()));
    ASSERT_TRUE(licenses.loadLicenses(dir.path()));
    EXPECT_EQ(licenses.getLicensesNames().size(), 2);
}

} // namespace
