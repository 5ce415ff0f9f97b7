#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "GUI/Help/DocsModel.h"

using velmora::ecs::gui::DocsModel;

namespace {

class DocsModelTest : public ::testing::Test {
protected:
    DocsModelTest() { qputenv("ECS_SYSTEM_ROOT", root.path().toUtf8()); }
    ~DocsModelTest() override { qunsetenv("ECS_SYSTEM_ROOT"); }

    QString helpDir() const { return root.path() + "/opt/velmora/zephra/share/help"; }
    // A manual folder with the given meta.json (none when null) and, when asked, an index.html.
    QString manual(const QString& folder, const char* meta, bool withIndex = true)
    {
        const QString path = helpDir() + "/" + folder;
        QDir().mkpath(path);
        if (meta != nullptr) {
            write(path + "/meta.json", meta);
        }
        if (withIndex) {
            write(path + "/index.html", "<html><body>manual</body></html>");
        }
        return path + "/index.html";
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir root;
    DocsModel model;
};

TEST_F(DocsModelTest, NoHelpDirectoryGivesNoManuals)
{
    EXPECT_TRUE(model.getManuals().isEmpty());
}

TEST_F(DocsModelTest, CompleteManualsInCaseInsensitiveNameOrder)
{
    const QString b = manual("b", R"({"name": "Bravo guide", "version": 2})");
    const QString a = manual("A", R"({"name": "Alpha guide"})");
    const QString c = manual("c", R"({"name": "Чарли"})");
    EXPECT_EQ(model.getManuals(),
              (QStringList{"Alpha guide;" + a, "Bravo guide;" + b, QString::fromUtf8("Чарли;") + c}));
}

TEST_F(DocsModelTest, IncompleteFoldersAndPlainFilesAreLeftOut)
{
    const QString good = manual("good", R"({"name": "Good"})");
    manual("empty name", R"({"name": ""})");
    manual("numeric name", R"({"name": 5})");
    manual("array", R"(["name", "Array"])");
    manual("broken", R"({"name": "Broken")");
    manual("no index", R"({"name": "No index"})", false);
    manual("no meta", nullptr);
    manual("no name key", R"({"title": "Untitled"})");
    manual(".hidden", R"({"name": "Hidden"})");
    write(helpDir() + "/plain-file", R"({"name": "File"})");
    EXPECT_EQ(model.getManuals(), (QStringList{"Good;" + good}));
}

TEST_F(DocsModelTest, NameIsNotEscaped)
{
    const QString path = manual("semi", R"({"name": "Part; two"})");
    const QStringList manuals = model.getManuals();
    ASSERT_EQ(manuals.size(), 1);
    EXPECT_EQ(manuals[0], "Part; two;" + path);
    EXPECT_NE(manuals[0].split(';').size(), 2); // the widget leaves such a button blank
}

} // namespace
